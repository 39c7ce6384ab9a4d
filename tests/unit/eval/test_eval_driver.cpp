// The evaluation driver: full or lazy, king capture and check, and the global terms.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "eval/evaluate.h"
#include "eval/examine.h"
#include "eval/pieces.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "position/makemove.h"
#include "search/search.h"
#include "base/settings.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

class Driver : public RootEvaluationTest {
 protected:
  void SetUp() override {
    RootEvaluationTest::SetUp();
    settings.evalSwitch = 1;
    settings.useHash = 1;
    iterationDepth = 9;
    positionalDelta = 0;
    lastDestination = 0;
  }
  int32_t at(int side, int ply, int depth, int extensions = 0, int alpha = -9999,
             int beta = 9999) {
    return evaluate(side, ply, depth, extensions, alpha, beta, drawn, inCheck);
  }
  // The score before the pawnless and bare-king corrections, from the piece scores the
  // last full evaluation left.
  static int32_t rawScore(int side) {
    return pieceScore[side] - pieceScore[side ^ 1] + material[side] - material[side ^ 1] + 10;
  }
  static int32_t squareScoreSum(int side) {
    int32_t sum = 0;
    for (int slot = 0; slot <= pieceCount[side]; ++slot) sum += squareScore[pieceSquares[side][slot]];
    return sum;
  }
};

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST_F(Driver, InitialPositionScoresTheMoveBonus) {
  const int32_t before = evalCount;
  EXPECT_EQ(rootScore(START), 10);
  EXPECT_EQ(evalCount, before + 1);
  EXPECT_EQ(inCheck, 0);
  EXPECT_EQ(drawn, 0);
  EXPECT_EQ(positionalScore[1], 10);
  EXPECT_EQ(enPrise[WHITE] + enPrise[BLACK], 0);
  EXPECT_EQ(rootScore("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), 10);
}

TEST_F(Driver, ChecksAndKingCapturesOnBothPaths) {
  struct Case {
    const char* fen;  // White to move; a White and a Black pawn keep the bare-king rules off
    bool check;
  };
  const Case cases[] = {
      {"4k3/7p/8/8/8/8/P2p4/4K3 w - - 0 1", true},  // pawn d2
      {"4k3/7p/8/8/8/8/P4p2/4K3 w - - 0 1", true},  // pawn f2
      {"4k3/7p/8/8/8/8/P3p3/4K3 w - - 0 1", false},  // pawn e2 only blocks
      {"4k3/7p/8/8/8/5n2/P7/4K3 w - - 0 1", true},  // knight f3
      {"4k3/7p/8/8/1b6/8/P7/4K3 w - - 0 1", true},  // bishop b4
      {"4k3/7p/8/8/1b6/2P5/P7/4K3 w - - 0 1", false},  // bishop blocked on c3
      {"4k3/7p/8/8/7q/8/P7/4K3 w - - 0 1", true},  // queen h4, diagonal
      {"4k3/7p/8/4r3/8/8/P7/4K3 w - - 0 1", true},  // rook e5
      {"4k3/4r2p/8/4n3/8/8/P7/4K3 w - - 0 1", false},  // rook behind its own knight
      {"4k3/7p/8/8/8/8/P7/q3K3 w - - 0 1", true},  // queen a1, rank
      {"4k3/7p/8/8/8/8/P7/r2NK3 w - - 0 1", false},  // rook a1 behind a White knight
  };
  for (const Case& c : cases) {
    setupFen(c.fen);
    stage = -1;
    surveyPosition();
    // Lazy path (depth 3, not the last ply): direct scans.
    at(WHITE, 5, 3);
    EXPECT_EQ(inCheck != 0, c.check) << c.fen;
    // Full path: attack maps.
    at(WHITE, 2, 1);
    EXPECT_EQ(inCheck != 0, c.check) << c.fen;
    // Black to move here could take the king exactly when White is in check.
    positionalScore[5] = positionalScore[2] = 4321;
    const bool capture = at(BLACK, 5, 3) == KING_CAPTURE_SCORE - 5;
    EXPECT_EQ(capture, c.check) << c.fen;
    EXPECT_EQ(at(BLACK, 2, 1) == KING_CAPTURE_SCORE - 2, c.check) << c.fen;
    if (c.check) {
      // A king capture returns before anything is recorded.
      EXPECT_EQ(positionalScore[5], 4321) << c.fen;
      EXPECT_EQ(positionalScore[2], 4321) << c.fen;
    }
  }
}

TEST_F(Driver, CheckMarksAndQueenCheckSquares) {
  // The queen that just moved to e2 gives check, on both paths.
  setupFen("4k3/7p/8/8/8/8/P3q3/4K3 w - - 0 1");
  stage = -1;
  surveyPosition();
  lastDestination = sq("e2");
  const int32_t mark = 1 + pieceSlot[sq("e2")];
  at(WHITE, 3, 1);
  EXPECT_EQ(inCheck, mark);
  EXPECT_EQ(checkMark[3], mark);
  EXPECT_EQ(queenCheckSquare[3], sq("e2"));
  at(WHITE, 4, 3);
  EXPECT_EQ(inCheck, 1);
  EXPECT_EQ(checkMark[4], mark);
  EXPECT_EQ(queenCheckSquare[4], sq("e2"));

  // A rook check leaves no queen square; no check leaves both records 0.
  setupFen("4k3/7p/8/8/8/8/P3r3/4K3 w - - 0 1");
  lastDestination = sq("e2");
  at(WHITE, 3, 1);
  EXPECT_EQ(checkMark[3], 1 + pieceSlot[sq("e2")]);
  EXPECT_EQ(queenCheckSquare[3], 0);
  setupFen(START);
  at(WHITE, 3, 1);
  EXPECT_EQ(checkMark[3], 0);
  EXPECT_EQ(queenCheckSquare[3], 0);
}

TEST_F(Driver, FullOrLazyByDepthWindowAndSwitch) {
  struct Case {
    int evalSwitch, ply, depth, extensions, alpha, beta;
    bool full;
  };
  // The estimate is -20 (equal material, parent's positional score 20) and iterationDepth
  // is 5.
  const Case cases[] = {
      {1, 1, 3, 0, -100, 100, true},  // the root
      {1, 3, 1, 0, 500, 600, true},  // depth 1 and 2 always
      {1, 3, 2, 0, 500, 600, true},
      {1, 3, 3, 0, -100, 100, false},  // depth 3 inside the window: lazy
      {1, 5, 3, 0, -100, 100, true},  // the last ply of the iteration
      {1, 3, 0, 0, -100, 100, true},  // at the horizon, near the window
      {1, 3, 0, 0, 10, 100, true},  // alpha - 30 = -20: still near
      {1, 3, 0, 0, 11, 100, false},
      {1, 3, 0, 0, -100, -50, true},  // beta + 30 = -20
      {1, 3, 0, 0, -100, -51, false},
      {1, 3, 0, 1, 5, 100, true},  // extended: margin 25
      {1, 3, 0, 1, 6, 100, false},
      {1, 3, 6, 1, -100, 100, true},
      {0, 3, 0, 0, -100, 100, false},  // switch off: before the last ply always lazy
      {0, 3, 3, 0, -100, 100, false},
      {0, 3, 1, 0, 500, 600, true},
      {0, 5, 3, 0, 500, 600, true},
      {0, 6, 0, 0, -100, 100, true},  // beyond the last ply, near the window
      {0, 6, 0, 0, 11, 100, false},
  };
  setupFen(START);
  stage = -1;
  surveyPosition();
  iterationDepth = 5;
  for (const Case& c : cases) {
    settings.evalSwitch = c.evalSwitch;
    positionalScore[c.ply - 1] = 20;
    const int32_t before = evalCount;
    const int32_t score = at(WHITE, c.ply, c.depth, c.extensions, c.alpha, c.beta);
    const bool full = evalCount != before;
    EXPECT_EQ(full, c.full) << "switch " << c.evalSwitch << " ply " << c.ply << " depth "
                            << c.depth << " extensions " << c.extensions << " window "
                            << c.alpha << ".." << c.beta;
    EXPECT_EQ(score, full ? 10 : -20);
    EXPECT_EQ(positionalScore[c.ply], score);
    if (!full) {
      EXPECT_EQ(enPrise[WHITE] + enPrise[BLACK], 0);
    }
  }
  // The move's positional effect enters the estimate.
  settings.evalSwitch = 1;
  positionalScore[2] = 20;
  positionalDelta = 7;
  EXPECT_EQ(at(WHITE, 3, 3), -27);
}

TEST_F(Driver, PawnlessSideCannotWinWithLittle) {
  // A knight against a pawn: the knight's side is ahead but cannot win.
  EXPECT_EQ(rootScore("4k3/4p3/8/8/8/8/8/3NK3 w - - 0 1"), 0);
  EXPECT_EQ(rootScore("4k3/4p3/8/8/8/8/8/3NK3 b - - 0 1"), 0);
  EXPECT_EQ(drawn, 0);  // only the bare-king rules report a dead draw

  // A rook against pawns: a lead below 550 is halved, a larger one stays.
  for (const char* fen : {"4k3/pppp4/8/8/8/8/8/R3K3 w - - 0 1",
                          "4k3/pppp4/8/8/8/8/8/R3K3 b - - 0 1",
                          "4k3/p7/8/8/8/8/8/R3K3 w - - 0 1"}) {
    const int side = setupFen(fen);
    const int32_t score = evaluateAtRoot(side, drawn, inCheck);
    const int32_t raw = rawScore(side);
    if (raw > 0 && raw < 550)
      EXPECT_EQ(score, raw / 2) << fen;
    else if (raw < 0 && raw > -550)
      EXPECT_EQ(score, raw / 2) << fen;
    else
      EXPECT_EQ(score, raw) << fen;
  }
}

TEST_F(Driver, MoreThanAMinorPieceAgainstABareKing) {
  struct Case {
    const char* fen;
    int32_t bonus;
  };
  const Case cases[] = {
      // A rook and a pawn against the bare king: no endgame rule, a bonus of 200.
      {"4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", 200},
      {"4k3/8/8/8/8/8/P7/R3K3 b - - 0 1", -200},
      // A bishop and a pawn: no bonus.
      {"4k3/8/8/8/8/8/P7/2B1K3 w - - 0 1", 0},
  };
  for (const Case& c : cases) {
    const int side = setupFen(c.fen);
    const int32_t score = evaluateAtRoot(side, drawn, inCheck);
    EXPECT_EQ(score, rawScore(side) + c.bonus) << c.fen;
  }
}

TEST_F(Driver, BishopPairNeedsExactlyTwo) {
  rootScore("4k3/pppp4/8/8/8/8/8/2B1KB2 w - - 0 1");
  ASSERT_LE(enPrise[WHITE], 1);
  EXPECT_EQ(pieceScore[WHITE] - squareScoreSum(WHITE), 2 * stage + 10);
  rootScore("4k3/pppp4/8/8/8/8/8/2BBKB2 w - - 0 1");
  ASSERT_LE(enPrise[WHITE], 1);
  EXPECT_EQ(pieceScore[WHITE] - squareScoreSum(WHITE), 0);
}

TEST_F(Driver, SeveralHangingPiecesCostTheProgramMost) {
  // Both Black knights attacked by pawns, Black (the program) to move.
  const char* fen = "4k3/8/8/2n2n2/1P4P1/8/8/4K3 b - - 0 1";
  rootScore(fen);
  EXPECT_EQ(enPrise[BLACK], 2);
  EXPECT_EQ(pieceScore[BLACK] - squareScoreSum(BLACK), -18 - 144);
  computerSide = WHITE;
  rootScore(fen);
  EXPECT_EQ(pieceScore[BLACK] - squareScoreSum(BLACK), -18);
}

TEST_F(Driver, NoiseIsSmallAndRepeatsPerPosition) {
  setupFen(START);
  const int32_t quiet = evaluateAtRoot(WHITE, drawn, inCheck);
  randomMode = 5;
  startTime = 1234;
  const int32_t noisy = evaluateAtRoot(WHITE, drawn, inCheck);
  EXPECT_GE(noisy, quiet);
  EXPECT_LE(noisy, quiet + 4);
  EXPECT_EQ(evaluateAtRoot(WHITE, drawn, inCheck), noisy);
  randomMode = 0;
}

TEST_F(Driver, BareKingRulesFollowTheBoardInsideASearchLine) {
  // The stage's piece material is that of the root; a promotion or a trade since then must
  // not decide the bare-king case. Each line is played from the root position and the node
  // scored as by the search, then scored again with the stage brought up to date.
  struct Case {
    const char* fen;
    std::vector<std::pair<const char*, int>> line;
    int32_t score;  // for the side to move at the end of the line
    int drawn;
  };
  const Case cases[] = {
      // A queen up after b8=Q: the full evaluation (with the root's piece tables), not 0.
      {"8/1P6/8/8/2K3k1/8/7P/8 w - - 0 1", {{"b7b8", PROMOTE | QUEEN}}, -1678, 0},
      // The rooks come off: king and pawn against king, decided by its rules (the bare
      // king stands outside the pawn's square: won, 50 x 2 + 400 + 10 x 7).
      {"4r3/7k/8/8/8/8/P7/4RK2 b - - 0 1", {{"e8e1", CAPTURE}, {"f1e1", CAPTURE}}, -570, 0},
  };
  for (const Case& c : cases) {
    int side = setupFen(c.fen);
    evaluateAtRoot(side, drawn, inCheck);
    for (const auto& [squares, flags] : c.line) {
      makeMove(side, entryOf(squares, flags));
      side ^= 1;
    }
    const int32_t inLine = at(side, 2, 1);
    const int drawnInLine = drawn;
    updateStage();
    EXPECT_EQ(inLine, at(side, 2, 1)) << c.fen;
    EXPECT_EQ(inLine, c.score) << c.fen;
    EXPECT_EQ(drawnInLine, c.drawn) << c.fen;
  }
}

TEST_F(Driver, PawnsOnTheLastRankStayOnTheBoard) {
  // Position entry lets the editor put pawns on the first and last ranks; the scorers
  // must not look past the board edge for the square in front of them.
  setupFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  pieceAt[sq("h8")] = PAWN;
  colorAt[sq("h8")] = WHITE;
  pieceAt[sq("a1")] = PAWN;
  colorAt[sq("a1")] = BLACK;
  pieceAt[sq("c1")] = PAWN;
  colorAt[sq("c1")] = WHITE;
  recomputeStatistics();
  for (int side = WHITE; side <= BLACK; ++side) {
    const int32_t score = evaluateAtRoot(side, drawn, inCheck);
    EXPECT_GT(score, -3000);
    EXPECT_LT(score, 3000);
  }
}

}  // namespace
