// The position file loader: the input is a position file (a line of FEN placement and the
// colour letter). A file that loads is then played on as the user would: every legal move
// typed, tried and taken back, and the program asked for its move.

#include "fuzz_support.h"
#include "shell/gamefile.h"
#include "shell/notation.h"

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
    for (int i = 0; i < count; ++i) {
      moveToText(moves[i].from, moves[i].to, moves[i].flags);
      char typed[MOVE_TEXT_SIZE];
      std::memcpy(typed, fullFormText[0] != '\0' ? fullFormText : rankFormText, sizeof typed);
      Move move = 0;
      if (parseTypedMove(typed, PARSE_TRY, move)) parseTypedMove(typed, PARSE_TAKE_BACK, move);
    }
  }
  chooseMove(computerSide, CHOOSE_PLAY);
  fuzz::expectConsistent("the position after the program's move disagrees with its board");
  return 0;
}
