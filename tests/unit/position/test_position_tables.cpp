// Geometry and move tables, hash codes and the random generator, and the position
// record of the starting position.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <set>
#include <vector>

#include "position/board.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

using Tables = TablesTest;

// The rayStep chain of a piece: every target, ray after ray.
std::vector<int> fullWalk(int type, int from) {
  std::vector<int> squares;
  // A walk is a linked chain: entry [from][from] gives the first target, each target leads to the
  // next, and returning to from ends it. The limit of 64 squares lets a chain that never returns
  // fail the comparison instead of looping forever.
  for (int q = rayStep[type][from][from]; q != from && squares.size() < 64; q = rayStep[type][from][q])
    squares.push_back(q);
  return squares;
}

// The rayJump chain: the first square of every ray.
std::vector<int> jumpWalk(int type, int from) {
  std::vector<int> squares;
  // Feeding the first square of a ray back in gives the first square of the next ray, as if every
  // ray were blocked at once.
  for (int q = rayJump[type][from][from]; q != from && squares.size() < 64; q = rayJump[type][from][q])
    squares.push_back(q);
  return squares;
}

TEST_F(Tables, RookFromA1WalksTheRankThenTheFile) {
  // Squares count from a1 = 0 along the rank, eight to a rank, so 1 to 7 are b1 to h1 and 8 to 56
  // are a2 to a8.
  EXPECT_EQ(fullWalk(ROOK, sq("a1")), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 16, 24, 32, 40, 48, 56}));
  for (int s = sq("b1"); s <= sq("h1"); s++) EXPECT_EQ(rayJump[ROOK][0][s], sq("a2")) << s;
  // The file is the last ray from a1, so leaving it leads back to a1 itself (0), the end mark.
  for (int s = sq("a2"); s <= sq("a8"); s += 8) EXPECT_EQ(rayJump[ROOK][0][s], 0) << s;
}

TEST_F(Tables, KnightFromA1HasTwoTargets) {
  // Each knight ray is a single square, so both chains must list the same targets in the same
  // order.
  EXPECT_EQ(jumpWalk(KNIGHT, sq("a1")), (std::vector<int>{sq("c2"), sq("b3")}));
  EXPECT_EQ(fullWalk(KNIGHT, sq("a1")), (std::vector<int>{sq("c2"), sq("b3")}));
}

TEST_F(Tables, PawnPushesAndCaptures) {
  struct Case {
    int type;
    const char* from;
    std::vector<int> pushes;
    std::vector<int> captures;
  };
  // For pawns the two tables hold different moves: rayStep chains the pushes, rayJump the
  // captures. The order of captures counts too: the d-file before the f-file for PAWN, the reverse
  // for BLACK_PAWN.
  const Case cases[] = {
      {PAWN, "e2", {sq("e3"), sq("e4")}, {sq("d3"), sq("f3")}},
      {PAWN, "e3", {sq("e4")}, {sq("d4"), sq("f4")}},
      {PAWN, "a2", {sq("a3"), sq("a4")}, {sq("b3")}},
      {PAWN, "h2", {sq("h3"), sq("h4")}, {sq("g3")}},
      {PAWN, "e7", {sq("e8")}, {sq("d8"), sq("f8")}},  // the edge stops the double step
      {BLACK_PAWN, "e7", {sq("e6"), sq("e5")}, {sq("f6"), sq("d6")}},
      {BLACK_PAWN, "e2", {sq("e1")}, {sq("f1"), sq("d1")}},
      {BLACK_PAWN, "a7", {sq("a6"), sq("a5")}, {sq("b6")}},
  };
  for (const Case& c : cases) {
    const int f = sq(c.from);
    std::vector<int> pushes;
    for (int q = rayStep[c.type][f][f]; q != f && pushes.size() < 4; q = rayStep[c.type][f][q]) pushes.push_back(q);
    EXPECT_EQ(pushes, c.pushes) << c.type << " " << c.from;
    EXPECT_EQ(jumpWalk(c.type, f), c.captures) << c.type << " " << c.from;
  }
}

