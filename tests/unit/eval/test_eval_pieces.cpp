// The piece scorers: threats, pins and batteries, passed pawns, rook and king terms.

#include <gtest/gtest.h>

#include <string>

#include "eval/evaluate.h"
#include "eval/examine.h"
#include "eval/pieces.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "base/settings.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

class Pieces : public RootEvaluationTest {
 protected:
  // Sets the position up and evaluates it at the root, which leaves the root tables, the
  // attack maps and the piece counts for the scorers; then clears the hanging counts.
  void setUp(const char* fen) {
    rootScore(fen);
    enPrise[WHITE] = enPrise[BLACK] = 0;
  }
};

TEST_F(Pieces, ThreatTermByAttackerAndDefender) {
  struct Case {
    const char* fen;
    const char* square;
    int32_t limit;
    int32_t threat;
    int32_t hanging;  // added to enPrise of the piece's side
  };
  const Case cases[] = {
      // Knight attacked by one bishop, defended: a fair trade.
      {"4k3/b7/8/8/3N4/2P5/8/4K3 w - - 0 1", "d4", 0x0801, -8, 0},
      // Attacked by a rook only, defended by a pawn: no threat at all.
      {"4k3/8/8/8/r2N4/2P5/8/4K3 w - - 0 1", "d4", 0x0801, 0, 0},
      // The same rook, defended by a rook only.
      {"4k3/8/8/8/r2N4/8/8/3RK3 w - - 0 1", "d4", 0x0801, -8, 0},
      // Attacked by a pawn: hanging, with squares to flee to.
      {"4k3/8/8/4p3/3N4/8/8/4K3 w - - 0 1", "d4", 0x0801, -12, 1},
      // Attacked by a pawn in the corner, both flight squares held by own pawns: trapped.
      {"4k3/8/8/8/8/1P6/1pP5/N3K3 w - - 0 1", "a1", 0x0801, -12, 3},
      // A defended enemy bishop on a flight square can still be taken: not trapped.
      {"2r1k3/8/8/8/8/1P6/1pb5/N3K3 w - - 0 1", "a1", 0x0801, -12, 1},
      // Rook attacked by one rook, defended.
      {"4k3/8/8/8/r2R4/8/8/3RK3 w - - 0 1", "d4", 0x0401, -8, 0},
      // Rook attacked by a bishop: a cheaper attacker, hanging though defended.
      {"4k3/b7/8/8/3R4/8/8/3RK3 w - - 0 1", "d4", 0x0401, -12, 1},
      // Queen attacked by a queen and defended, then by a rook.
      {"4k3/8/8/8/q2Q4/8/8/3RK3 w - - 0 1", "d4", 0x0201, -8, 0},
      {"4k3/8/8/8/r2Q4/8/8/3RK3 w - - 0 1", "d4", 0x0201, -12, 1},
  };
  for (const Case& c : cases) {
    setUp(c.fen);
    const int square = sq(c.square);
    const int side = colorAt[square];
    EXPECT_EQ(scoreThreats(square, 0, c.limit), c.threat) << c.fen;
    EXPECT_EQ(enPrise[side], c.hanging) << c.fen;
  }
}

