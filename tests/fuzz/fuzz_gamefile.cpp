// The game file loader: the input is a game file. Whatever it holds, the game in play must
// stay consistent; what loads must save and load again to the same game; every move of the
// record can be taken back with the undo command; and the program can move from there.

#include <vector>

#include "fuzz_support.h"
#include "shell/commands.h"
#include "shell/gamefile.h"

namespace {

struct Game {
  std::vector<int32_t> board;
  std::vector<GameEntry> record;
  int32_t values[12];

  static Game take() {
    Game g;
    for (Square s = 0; s < 64; ++s) g.board.insert(g.board.end(), {pieceAt[s], colorAt[s], movedCount[s]});
    g.record.assign(gameRecord + 1, gameRecord + 1 + gameLength);
    const int32_t values[12] = {gameLength,   lastIrreversible,  epSquare,        computerSide,
                                opponentSide, castled[WHITE],    castled[BLACK],  timeControlActive,
                                timeLeft[WHITE], timeLeft[BLACK], movesLeft[WHITE], movesLeft[BLACK]};
    std::memcpy(g.values, values, sizeof values);
    return g;
  }
  bool operator==(const Game& o) const {
    if (board != o.board || record.size() != o.record.size()) return false;
    for (size_t i = 0; i < record.size(); ++i) {
      const GameEntry &a = record[i], &b = o.record[i];
      if (a.move != b.move || a.flags != b.flags || a.score != b.score || a.depth != b.depth ||
          a.nodes != b.nodes || a.time != b.time || a.prevHashKey != b.prevHashKey ||
          a.prevHashCheck != b.prevHashCheck || a.prevEpSquare != b.prevEpSquare ||
          a.capturedPiece != b.capturedPiece || a.capturedColor != b.capturedColor)
        return false;
    }
    return std::memcmp(values, o.values, sizeof values) == 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpWorld();
  fuzz::InWorkDirectory here;
  fuzz::resetWorld();
  fuzz::writeFile("fuzz.game", data, size);

  loadGameFrom("fuzz.game");
  fuzz::expectConsistent("the loaded position's derived values disagree with its board");
  fuzz::expect(gameLength >= 0 && gameLength <= MAX_GAME_MOVES, "game length out of range");
  fuzz::expect(computerSide == (opponentSide ^ 1), "both sides are the same colour");

  const Game loaded = Game::take();
  fuzz::expect(saveGameAs("again.game"), "a loaded game cannot be saved");
  loadGameFrom("again.game");
  fuzz::expect(Game::take() == loaded, "a loaded game saved and loaded again is another game");

  while (gameLength > 0) {
    takeBackMove();
    fuzz::expectConsistent("a move taken back leaves a position that disagrees with its board");
  }
  sideToMove = computerSide;
  chooseMove(computerSide, CHOOSE_PLAY);
  fuzz::expectConsistent("the position after the program's move disagrees with its board");
  return 0;
}
