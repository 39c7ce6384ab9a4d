// A move given as text played into the game: exactly one legal move must fit the text, a move
// that leaves the mover's king attacked is refused, and only a kept move enters the record.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/typedmove.h"
#include "position/board.h"
#include "position/makemove.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

// The board, its hash words and en passant square, and the record's length.
struct Board {
  int32_t pieces[64], colors[64], moved[64];
  uint32_t key, check;
  int32_t ep, length, irreversible;

  static Board take() {
    Board b;
    std::memcpy(b.pieces, pieceAt, sizeof b.pieces);
    std::memcpy(b.colors, colorAt, sizeof b.colors);
    std::memcpy(b.moved, movedCount, sizeof b.moved);
    b.key = hashKey, b.check = hashCheck, b.ep = epSquare, b.length = gameLength;
    b.irreversible = lastIrreversible;
    return b;
  }
  bool operator==(const Board& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

class TypedMove : public GameTest {
 protected:
  static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(startSuite("typedmove")); }

  // Plays the move between the squares ("e2e4") for side; the fault, and what was made.
  MoveFault play(int side, const char* squares, bool keep) {
    return playNamedMove(
        side, [squares](const TreeEntry& entry) { return makeMoveCode(entry.from, entry.to) == code(squares); },
        keep, made, undo);
  }

  TreeEntry made{};
  UndoInfo undo{};
};

TEST_F(TypedMove, AMoveThatCannotBePlayedLeavesTheGameAsItWas) {
  struct Case {
    const char* fen;
    const char* move;
    MoveFault fault;
  } cases[] = {
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e5", MoveFault::NotOneMatch},  // no such move
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e7e5", MoveFault::NotOneMatch},  // not the side's
      {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3", MoveFault::NotOneMatch},  // pinned: no candidate
      {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", "e1f1", MoveFault::NotOneMatch},  // into check: none either
  };
  for (const Case& c : cases) {
    const int side = setupForUser(c.fen);
    const Board before = Board::take();
    EXPECT_EQ(play(side, c.move, true), c.fault) << c.fen << " " << c.move;
    EXPECT_TRUE(Board::take() == before) << c.fen << " " << c.move;
    EXPECT_TRUE(positionIsConsistent()) << c.fen << " " << c.move;
  }

  // A text that fits two moves names neither.
  const int side = setupForUser("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  const Board before = Board::take();
  EXPECT_EQ(playNamedMove(side, [](const TreeEntry& entry) { return pieceAt[entry.from] == PAWN; }, true, made, undo),
            MoveFault::NotOneMatch);
  EXPECT_TRUE(Board::take() == before);

  // Without one king a side (an edited board) there is nothing to guard: no move at all.
  setupForUser("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  pieceAt[sq("e8")] = NO_PIECE;
  colorAt[sq("e8")] = NEUTRAL;
  recomputeStatistics();
  EXPECT_EQ(play(WHITE, "e2e4", true), MoveFault::NoKings);
  EXPECT_EQ(gameLength, 0);
}

TEST_F(TypedMove, AKeptMoveEntersTheRecordAndAnUnkeptOneIsTakenBackByTheCaller) {
  // A knight move is kept as a reversible move of the game: counted for repetitions, the
  // record entry without search figures.
  int side = setupForUser("4k3/8/8/8/8/8/4P3/4K1N1 w - - 0 1");
  gameRecord[1].score = 77;
  gameRecord[1].nodes = 5;
  ASSERT_EQ(play(side, "g1f3", true), MoveFault::None);
  EXPECT_EQ(makeMoveCode(made.from, made.to), code("g1f3"));
  EXPECT_EQ(gameLength, 1);
  EXPECT_EQ(gameRecord[1].move, code("g1f3"));
  EXPECT_EQ(gameRecord[1].score, 0);
  EXPECT_EQ(gameRecord[1].nodes, 0);
  EXPECT_EQ(lastIrreversible, 1);
  EXPECT_NE(repetitionCount[WHITE][gameRecord[1].prevHashKey & 0xff], 0);

  // A pawn move can never be repeated past: the repetition counts start afresh.
  side ^= 1;
  ASSERT_EQ(play(side, "e8d8", true), MoveFault::None);
  ASSERT_EQ(play(side ^ 1, "e2e4", true), MoveFault::None);
  EXPECT_EQ(lastIrreversible, 3);
  for (const auto& counts : repetitionCount)
    for (const int32_t count : counts) ASSERT_EQ(count, 0);

  // Unkept, the move stands on the board outside the game until the caller takes it back:
  // even a pawn move leaves the repetition counts of the game as they were.
  side = setupForUser("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  repetitionCount[BLACK][7] = 2;
  const Board before = Board::take();
  ASSERT_EQ(play(side, "e2e4", false), MoveFault::None);
  EXPECT_EQ(pieceAt[sq("e4")], PAWN);
  EXPECT_EQ(repetitionCount[BLACK][7], 2);
  unmakeMove(side, made, undo);
  EXPECT_TRUE(Board::take() == before);
}

}  // namespace
