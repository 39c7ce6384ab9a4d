// Taking moves back: the one unwind on a copy of the board takes back what undo takes back on
// the board in play, all the way to the first position, and refuses a record entry that
// does not fit the board without touching it.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "game/takeback.h"
#include "game/turn.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/makemove.h"
#include "tests/unit/fixture.h"
#include "tests/unit/randomgames.h"

namespace {

using namespace fixture;

// A board of its own, the way the game file's check and the PGN writer take a record back.
struct BoardCopy {
  int32_t pieceAt[64], colorAt[64], movedCount[64], castled[2];

  static BoardCopy ofBoardInPlay() {
    BoardCopy copy;
    std::memcpy(copy.pieceAt, ::pieceAt, sizeof copy.pieceAt);
    std::memcpy(copy.colorAt, ::colorAt, sizeof copy.colorAt);
    std::memcpy(copy.movedCount, ::movedCount, sizeof copy.movedCount);
    std::memcpy(copy.castled, ::castled, sizeof copy.castled);
    return copy;
  }
  BoardView view() { return {pieceAt, colorAt, movedCount, castled}; }
  bool operator==(const BoardCopy& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

class TakeBack : public GameTest {
 protected:
  static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(startSuite("takeback")); }
};

// Captures, castling on both wings for both sides, en passant both ways, promotions with
// and without a capture.
constexpr const char* STARTS[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
};

TEST_F(TakeBack, UnwindOnACopyTakesBackWhatUndoTakesBackToTheFirstPosition) {
  std::mt19937 random(41);
  int movesTakenBack = 0;
  for (int game = 0; game < 40; ++game) {
    newGame();
    const char* fen = STARTS[game % std::size(STARTS)];
    int side = setupForUser(fen);
    const BoardCopy first = BoardCopy::ofBoardInPlay();
    const uint32_t firstKey = hashKey, firstCheck = hashCheck;
    const int32_t firstEp = epSquare;
    playRandomGame(side, random, 80, [](int, int) { return true; }, AnyMove{},
                   RandomGameRules{2, true, false});
    while (gameLength > 0) {
      const GameEntry entry = gameRecord[gameLength];
      BoardCopy copy = BoardCopy::ofBoardInPlay();
      const int mover = unwind(copy.view(), entry);
      ASSERT_NE(mover, NEUTRAL) << fen << " move " << gameLength;
      takeBackMove();
      ++movesTakenBack;
      ASSERT_EQ(colorAt[moveFrom(entry.move)], mover) << fen << " move " << gameLength + 1;
      ASSERT_TRUE(copy == BoardCopy::ofBoardInPlay()) << fen << " move " << gameLength + 1;
      ASSERT_EQ(hashKey, entry.prevHashKey);
      ASSERT_EQ(epSquare, entry.prevEpSquare);
      ASSERT_TRUE(positionIsConsistent()) << fen << " move " << gameLength + 1;
    }
    EXPECT_EQ(hashKey, firstKey) << fen;
    EXPECT_EQ(hashCheck, firstCheck) << fen;
    EXPECT_EQ(epSquare, firstEp) << fen;
    // The castled flags too: taking a castling back clears its side's flag.
    EXPECT_TRUE(first == BoardCopy::ofBoardInPlay()) << fen;
  }
  EXPECT_GT(movesTakenBack, 2000);
}

// Entries no move made on the board could have left behind.
TEST_F(TakeBack, AnEntryThatDoesNotFitTheBoardIsRefusedAndChangesNothing) {
  struct Case {
    const char* fen;  // the board after the entry's move
    const char* move;
    int flags;
    int capturedPiece, capturedColor;
    int prevEpSquare;
    const char* why;
    int originCount = 1;  // the move counter of the origin
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e2e4", 0, NO_PIECE, NEUTRAL, -1, "nothing on the destination"},
      {"4k3/8/8/8/4P3/8/4P3/4K3 w - - 0 1", "e2e4", 0, NO_PIECE, NEUTRAL, -1, "the origin is occupied"},
      {"4k3/8/8/3P4/8/8/8/4K3 w - - 0 1", "e4d5", CAPTURE, NO_PIECE, NEUTRAL, -1, "a capture of nothing"},
      {"4k3/8/8/3P4/8/8/8/4K3 w - - 0 1", "e4d5", CAPTURE, PAWN, WHITE, -1, "a capture of its own side"},
      {"4k3/8/8/8/8/8/8/5K2 w - - 0 1", "e1g1", CASTLE, NO_PIECE, WHITE, -1, "castling without a rook"},
      {"4k3/8/8/8/8/8/8/5RK1 w - - 0 1", "e1g1", 0, NO_PIECE, WHITE, -1, "castling without its flag"},
      {"3Nk3/8/8/8/8/8/8/4K3 w - - 0 1", "d7d8", PROMOTE | QUEEN, NO_PIECE, NEUTRAL, -1, "another piece promoted"},
      {"4k3/8/3P4/3p4/8/8/8/4K3 w - - 0 1", "e5d6", CAPTURE | EN_PASSANT, NO_PIECE, NEUTRAL, 43,
       "en passant past a pawn that stands where the taken one goes back"},
      {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e2e4", 0, NO_PIECE, NEUTRAL, -1, "a move never counted", 0},
      {"4k3/8/3P4/8/8/8/8/4K3 w - - 0 1", "e5d6", CAPTURE | EN_PASSANT, NO_PIECE, NEUTRAL, 20,
       "en passant past no double step"},
  };
  for (const Case& c : cases) {
    setupForUser(c.fen);
    // The counters a move from the origin and a capture on the destination leave.
    movedCount[sq(c.move)] = c.originCount;
    movedCount[sq(c.move + 2)] = 1;
    movedCount[sq("h1")] = 1;  // and of a rook that castled
    GameEntry entry{};
    entry.move = static_cast<int16_t>(code(c.move));
    entry.flags = static_cast<uint16_t>(c.flags);
    entry.capturedPiece = static_cast<int16_t>(c.capturedPiece);
    entry.capturedColor = static_cast<int16_t>(c.capturedColor);
    entry.prevEpSquare = static_cast<int16_t>(c.prevEpSquare);
    gameRecord[1] = entry;
    gameLength = 1;
    const BoardCopy before = BoardCopy::ofBoardInPlay();
    const uint32_t key = hashKey;
    BoardCopy copy = before;
    EXPECT_EQ(unwind(copy.view(), entry), NEUTRAL) << c.why;
    EXPECT_TRUE(copy == before) << c.why;
    takeBackMove();
    EXPECT_EQ(gameLength, 1) << c.why;
    EXPECT_EQ(hashKey, key) << c.why;
    EXPECT_TRUE(BoardCopy::ofBoardInPlay() == before) << c.why;
  }
}

}  // namespace
