// Attack maps, the stage arithmetic and the root tables.

#include <gtest/gtest.h>

#include <string>

#include "eval/evaluate.h"
#include "eval/examine.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

class Examine : public TablesTest {
 protected:
  void SetUp() override {
    computerSide = BLACK;
    opponentSide = WHITE;
  }
  // Sets the position up and examines it as a new search would.
  int survey(const char* fen) {
    const int side = setupFen(fen);
    stage = -1;
    surveyPosition();
    return side;
  }
  // Gives each side a king and the given piece material, no pawns, and refreshes the stage.
  static void setPieceMaterial(int total) {
    material[WHITE] = 1200 + total;
    material[BLACK] = 1200;
    pawnMaterial[WHITE] = pawnMaterial[BLACK] = 0;
    updateStage();
  }
};

TEST_F(Examine, AttackWordPacksKindsAndCount) {
  survey("4k3/8/2np2n1/8/8/8/8/4K3 w - - 0 1");
  // Two knights (c6, g6) and a pawn (d6) bear on e5.
  EXPECT_EQ(attackMap[BLACK][sq("e5")], 0x6803);
  EXPECT_EQ(attackMap[BLACK][sq("c5")], ATTACKED_BY_PAWN | 1);
  EXPECT_EQ(attackMap[WHITE][sq("e5")], 0);
}

TEST_F(Examine, SliderMarksUpToFirstPieceOfEitherColour) {
  survey("4k3/8/8/8/p7/8/8/R3K3 w - - 0 1");
  const int32_t* white = attackMap[WHITE];
  for (const char* square : {"a2", "a3", "a4", "b1", "c1", "d1", "e1"})
    EXPECT_NE(white[sq(square)] & ATTACKED_BY_ROOK, 0) << square;
  EXPECT_EQ(white[sq("a5")], 0);  // behind the black pawn
  EXPECT_EQ(white[sq("f1")] & ATTACKED_BY_ROOK, 0);  // behind the own king
  EXPECT_EQ(white[sq("f1")], ATTACKED_BY_KING | 1);
}

TEST_F(Examine, PawnsMarkOnlyTheirCaptureSquares) {
  survey("4k3/8/8/8/8/8/7P/4K3 w - - 0 1");
  EXPECT_EQ(attackMap[WHITE][sq("g3")], ATTACKED_BY_PAWN | 1);
  EXPECT_EQ(attackMap[WHITE][sq("h3")], 0);
  EXPECT_EQ(attackMap[WHITE][sq("h4")], 0);
}

TEST_F(Examine, StageAndLateStageAtTheirBoundaries) {
  struct Case {
    int total, stage, lateStage;
  };
  const Case cases[] = {{7220, 0, 0}, {6601, 0, 0}, {6600, 0, 0},  {6599, 0, 0},
                        {6080, 1, 0}, {4000, 5, 0}, {3600, 5, 0},  {2961, 6, 2},
                        {2960, 7, 2}, {2440, 8, 5}, {1400, 10, 10}, {1399, 10, 10},
                        {0, 10, 10}};
  for (const Case& c : cases) {
    stage = -1;
    setPieceMaterial(c.total);
    EXPECT_EQ(pieceMaterial[WHITE] + pieceMaterial[BLACK], c.total);
    EXPECT_EQ(stage, c.stage) << c.total;
    EXPECT_EQ(lateStage, c.lateStage) << c.total;
  }
}

TEST_F(Examine, WeightsFollowTheStage) {
  stage = -1;
  setPieceMaterial(7220);  // the material of the initial position
  EXPECT_EQ(kingSafetyWeight, 40);
  EXPECT_EQ(kingMovedPenalty, -40);
  EXPECT_EQ(kingOpenFileOwnPenalty, -20);
  EXPECT_EQ(kingOpenFileEnemyPenalty, -10);
  EXPECT_EQ(knightNearPieceBonus, 0);
  EXPECT_EQ(knightOutpostBonus, 3);
  EXPECT_EQ(multipleHangingPenalty, -18);

  setPieceMaterial(2960);  // stage 7
  EXPECT_EQ(kingSafetyWeight, 12);
  EXPECT_EQ(rookStageBonus, 42);
  EXPECT_EQ(kingMovedPenalty, -5);
  setPieceMaterial(2440);  // stage 8: the king-safety terms stop
  EXPECT_EQ(kingSafetyWeight, 0);
  setPieceMaterial(0);  // stage 10
  EXPECT_EQ(kingMovedPenalty, -3);
  EXPECT_EQ(kingOpenFileEnemyPenalty, 0);
  EXPECT_EQ(castledBonus, 0);
  EXPECT_EQ(knightNearPieceBonus, 4);
}

TEST_F(Examine, LateStageIsOnlyRefreshedWhenTheStageChanges) {
  stage = -1;
  setPieceMaterial(3480);
  EXPECT_EQ(stage, 6);
  EXPECT_EQ(lateStage, 0);
  setPieceMaterial(2961);  // still stage 6, though the late scale would now be 2
  EXPECT_EQ(lateStage, 0);
  stage = -1;
  setPieceMaterial(2961);
  EXPECT_EQ(lateStage, 2);
}

TEST_F(Examine, RootTablesOfTheInitialPosition) {
  survey("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(stage, 0);
  // Pawn: base 16 scaled by 12/10; a wing pawn gets half the shield bonus while the king
  // is still at home.
  EXPECT_EQ(pawnTable[WHITE][sq("e4")], 19);
  EXPECT_EQ(pawnTable[WHITE][sq("g2")], 4 + 5);
  EXPECT_EQ(pawnTable[BLACK][sq("g7")], 4 + 5);
  EXPECT_EQ(pawnTable[BLACK][sq("e5")], 19);
  // Knight on f3: base 24, 10 - 5 - 2 for the kings, f6 is covered by Black's pawns.
  EXPECT_EQ(knightTable[WHITE][sq("f3")], 27);
  EXPECT_EQ(knightTable[BLACK][sq("f6")], 27);
  // No Black pawn attacks e7 or e8, so e7 is an outpost for White.
  EXPECT_EQ(knightTable[WHITE][sq("e7")], KNIGHT_BASE[sq("e7")] + 10 - 1 - 6 + 3);
  EXPECT_EQ(bishopTable[WHITE][sq("b2")], 22);
  EXPECT_EQ(kingTable[WHITE][sq("g1")], 0);
  EXPECT_EQ(kingTable[BLACK][sq("e8")], -10);
  EXPECT_EQ(kingZoneBonus[WHITE][sq("d7")], 10);
  EXPECT_EQ(kingZoneBonus[WHITE][sq("d6")], 0);
  EXPECT_EQ(kingZoneBonus[BLACK][sq("f2")], 10);
}

TEST_F(Examine, KingHeadsForFreePawnsInTheEnding) {
  // Pawn e7 runs free: it counts five times, measured to e8. Late stage 10.
  survey("4k3/4P3/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(lateStage, 10);
  EXPECT_EQ(kingTable[WHITE][sq("a1")], KING_END[sq("a1")] - 5 * 11 * 10 / 4);
  EXPECT_EQ(kingTable[BLACK][sq("e8")], KING_END[sq("e8")]);  // on the goal: distance 0

  // Pawn e2 is not free (d6 attacks e5), nor is d6 (e2 attacks d3): each counts with its
  // own square.
  survey("4k3/8/3p4/8/8/8/4P3/4K3 w - - 0 1");
  EXPECT_EQ(kingTable[WHITE][sq("a1")], KING_END[sq("a1")] - (5 + 8) * 10 / 4);
}

}  // namespace