// Every table walk against plain coordinate arithmetic: the full walk visits every
// target once, ray by ray in direction order, and rayJump from any square of a ray
// lands on the first square of the next non-empty ray.
TEST_F(Tables, WalksMatchCoordinateGeometry) {
  struct Direction {
    int dr, df;
  };
  // The order of the directions is part of the expectation, because the walks are compared as
  // sequences. The queen takes the rook's four before the bishop's, and the king shares her list
  // with one step per ray.
  const std::vector<Direction> knight = {{1, -2}, {-1, 2}, {1, 2}, {-1, -2}, {2, -1}, {-2, 1}, {2, 1}, {-2, -1}};
  const std::vector<Direction> bishop = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
  const std::vector<Direction> rook = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
  std::vector<Direction> queen = rook;
  queen.insert(queen.end(), bishop.begin(), bishop.end());
  struct Piece {
    int type;
    const std::vector<Direction>* directions;
    int maxSteps;
  };
  const Piece pieces[] = {{KNIGHT, &knight, 1}, {BISHOP, &bishop, 7}, {ROOK, &rook, 7}, {QUEEN, &queen, 7}, {KING, &queen, 1}};
  for (const Piece& piece : pieces) {
    for (int f = 0; f < 64; f++) {
      std::vector<std::vector<int>> rays;
      for (const Direction& d : *piece.directions) {
        std::vector<int> ray;
        int r = f >> 3, c = f & 7;
        for (int k = 0; k < piece.maxSteps; k++) {
          r += d.dr;
          c += d.df;
          // Row and column are tested before they are joined into a square number; otherwise a
          // step right from h1 (7) would pass for a2 (8).
          if (r < 0 || r > 7 || c < 0 || c > 7) break;
          ray.push_back(r * 8 + c);
        }
        // Rays that leave the board at once are dropped, so rays[i + 1] is the next non-empty ray.
        // At least one always remains, even for a bishop in a corner, which keeps rays[0][0] below
        // valid.
        if (!ray.empty()) rays.push_back(ray);
      }
      std::vector<int> expected;
      for (const auto& ray : rays) expected.insert(expected.end(), ray.begin(), ray.end());
      ASSERT_EQ(fullWalk(piece.type, f), expected) << piece.type << " from " << f;
      for (size_t i = 0; i < rays.size(); i++) {
        // After the last ray the jump must return to the starting square, which ends the walk.
        const int next = i + 1 < rays.size() ? rays[i + 1][0] : f;
        for (int s : rays[i]) ASSERT_EQ(rayJump[piece.type][f][s], next) << piece.type << " " << f << " " << s;
      }
      ASSERT_EQ(rayJump[piece.type][f][f], rays[0][0]);
    }
  }
}

TEST_F(Tables, DistancesAndCentreBias) {
  // distance is the larger of the rank and file differences, taxiDistance their sum: e4 to f6 is 2
  // ranks and 1 file, giving 2 and 3.
  EXPECT_EQ(distance[sq("a1")][sq("h8")], 7);
  EXPECT_EQ(taxiDistance[sq("a1")][sq("h8")], 14);
  EXPECT_EQ(distance[sq("e4")][sq("f6")], 2);
  EXPECT_EQ(taxiDistance[sq("e4")][sq("f6")], 3);
  // A move is indexed with its from square in the high byte and its to square in the low one: e2
  // (12) to e4 (28) is 12 * 256 + 28 = 3100. Squares need only six bits, and setting bit 7 of the
  // low byte must not change the bias.
  const int e2e4 = sq("e2") << 8 | sq("e4");
  EXPECT_EQ(moveBias[e2e4], 2);
  EXPECT_EQ(moveBias[e2e4 | 0x80], 2);
  EXPECT_EQ(moveBias[sq("d4") << 8 | sq("a1")], -6);  // straight out of the centre into the corner
  EXPECT_EQ(moveBias[sq("h8") << 8 | sq("e5")], 6);
}

