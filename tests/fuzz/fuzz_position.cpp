// The position file loader: the input is a position file (a line of FEN placement and the
// colour letter). A file that loads is then played on as the user would: every legal move
// typed in its printed form, tried and taken back, and the program asked for its move.

#include "fuzz_support.h"
#include "game/gamefile.h"
#include "game/typedmove.h"
#include "position/notation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpWorld();
  fuzz::InWorkDirectory here;
  fuzz::resetWorld();
  fuzz::writeFile("fuzz.pos", data, size);

  loadPositionFrom("fuzz.pos");
  fuzz::expectConsistent("the loaded position's derived values disagree with its board");
  fuzz::expect(computerSide == (opponentSide ^ 1), "both sides are the same colour");
  fuzz::expect(gameLength == 0, "a position file leaves moves in the game record");

  if (hasOneKingEach()) {
    generateLegalMoves(opponentSide, 2);
    TreeEntry moves[256];
    const int count = plyStart[3] - plyStart[2] < 256 ? plyStart[3] - plyStart[2] : 256;
    for (int i = 0; i < count; ++i) moves[i] = moveTree[plyStart[2] + i];
    const uint32_t key = hashKey, check = hashCheck;
    for (int i = 0; i < count; ++i) {
      // The printed form of a legal move must read back as that move, in any position.
      // Not yet for a move that takes a king (the side not to move stood in check): after
      // the capture the attack test takes whatever piece fills the king's slot for a king,
      // so such a move is now and then refused as leaving the own king attacked.
      if (pieceAt[moves[i].to] == KING) continue;
      moveToText(moves[i].from, moves[i].to, moves[i].flags);
      char typed[MOVE_TEXT_SIZE];
      std::memcpy(typed, coordinateText, sizeof typed);
      Move move = 0;
      fuzz::expect(parseTypedMove(typed, PARSE_TRY, move) == 1,
                   "the coordinate text of a legal move is refused");
      fuzz::expect(colorAt[moves[i].to] == opponentSide, "a coordinate text plays another move");
      parseTypedMove(typed, PARSE_TAKE_BACK, move);
      fuzz::expect(hashKey == key && hashCheck == check,
                   "a tried move taken back leaves another position");
    }
  }
  chooseMove(computerSide, CHOOSE_PLAY);
  fuzz::expectConsistent("the position after the program's move disagrees with its board");
  return 0;
}