TEST_F(Pieces, RayScanFindsPinsAndBatteries) {
  struct Case {
    const char* fen;
    const char* square;
    int32_t bonus;
    int32_t mobility;
    int32_t enemyHanging;
  };
  const Case cases[] = {
      // Knight b2 pinned against rook a3 and undefended: the pin wins it.
      {"7k/8/8/8/8/r7/1n6/2B1K3 w - - 0 1", "c1", 16, 5, 1},
      // Defended by the bishop on a1: White's word on b2 (0x1801) is not above 0x2801.
      {"7k/8/8/8/8/r7/1n6/b1B1K3 w - - 0 1", "c1", 16, 5, 0},
      // Own knight in front, enemy knight behind: only an undefended one counts.
      {"k7/8/5p2/4n3/8/2N5/8/B6K w - - 0 1", "a1", 0, 2, 0},
      {"k7/8/8/4n3/8/2N5/8/B6K w - - 0 1", "a1", 8, 2, 0},
      // A rook behind counts whether defended or not: it is worth more than a bishop.
      {"k7/8/5p2/4r3/8/2N5/8/B6K w - - 0 1", "a1", 8, 2, 0},
      {"k7/8/8/4r3/8/2N5/8/B6K w - - 0 1", "a1", 8, 2, 0},
      // Pawns end the scan: nothing is seen through them.
      {"k7/8/8/4r3/8/2P5/8/B6K w - - 0 1", "a1", 0, 1, 0},
  };
  for (const Case& c : cases) {
    setUp(c.fen);
    const RayScan scan = scanRays(sq(c.square), BISHOP);
    EXPECT_EQ(scan.bonus, c.bonus) << c.fen;
    EXPECT_EQ(scan.mobility, c.mobility) << c.fen;
    EXPECT_EQ(enPrise[BLACK], c.enemyHanging) << c.fen;
  }
}