TEST(Random, GeneratorIsTheLinearCongruence) {
  seedRandom(0);
  EXPECT_EQ(nextRandom(), 0u);  // state 12345: the upper half is 0
  seedRandom(1);
  EXPECT_EQ(nextRandom(), 0x41C6u);
  seedRandom(0xFFFFFFFFu);
  // Unsigned arithmetic wraps modulo 2^32, so this seed acts as -1 and the upper half of the new
  // state is 0xBE39.
  const uint32_t expected = (0xFFFFFFFFu * 1103515245u + 12345u) >> 16;
  EXPECT_EQ(nextRandom(), expected);
}

TEST(Random, UniqueRandomKeepsDistinctDenseHalvesAndItsBounds) {
  // The list proper has 4000 entries; the extra one holds 77 to show a write past the end.
  std::vector<int32_t> list(4001, 77);
  // A count of 0 clears the list and returns 0; counts from 1 to 3999 draw a value and store it at
  // that index.
  EXPECT_EQ(uniqueRandom(0, list.data()), 0u);
  EXPECT_EQ(std::count(list.begin(), list.begin() + 4000, 0), 4000);
  EXPECT_EQ(list[4000], 77);
  seedRandom(5);
  std::set<uint32_t> seen;
  for (int i = 1; i < 500; i++) {
    const uint32_t v = uniqueRandom(i, list.data());
    EXPECT_GE(std::popcount(v), 8);
    EXPECT_LT(v, 65536u);
    EXPECT_EQ(static_cast<uint32_t>(list[i]), v);
    EXPECT_TRUE(seen.insert(v).second);
  }
  // A count outside the list stores nothing.
  EXPECT_EQ(uniqueRandom(4000, list.data()), 0u);
  EXPECT_EQ(uniqueRandom(-3, list.data()), 0u);
  EXPECT_EQ(list[4000], 77);
}

TEST_F(Tables, HashCodesAreTheFixedOnes) {
  EXPECT_EQ(hashCodes[WHITE][PAWN][0].key, 0xC46B967Eu);
  EXPECT_EQ(hashCodes[WHITE][PAWN][0].check, 0x95FBF94Bu);
  std::set<uint32_t> halves;
  for (int c = 0; c < 2; c++) {
    for (int s = 0; s < 64; s++) {
      EXPECT_EQ(hashCodes[c][NO_PIECE][s].key, 0u);
      EXPECT_EQ(hashCodes[c][NO_PIECE][s].check, 0u);
    }
    for (int p = PAWN; p <= KING; p++) {
      for (int s = 0; s < 64; s++) {
        for (uint32_t word : {hashCodes[c][p][s].key, hashCodes[c][p][s].check}) {
          for (uint32_t half : {word & 0xffff, word >> 16}) {
            EXPECT_GE(std::popcount(half), 8);
            halves.insert(half);
          }
        }
      }
    }
  }
  // 2 colours * 6 pieces * 64 squares * 4 halves = 3072, so the set reaches this size only if no
  // half occurs twice.
  EXPECT_EQ(halves.size(), 3072u);
  // The codes do not depend on earlier use of the generator.
  seedRandom(999);
  nextRandom();
  buildHashCodes(1);
  EXPECT_EQ(hashCodes[WHITE][PAWN][0].key, 0xC46B967Eu);
}

