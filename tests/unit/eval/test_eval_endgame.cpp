// Endings against a bare king: mating patterns, king and pawn against king, pawn races.

#include <gtest/gtest.h>

#include <string>

#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "base/settings.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

using Endgame = RootEvaluationTest;

TEST_F(Endgame, BareKingScores) {
  struct Case {
    const char* fen;
    int32_t score;
    int drawn;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 1},  // bare kings
      {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 0, 1},  // two knights cannot force mate
      {"4k3/8/8/8/8/8/8/2B1K3 b - - 0 1", 0, 1},  // a lone bishop
      {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", 0, 1},  // a lone knight
      // Rook: (50 - king distance 4) * 10 - edge table + 550.
      {"k7/8/8/4K3/8/8/7R/8 w - - 0 1", 1010, 0},
      {"k7/8/8/4K3/8/8/7R/8 b - - 0 1", -1010, 0},
      {"7K/8/8/8/3k4/8/7R/8 w - - 0 1", 460 - 72 + 550, 0},
      // The same for Black as the strong side.
      {"7r/8/8/4k3/8/8/8/K7 b - - 0 1", 1010, 0},
      // Bishop and knight, light-squared bishop d1: the bare king on h1 reads a1's 620;
      // KING_END[f3] 24, taxi distance 4, knight e4 3 away, bishop 4 away.
      {"8/8/8/8/4N3/5K2/8/3B3k w - - 0 1", 620 + 24 - 32 - 6 - 4 + 405, 0},
      // Dark-squared bishop e1: h1 is the wrong corner (240).
      {"8/8/8/8/4N3/5K2/8/4B2k w - - 0 1", 240 + 24 - 32 - 6 - 3 + 405, 0},
      // King and pawn: e2 with the kings on e1 and e8 is won (the strong king gets in front of
      // the pawn).
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 50 * 2 + 400 + 10 * 6, 0},
      // The same two with colours reversed.
      {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", 560, 0},
      // Two pawns, both caught by the king on e5 (130 each), the kings' race for a4 and
      // h4: 8 * (5 - 7) and 8 * (4 - 6). Black to move sees the negation.
      {"8/8/8/4k3/8/8/P6P/4K3 b - - 0 1", -(130 - 16 + 130 - 16), 0},
  };
  for (const Case& c : cases) {
    const int32_t before = evalCount;
    EXPECT_EQ(rootScore(c.fen), c.score) << c.fen;
    EXPECT_EQ(drawn, c.drawn) << c.fen;
    EXPECT_EQ(evalCount, before) << c.fen;  // the endgame rules are no full evaluation
  }
}

TEST_F(Endgame, RookPawnOnTheSeventhAgainstTheCornerKing) {
  // White pawn a7, kings a1 and b8, White to move: no rule applies (the square two ranks
  // ahead on the b-file is b9, one step beyond the edge: 8 from the strong king, 1 from the
  // weak one), so it is not won: (1 - 7 + 2) * 5. The pawn gives check here, so the
  // position is set up by hand and scored by the endgame rules directly.
  rootScore("1k6/8/8/8/8/8/P7/K7 w - - 0 1");
  pieceAt[48] = PAWN;  // a2 to a7
  colorAt[48] = WHITE;
  pieceAt[8] = NO_PIECE;
  colorAt[8] = NEUTRAL;
  recomputeStatistics();
  EXPECT_EQ(scoreBareKing(WHITE), -20);
  EXPECT_EQ(scoreBareKing(BLACK), 20);
  // The same with colours reversed.
  rootScore("k7/8/8/8/8/8/8/1K6 b - - 0 1");
  pieceAt[8] = PAWN;  // a2
  colorAt[8] = BLACK;
  recomputeStatistics();
  EXPECT_EQ(scoreBareKing(BLACK), -20);
}

TEST_F(Endgame, KingDistanceReachesBeyondTheEdge) {
  EXPECT_EQ(kingDistance(1, 1, 8, 8), 7);
  EXPECT_EQ(kingDistance(2, 9, 1, 8), 1);  // b9 from a8, one step off the board
  EXPECT_EQ(kingDistance(0, 10, 3, 2), 8);
}

TEST_F(Endgame, KingAndPawnRules) {
  // Normalised: (pawn file, rank, strong king file, rank, weak king file, rank).
  EXPECT_TRUE(kpkStrongToMove(4, 2, 4, 1, 4, 8));  // e2, e1, e8
  EXPECT_FALSE(kpkStrongToMove(1, 7, 1, 1, 2, 8));  // a7, a1, b8: no rule applies
  // The weak king far outside the square: every move keeps it outside.
  EXPECT_TRUE(kpkWeakToMove(4, 5, 1, 1, 8, 1));
  // Weak king a8 stalemated by the pawn a7 and the king b6.
  EXPECT_FALSE(kpkWeakToMove(1, 7, 2, 6, 1, 8));
  // The weak king's first step takes the unguarded pawn.
  EXPECT_FALSE(kpkWeakToMove(4, 4, 8, 1, 4, 3));
  // Rook pawn with the defender in the corner: drawn whoever moves.
  EXPECT_FALSE(kpkStrongToMove(1, 5, 2, 4, 1, 8));
  EXPECT_FALSE(kpkWeakToMove(1, 5, 2, 4, 1, 8));
  // Pawn on the seventh, the weak king two files away: outside the square.
  EXPECT_TRUE(kpkStrongToMove(3, 7, 2, 7, 5, 6));
  // d4, strong king d5, weak king d7: no rule applies.
  EXPECT_FALSE(kpkStrongToMove(4, 4, 4, 5, 4, 7));
  // d4, strong king d6, weak king d8 to move: its steps to e8 and c8 lose: the
  // strong king gets in front of the pawn on either side.
  EXPECT_TRUE(kpkWeakToMove(4, 4, 4, 6, 4, 8));
}

// The rules as a whole: counted over every normalised input (pawn on files 1..4 and ranks
// 2..7, each king on any of the 64 squares), an independent transcription of the rules finds
// the same numbers of won inputs. A slip in any one rule changes them.
TEST_F(Endgame, KingAndPawnRulesWinTheirCountOfInputs) {
  int strongWins = 0, weakLosses = 0;
  for (int PF = 1; PF <= 4; ++PF)
    for (int PR = 2; PR <= 7; ++PR)
      for (int SF = 1; SF <= 8; ++SF)
        for (int SR = 1; SR <= 8; ++SR)
          for (int WF = 1; WF <= 8; ++WF)
            for (int WR = 1; WR <= 8; ++WR) {
              strongWins += kpkStrongToMove(PF, PR, SF, SR, WF, WR) ? 1 : 0;
              weakLosses += kpkWeakToMove(PF, PR, SF, SR, WF, WR) ? 1 : 0;
            }
  EXPECT_EQ(strongWins, 73790);
  EXPECT_EQ(weakLosses, 55432);
}

}  // namespace