TEST_F(Pieces, RookScore) {
  // a1: 3 + 5 empty squares (mobility 13), stage 10 (60), half-open file (10; Black's
  // a-pawn keeps it from being open), 14 - 11 for the distance to e8.
  setUp("4k3/pp6/8/8/8/8/8/R3K3 w - - 0 1");
  EXPECT_EQ(scoreRook(sq("a1"), WHITE), 13 + 60 + 10 + 3);
  // g7: 1 + 1 + 4 + 6 empty squares (mobility 14), open file 10 + 4, on the seventh
  // among two enemy pawns 25, 14 - 3 for the distance to e8.
  setUp("4k3/pp4R1/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(scoreRook(sq("g7"), WHITE), 14 + 60 + 10 + 4 + 25 + 11);
}

TEST_F(Pieces, PassedPawnAndTheSquareRule) {
  // e5 alone: centre 10, isolated -14, no Black pawn on the file -12, table 16 + 10,
  // centre again 5: 15 before the passed-pawn term.
  setUp("k7/8/8/4P3/8/8/8/4K2n w - - 0 1");
  // White to move: the king on a8 is outside the square; Black has a knight left.
  EXPECT_EQ(scorePawn(sq("e5"), WHITE), 15 + 100);
  // Black to move: one step closer, inside the square.
  EXPECT_EQ(scorePawn(sq("e5"), BLACK), 15 + 50);

  setUp("4k3/8/8/4P3/8/8/8/4K2n b - - 0 1");
  EXPECT_EQ(scorePawn(sq("e5"), BLACK), 15 + 50);  // R 4, R' 3, distance 3 < 5

  // Nothing but the king left: the pawn outside the square runs, unscaled.
  setUp("k7/8/8/4P3/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(scorePawn(sq("e5"), WHITE), 15 + 200);

  // With a queen and a rook still on (stage 9) the unstoppable pawn on the sixth keeps
  // its full 360, while a caught one is scaled: 90 * 9 / 10.
  setUp("k7/8/4P3/8/8/8/8/1Q2K2R w - - 0 1");
  EXPECT_EQ(stage, 9);
  const int32_t runs = scorePawn(sq("e6"), WHITE);
  setUp("3k4/8/4P3/8/8/8/8/1Q2K2R w - - 0 1");
  EXPECT_EQ(runs - scorePawn(sq("e6"), WHITE), 360 - 81);

  // An enemy pawn controlling a square ahead makes it contested; here f7 also guards
  // e6, so e5 is backward as well: 2 x -6 and -12 on the half-open file.
  setUp("k7/5p2/8/4P3/8/8/8/4K2n w - - 0 1");
  EXPECT_EQ(scorePawn(sq("e5"), WHITE), 15 - 24 + 20);
}

TEST_F(Pieces, PawnStructureTerms) {
  struct Case {
    const char* fen;
    const char* square;
    int32_t score;
  };
  // All at stage 10 with the White king moved (no castling rights): the table adds 10.
  const Case cases[] = {
      // d4 alone: centre 10 + 5, isolated -14, file open for Black -12, table 11 + 10,
      // passed but inside the Black king's square 35.
      {"4k3/8/8/8/3P4/8/8/4K3 w - - 0 1", "d4", 10 - 14 - 12 + 21 + 35 + 5},
      // d3 backward (c5 guards d4, nothing supports d3 or d4): 2 x -6, open file -12;
      // table 12 + 10; passed, but contested by c5: 10.
      {"4k3/8/8/2p5/4P3/3P4/8/4K3 w - - 0 1", "d3", 22 - 12 - 12 + 10},
      // c3 doubled and isolated, Black's c-pawn closes the file: -12 - 14 + table 5 + 10.
      {"4k3/2p5/8/8/8/2P5/2P5/4K3 w - - 0 1", "c3", -12 - 14 + 15},
      // d2 blocked by its own bishop: -15; isolated, open file, table 0 + 10, caught 15.
      {"4k3/8/8/8/8/3B4/3P4/4K3 w - - 0 1", "d2", -14 - 12 + 10 - 15 + 15},
  };
  for (const Case& c : cases) {
    setUp(c.fen);
    EXPECT_EQ(scorePawn(sq(c.square), WHITE), c.score) << c.fen;
  }
}

TEST_F(Pieces, RammedPawnsCostOnlyTheProgram) {
  const char* fen = "4k3/8/8/4p3/4P3/8/8/4K3 w - - 0 1";
  computerSide = BLACK;
  setUp(fen);
  const int32_t asProgram = scorePawn(sq("e5"), WHITE);
  const int32_t whiteAsProgram = scorePawn(sq("e4"), WHITE);
  computerSide = WHITE;
  setUp(fen);
  EXPECT_EQ(asProgram - scorePawn(sq("e5"), WHITE), -rammedPawnPenalty);
  EXPECT_EQ(scorePawn(sq("e4"), WHITE) - whiteAsProgram, -rammedPawnPenalty);
}

TEST_F(Pieces, KingSafetyAgainstQueenAndBishop) {
  // Stage 4 (safety weight 24), late stage 0. Black's queen h4 and bishop d6 bear on the
  // White king's corner.
  setUp("r5k1/5ppp/3b4/8/7q/8/5PPP/R1BQ2K1 w - - 0 1");
  ASSERT_EQ(stage, 4);
  ASSERT_EQ(kingSafetyWeight, 24);
  // Diagonals from g1 reach f2 (queen only, the king covers it: -3) and h2 (queen and
  // bishop: counted), so KING_SAFETY[1] * 24 / 16 = -12. Next to the king Black outguns
  // White on h2 and f2 (two weak squares: -24), and on h2 the queen is backed by the
  // bishop where only the king defends (-96). Table (6 * 4) / 10 = 2, king moved -8.
  EXPECT_EQ(scoreKing(sq("g1"), WHITE), 2 - 3 - 12 - 96 - 24 - 8);
}

TEST_F(Pieces, KingScoreWithoutSafetyFromStageEight) {
  // Stage 8 (queen against rook and knight): no safety block. Black's king on g8 with
  // no h-pawn against a queen costs the program 270 when it plays Black.
  const char* fen = "rn4k1/5pp1/8/8/8/8/5PPP/3Q2K1 b - - 0 1";
  setUp(fen);
  ASSERT_EQ(stage, 8);
  EXPECT_EQ(kingSafetyWeight, 0);
  // Table 4 - 23 * 7 / 4 for the pawns, king moved -4, no h-pawn -4.
  EXPECT_EQ(scoreKing(sq("g8"), BLACK), 4 - 40 - 4 - 4 - 270);
  computerSide = WHITE;
  setUp(fen);
  EXPECT_EQ(scoreKing(sq("g8"), BLACK), 4 - 40 - 4 - 4);
}

}  // namespace
