// The PGN reader: the input is a PGN file, of which the first three games are loaded. Whatever it holds, the game in play stays consistent; the game then in play (the
// one loaded, or the one that was there) saves as PGN and loads again as the same game;
// every move can be taken back; and the program can move from there.

#include <vector>

#include "fuzz_support.h"
#include "position/makemove.h"
#include "shell/commands.h"
#include "game/gamefile.h"
#include "game/pgn.h"
#include "game/newgame.h"
#include "game/turn.h"
#include "game/takeback.h"

namespace {

// What a PGN game keeps of the game in play.
std::vector<int64_t> pgnImage() {
  std::vector<int64_t> image = {gameLength,   epSquare,  opponentSide,    computerSide,
                                hashKey,      hashCheck, lastIrreversible, firstMover(),
                                firstMoveNumber()};
  for (int i = 1; i <= gameLength; ++i) image.insert(image.end(), {gameRecord[i].move, gameRecord[i].flags});
  for (Square s = 0; s < 64; ++s) image.insert(image.end(), {pieceAt[s], colorAt[s], movedCount[s]});
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpWorld();
  fuzz::InWorkDirectory here;
  fuzz::resetWorld();
  fuzz::writeFile("fuzz.pgn", data, size);

  for (const char* name : {"fuzz.pgn", "fuzz.pgn:2", "fuzz.pgn:3"}) {
    loadGameFrom(name);
    fuzz::expectConsistent("the loaded position's derived values disagree with its board");
    fuzz::expect(gameLength >= 0 && gameLength <= MAX_GAME_MOVES + 1, "game length out of range");
    fuzz::expect(computerSide == (opponentSide ^ 1), "both sides are the same colour");

    const std::vector<int64_t> loaded = pgnImage();
    std::remove("again.pgn");
    fuzz::expect(saveGameAs("again.pgn"), "the game in play cannot be saved as PGN");
    loadGameFrom("again.pgn");
    fuzz::expect(pgnImage() == loaded, "a game saved as PGN and loaded again is another game");
  }

  while (gameLength > 0) {
    takeBackMove();
    fuzz::expectConsistent("a move taken back leaves a position that disagrees with its board");
  }
  chooseMove(computerSide, CHOOSE_PLAY);
  fuzz::expectConsistent("the position after the program's move disagrees with its board");
  return 0;
}