TEST_F(Tables, StartingPosition) {
  // Leftovers from a game in progress, which the setup has to clear.
  epSquare = 33;
  gameLength = 17;
  movedCount[4] = 3;
  castled[BLACK] = 1;
  setupStartPosition();
  EXPECT_EQ(hashKey, 0xF9CB36BAu);
  EXPECT_EQ(hashCheck, 0x8CFB676Fu);
  for (int c = 0; c < 2; c++) {
    EXPECT_EQ(material[c], 5610);
    EXPECT_EQ(pawnMaterial[c], 800);
    // Slot 0 belongs to the king, so the count is the index of the last used slot: 15 for sixteen
    // pieces.
    EXPECT_EQ(pieceCount[c], 15);
    EXPECT_EQ(castled[c], 0);
    for (int file = 0; file < 8; file++) EXPECT_EQ(pawnsOnFile[c][file], 1);
    // After a rebuild the other pieces follow in increasing square order.
    for (int slot = 2; slot <= pieceCount[c]; slot++)
      EXPECT_LT(pieceSquares[c][slot - 1], pieceSquares[c][slot]);
  }
  EXPECT_EQ(pieceSquares[WHITE][0], 4);
  EXPECT_EQ(pieceSquares[BLACK][0], 60);
  EXPECT_EQ(pieceSquares[WHITE][1], 0);
  EXPECT_EQ(epSquare, -1);
  EXPECT_EQ(gameLength, 0);
  EXPECT_EQ(movedCount[4], 0);
  EXPECT_TRUE(positionIsConsistent());
  EXPECT_TRUE(hasOneKingEach());
}

TEST_F(Tables, ConsistencyCheckSeesEveryDerivedValue) {
  setupStartPosition();
  // Order inside a list is free.
  std::swap(pieceSquares[WHITE][3], pieceSquares[WHITE][9]);
  // pieceSlot is the inverse of pieceSquares, so both entries must follow the swap or the position
  // would no longer be consistent.
  pieceSlot[pieceSquares[WHITE][3]] = 3;
  pieceSlot[pieceSquares[WHITE][9]] = 9;
  EXPECT_TRUE(positionIsConsistent());

  struct Fault {
    const char* what;
    void (*apply)();
  };
  // Each entry spoils one aspect of the record. For example, b1 stands in slot 2 after a setup, so
  // slot 5 contradicts the list.
  const Fault faults[] = {
      {"material", [] { material[BLACK] -= 100; }},
      {"pawn material", [] { pawnMaterial[WHITE] = 700; }},
      {"pawn file", [] { pawnsOnFile[BLACK][3] = 2; }},
      {"hash key", [] { hashKey ^= 1; }},
      {"hash check", [] { hashCheck ^= 0x100; }},
      {"stale slot", [] { pieceSlot[sq("b1")] = 5; }},
      {"king not first", [] {
         // The slots are updated along with the swap, so that only the rule of the king in slot 0
         // is broken.
         std::swap(pieceSquares[WHITE][0], pieceSquares[WHITE][1]);
         pieceSlot[pieceSquares[WHITE][0]] = 0;
         pieceSlot[pieceSquares[WHITE][1]] = 1;
       }},
      {"lost piece", [] { pieceCount[BLACK]--; }},
      {"board without list", [] {
         pieceAt[sq("e4")] = KNIGHT;
         colorAt[sq("e4")] = WHITE;
       }},
  };
  for (const Fault& fault : faults) {
    // A fresh setup for each fault keeps an earlier one from causing the failure expected of the
    // next.
    setupStartPosition();
    fault.apply();
    EXPECT_FALSE(positionIsConsistent()) << fault.what;
  }
  setupStartPosition();
}

TEST_F(Tables, KingCount) {
  setupStartPosition();
  EXPECT_TRUE(hasOneKingEach());
  pieceAt[sq("e8")] = QUEEN;
  EXPECT_FALSE(hasOneKingEach());
  pieceAt[sq("e8")] = KING;
  // Only the piece type changes, so d1 stays White's and White now has two kings; the queen on e8
  // above left Black with none.
  pieceAt[sq("d1")] = KING;
  EXPECT_FALSE(hasOneKingEach());
  setupStartPosition();
}

}  // namespace
