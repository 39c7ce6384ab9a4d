// The game file loader: the input is a game file. Whatever it holds, the game in play must
// stay consistent; what loads must save and load again to the same game; every move of the
// record can be taken back with the undo command; and the program can move from there.

#include "fuzz_support.h"
#include "game/takeback.h"
#include "shell/commands.h"
#include "game/gamefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpWorld();
  fuzz::InWorkDirectory here;
  fuzz::resetWorld();
  fuzz::writeFile("fuzz.game", data, size);

  loadGameFrom("fuzz.game");
  fuzz::expectConsistent("the loaded position's derived values disagree with its board");
  // A full game record at most.
  fuzz::expect(gameLength >= 0 && gameLength <= MAX_GAME_MOVES, "game length out of range");
  fuzz::expect(computerSide == (opponentSide ^ 1), "both sides are the same colour");

  const fuzz::GameImage loaded = fuzz::GameImage::take();
  fuzz::expect(saveGameAs("again.game"), "a loaded game cannot be saved");
  loadGameFrom("again.game");
  fuzz::expect(fuzz::GameImage::take() == loaded,
               "a loaded game saved and loaded again is another game");

  while (gameLength > 0) {
    takeBackMove();
    fuzz::expectConsistent("a move taken back leaves a position that disagrees with its board");
  }
  chooseMove(computerSide, CHOOSE_PLAY);
  fuzz::expectConsistent("the position after the program's move disagrees with its board");
  return 0;
}
