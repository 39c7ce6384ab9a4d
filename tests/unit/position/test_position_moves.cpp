// Move generation: counts, ordering scores and bonus moves, promotions, en passant,
// castling rules, the attack test, capacity bounds; and the FEN reader.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/fen.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "position/legality.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

std::vector<TreeEntry> movesFrom(const std::vector<TreeEntry>& moves, const char* square) {
  std::vector<TreeEntry> result;
  for (const TreeEntry& m : moves)
    if (m.from == sq(square)) result.push_back(m);
  return result;
}

const TreeEntry* findMove(const std::vector<TreeEntry>& moves, const char* squares, int required = 0) {
  for (const TreeEntry& m : moves)
    if (m.from == sq(squares) && m.to == sq(squares + 2) && (m.flags & required) == required) return &m;
  return nullptr;
}

// The result points into moves: a temporary list would leave it dangling.
const TreeEntry* findMove(std::vector<TreeEntry>&& moves, const char* squares, int required = 0) = delete;

// Score of a generated move of the ply (it must exist), and whether one exists.
int scoreIn(int ply, const char* squares, int required = 0) {
  const auto moves = movesOfPly(ply);
  const TreeEntry* m = findMove(moves, squares, required);
  EXPECT_NE(m, nullptr) << squares;
  return m ? m->score : 0;
}

bool generated(int ply, const char* squares, int required = 0) {
  const auto moves = movesOfPly(ply);
  return findMove(moves, squares, required) != nullptr;
}

int16_t expectedScore(int value) { return static_cast<int16_t>(value - 20000); }

class Generation : public TablesTest {
 protected:
  void SetUp() override { clearOrderingMemory(); }
  void TearDown() override { clearOrderingMemory(); }
  static void clearOrderingMemory() {
    std::memset(history, 0, sizeof history);
    std::memset(killer1, 0, sizeof killer1);
    std::memset(killer2, 0, sizeof killer2);
    std::memset(mateKiller, 0, sizeof mateKiller);
    hashMove = predictedMove = 0;
    lastDestination = -1;
  }
};

TEST_F(Generation, StartPositionScoresFromBiasAndHistory) {
  setupAtRoot("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  history[code("e2e4")] = 9;
  history[code("e2e4") + 0x4000] = 1000;  // Black's half is not read for White
  const int before = generatedMoves;
  generateLegalMoves(WHITE, 1);
  const auto moves = movesOfPly(1);
  EXPECT_EQ(moves.size(), 20u);
  EXPECT_EQ(generatedMoves - before, 20);
  ASSERT_NE(findMove(moves, "e2e4"), nullptr);
  EXPECT_EQ(findMove(moves, "e2e4")->score, expectedScore(2 + 9));
  EXPECT_EQ(findMove(moves, "e2e4")->flags, 0);
  EXPECT_EQ(findMove(moves, "e2e4")->reply, 0);
  EXPECT_EQ(findMove(moves, "g1f3")->score, expectedScore(moveBias[code("g1f3")]));

  setupAtRoot("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  history[code("e7e5") + 0x4000] = 4;
  generateLegalMoves(BLACK, 1);
  EXPECT_EQ(movesOfPly(1).size(), 20u);
  EXPECT_EQ(scoreIn(1, "e7e5"), expectedScore(2 + 4));
}

// The generator walks the list from the last slot down, so the king comes last.
TEST_F(Generation, KingMovesComeLast) {
  setupAtRoot("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  generateMoves(WHITE, 1);
  const auto moves = movesOfPly(1);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.front().from, sq("a1"));
  EXPECT_EQ(moves.back().from, sq("e1"));
}

TEST_F(Generation, BonusMovesRaiseScoresAndLeaveTheBiasAlone) {
  setupAtRoot("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  std::vector<int16_t> bias(moveBias, moveBias + 16384);
  auto scoreOf = [](const char* squares) { return scoreIn(1, squares) - moveBias[code(squares)]; };
  auto baseScore = expectedScore(0);

  hashMove = code("e2e4");
  mateKiller[1] = code("d2d4");
  killer1[1] = code("g1f3");
  killer2[1] = code("b1c3");
  killer1[0] = code("a2a3");  // two plies up only from ply 3 on
  generateLegalMoves(WHITE, 1);
  EXPECT_EQ(scoreOf("e2e4"), baseScore + 5000);
  EXPECT_EQ(scoreOf("d2d4"), baseScore + 2000);
  EXPECT_EQ(scoreOf("g1f3"), baseScore + 60);
  EXPECT_EQ(scoreOf("b1c3"), baseScore + 50);
  EXPECT_EQ(scoreOf("a2a3"), baseScore);
  EXPECT_EQ(hashMove, 0);
  EXPECT_TRUE(std::equal(bias.begin(), bias.end(), moveBias));

  // A predicted move takes the mate killer's place; the table's move collects both.
  hashMove = code("c2c4");
  predictedMove = code("c2c4");
  generateMoves(WHITE, 1);
  EXPECT_EQ(scoreOf("c2c4"), baseScore + 7000);
  EXPECT_EQ(scoreOf("d2d4"), baseScore);
  EXPECT_TRUE(std::equal(bias.begin(), bias.end(), moveBias));

  predictedMove = 0;
  killer1[1] = code("h2h3");
  plyStart[3] = 0;
  generateMoves(WHITE, 3);
  EXPECT_EQ(scoreIn(3, "h2h3") - moveBias[code("h2h3")], baseScore + 30);
  EXPECT_TRUE(std::equal(bias.begin(), bias.end(), moveBias));

  // Remembered moves with stray bits stay inside the table.
  hashMove = 0x7fffffff;
  predictedMove = -1;
  killer1[3] = 0x12345678;
  generateMoves(WHITE, 3);
  EXPECT_EQ(movesOfPly(3).size(), 20u);
  EXPECT_TRUE(std::equal(bias.begin(), bias.end(), moveBias));
}

TEST_F(Generation, PawnOnItsSeventhRankPromotesFourWays) {
  setupAtRoot("r1n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  generateMoves(WHITE, 1);
  const auto pawn = movesFrom(movesOfPly(1), "b7");
  ASSERT_EQ(pawn.size(), 12u);
  const int pieces[4] = {QUEEN, ROOK, KNIGHT, BISHOP};
  const int extra[4] = {800, 600, 550, 500};
  const char* targets[3] = {"b8", "a8", "c8"};  // push, then the capture toward file a, then toward h
  const int victim[3] = {0, 550 - PAWN, 350 - PAWN};
  for (int t = 0; t < 3; t++) {
    for (int k = 0; k < 4; k++) {
      const TreeEntry& m = pawn[t * 4 + k];
      EXPECT_EQ(m.to, sq(targets[t]));
      EXPECT_EQ(m.flags, PROMOTE | pieces[k] | (t > 0 ? CAPTURE : 0)) << t << k;
      EXPECT_EQ(m.score, expectedScore(moveBias[m.from << 8 | m.to] + victim[t] + extra[k])) << t << k;
    }
  }

  squareScore[sq("a8")] = 7;
  generateCaptures(WHITE, 1);
  const auto captures = movesOfPly(1);
  ASSERT_EQ(captures.size(), 12u);
  const int cheap[4] = {1100, 550, 350, 355};
  const char* captureOrder[3] = {"a8", "c8", "b8"};
  for (int t = 0; t < 3; t++) {
    for (int k = 0; k < 4; k++) {
      const TreeEntry& m = captures[t * 4 + k];
      EXPECT_EQ(m.to, sq(captureOrder[t]));
      EXPECT_EQ(m.flags, PROMOTE | pieces[k] | (t < 2 ? CAPTURE : 0));
      EXPECT_EQ(m.score, cheap[k]);
    }
  }
  squareScore[sq("a8")] = 0;
}

TEST_F(Generation, PawnToItsSeventhRankIsMarked) {
  setupAtRoot("4k3/8/1P6/8/8/8/6p1/4K3 w - - 0 1");
  generateMoves(WHITE, 1);
  const auto moves = movesOfPly(1);
  const TreeEntry* push = findMove(moves, "b6b7");
  ASSERT_NE(push, nullptr);
  EXPECT_EQ(push->flags, PAWN_ADVANCE);
  EXPECT_EQ(push->score, expectedScore(moveBias[code("b6b7")] + 600));
}

TEST_F(Generation, CaptureScores) {
  // A pawn and the king can both take the knight on d3.
  setupAtRoot("4k3/8/8/8/8/3n4/2P1K3/8 w - - 0 1");
  generateMoves(WHITE, 1);
  auto net = [](const char* squares) { return scoreIn(1, squares, CAPTURE) - moveBias[code(squares)]; };
  EXPECT_EQ(net("c2d3"), expectedScore(350 - PAWN));
  EXPECT_EQ(net("e2d3"), expectedScore(350 - KING));
  EXPECT_EQ(net("c2d3") - net("e2d3"), 5);
  lastDestination = sq("d3");
  generateMoves(WHITE, 1);
  EXPECT_EQ(net("c2d3"), expectedScore(350 - PAWN + 500));
  EXPECT_EQ(net("e2d3"), expectedScore(350 - KING + 500));

  // The capture generator: victim value and place, less the attacker's type code.
  squareScore[sq("d3")] = -12;
  generateCaptures(WHITE, 1);
  const auto captures = movesOfPly(1);
  ASSERT_EQ(captures.size(), 2u);
  EXPECT_EQ(captures[0].from, sq("e2"));  // king first
  EXPECT_EQ(captures[0].score, 350 - 12 - KING);
  EXPECT_EQ(captures[1].score, 350 - 12 - PAWN);
  squareScore[sq("d3")] = 0;
}

TEST_F(Generation, EnPassantCaptures) {
  setupAtRoot("4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1");
  for (int legal = 0; legal < 2; legal++) {
    if (legal)
      generateLegalMoves(WHITE, 1);
    else
      generateMoves(WHITE, 1);
    std::vector<TreeEntry> ep;
    for (const TreeEntry& m : movesOfPly(1))
      if (m.flags & EN_PASSANT) ep.push_back(m);
    ASSERT_EQ(ep.size(), 2u);
    EXPECT_EQ(ep[0].from, sq("c5"));
    EXPECT_EQ(ep[1].from, sq("e5"));
    for (const TreeEntry& m : ep) {
      EXPECT_EQ(m.to, sq("d6"));
      EXPECT_EQ(m.flags, CAPTURE | EN_PASSANT);
      EXPECT_EQ(m.score, expectedScore(moveBias[m.from << 8 | m.to]));  // lands on an empty square
    }
  }
  generateCaptures(WHITE, 1);
  for (const TreeEntry& m : movesOfPly(1)) EXPECT_FALSE(m.flags & EN_PASSANT);

  // Black takes toward rank 3.
  setupAtRoot("4k3/8/8/8/3pPp2/8/8/4K3 b - e3 0 1");
  generateLegalMoves(BLACK, 1);
  EXPECT_TRUE(generated(1, "d4e3", EN_PASSANT));
  EXPECT_TRUE(generated(1, "f4e3", EN_PASSANT));
}

TEST_F(Generation, EnPassantThatUncoversTheKingIsOnlyPseudoLegal) {
  setupAtRoot("8/8/8/KPp4r/8/8/8/7k w - c6 0 1");
  const uint32_t key = hashKey;
  generateMoves(WHITE, 1);
  EXPECT_TRUE(generated(1, "b5c6", EN_PASSANT));
  generateLegalMoves(WHITE, 1);
  EXPECT_FALSE(generated(1, "b5c6"));
  EXPECT_EQ(hashKey, key);
  EXPECT_EQ(epSquare, sq("c6"));
  EXPECT_TRUE(positionIsConsistent());
}

// A passed square that is not the opponent's fresh double step (a null move, a
// hand-set value) gives no capture: no pawn goes backward, nothing is read off the board.
TEST_F(Generation, EnPassantNeedsTheOpponentsDoubleStep) {
  setupAtRoot("4k3/8/8/8/3PP3/8/8/4K3 w - - 0 1");
  for (int ep : {sq("e3"), 100, 0x7fff}) {
    epSquare = ep;
    generateMoves(WHITE, 1);
    for (const TreeEntry& m : movesOfPly(1)) EXPECT_FALSE(m.flags & EN_PASSANT) << ep;
    generateLegalMoves(WHITE, 1);
    for (const TreeEntry& m : movesOfPly(1)) EXPECT_FALSE(m.flags & EN_PASSANT) << ep;
  }
  epSquare = -1;
}

TEST_F(Generation, LegalMovesRespectPinsAndChecks) {
  struct Case {
    const char* fen;
    size_t pseudo;
    size_t legal;
  };
  const Case cases[] = {
      // Knight e2 pinned by the rook: only the king's d1, d2, f1, f2.
      {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", 10, 4},
      // Bishop d2 pinned by b4 keeps c3 and the capture b4; the king has four squares.
      {"4k3/8/8/8/1b6/8/3B4/4K3 w - - 0 1", 11, 6},
      // Queen check from d2: take it or step to f1.
      {"4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", 5, 2},
      // Knight check: no castling, no rook move helps; the king has d1, e2, f1, f2.
      {"4k3/8/8/8/8/5n2/8/R3K3 w Q - 0 1", 15, 4},
      // Nothing attacked: every move is legal, castling included.
      {"r3k3/8/8/8/8/8/8/4K2R w K - 0 1", 15, 15},
  };
  for (const Case& c : cases) {
    const int side = setupAtRoot(c.fen);
    generateMoves(side, 1);
    EXPECT_EQ(movesOfPly(1).size(), c.pseudo) << c.fen;
    generateLegalMoves(side, 1);
    EXPECT_EQ(movesOfPly(1).size(), c.legal) << c.fen;
  }
}

TEST_F(Generation, IsLegalMoveLeavesNoTrace) {
  setupAtRoot("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
  const uint32_t key = hashKey;
  const int length = gameLength;
  lastDestination = 9;
  positionalDelta = 123;
  EXPECT_EQ(isLegalMove(sq("e2"), sq("c3"), 0), 0);
  EXPECT_EQ(isLegalMove(sq("e1"), sq("d1"), 0), 1);
  EXPECT_EQ(isLegalMove(-1, 70, 0), 0);
  EXPECT_EQ(isLegalMove(sq("d4"), sq("d5"), 0), 0);  // empty origin
  EXPECT_EQ(hashKey, key);
  EXPECT_EQ(gameLength, length);
  EXPECT_EQ(lastDestination, 9);
  EXPECT_EQ(positionalDelta, 123);
  EXPECT_TRUE(positionIsConsistent());
}

TEST_F(Generation, SquareAttacked) {
  struct Case {
    const char* fen;
    const char* square;
    int side;
    int expected;
  };
  const Case cases[] = {
      {"4k3/8/8/3p4/8/8/8/4K3 w - - 0 1", "e4", BLACK, 1},
      {"4k3/8/8/5p2/8/8/8/4K3 w - - 0 1", "e4", BLACK, 1},
      {"4k3/8/8/8/8/3p4/8/4K3 w - - 0 1", "e4", BLACK, 0},
      {"4k3/8/8/8/3P4/8/8/4K3 w - - 0 1", "e5", WHITE, 1},
      {"4k3/8/8/8/3P4/8/8/4K3 w - - 0 1", "e3", WHITE, 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "d7", BLACK, 1},  // king
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e6", BLACK, 0},
      {"4k3/8/8/8/8/8/8/q3K3 w - - 0 1", "h8", BLACK, 1},  // queen on the long diagonal
      {"4k3/8/8/8/8/2P5/8/b3K3 w - - 0 1", "h8", BLACK, 0},  // blocked
      {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "a8", BLACK, 1},
      {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "h1", BLACK, 0},  // the king stands between
      {"4k3/8/8/8/8/8/8/b3K3 w - - 0 1", "a8", BLACK, 0},  // a bishop does not move straight
      {"4k3/8/8/8/8/8/8/n3K3 w - - 0 1", "b3", BLACK, 1},
      {"4k3/8/8/8/8/8/8/n3K3 w - - 0 1", "b2", BLACK, 0},
  };
  for (const Case& c : cases) {
    setupAtRoot(c.fen);
    EXPECT_EQ(squareAttacked(sq(c.square), c.side), c.expected) << c.fen << " " << c.square;
  }
  EXPECT_EQ(squareAttacked(64, WHITE), 0);
  EXPECT_EQ(squareAttacked(-1, BLACK), 0);
}

TEST_F(Generation, CastlingRules) {
  struct Case {
    const char* fen;
    bool kingSide;
    bool queenSide;
  };
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", true, true},
      {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", true, false},    // b1 occupied
      {"r3k2r/8/8/8/8/8/8/R2QK2R w KQkq - 0 1", true, false},    // d1 occupied
      {"r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 0 1", false, true},    // g1 occupied
      {"4k3/4r3/8/8/8/8/8/R3K2R w KQ - 0 1", false, false},      // in check
      {"4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", false, true},       // f1 attacked
      {"4k3/8/8/8/8/8/6r1/R3K2R w KQ - 0 1", false, true},       // g1 attacked
      {"4k3/8/8/8/8/8/3r4/R3K2R w KQ - 0 1", true, false},       // d1 attacked
      {"4k3/8/8/8/8/8/2r5/R3K2R w KQ - 0 1", true, false},       // c1 attacked
      {"4k3/8/8/8/8/8/1r6/R3K2R w KQ - 0 1", true, true},        // b1 may be attacked
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", true, false},       // right absent
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", false, false},
      {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1", false, true},
  };
  for (const Case& c : cases) {
    const int side = setupAtRoot(c.fen);
    const int k = kingHome[side];
    generateMoves(side, 1);
    const auto moves = movesOfPly(1);
    auto castles = [&](int to) {
      for (const TreeEntry& m : moves)
        if (m.from == k && m.to == to) return m.flags == CASTLE;
      return false;
    };
    EXPECT_EQ(castles(k + 2), c.kingSide) << c.fen;
    EXPECT_EQ(castles(k - 2), c.queenSide) << c.fen;
    if (c.kingSide && c.queenSide) {  // king side first
      int kingSideAt = -1, queenSideAt = -1;
      for (size_t i = 0; i < moves.size(); i++) {
        if (moves[i].flags & CASTLE) (moves[i].to > k ? kingSideAt : queenSideAt) = static_cast<int>(i);
      }
      EXPECT_LT(kingSideAt, queenSideAt);
    }
  }
  // The test refuses kings away from home and strange destinations without looking further.
  setupAtRoot("4k3/8/8/8/8/8/8/7K w - - 0 1");
  EXPECT_EQ(castling(WHITE, 7, 9, CASTLE_TEST), 0);
  EXPECT_EQ(castling(WHITE, 4, 5, CASTLE_TEST), 0);
}

TEST_F(Generation, CastlingAfterTheKingOrRookMovedOrTheRookWasTaken) {
  setupAtRoot("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  auto play = [](int side, const char* squares, int flags = 0) { makeMove(side, entryOf(squares, flags)); };
  play(WHITE, "e1f1");
  play(BLACK, "a8b8");
  play(WHITE, "f1e1");
  play(BLACK, "b8a8");
  EXPECT_EQ(castling(WHITE, 4, 6, CASTLE_TEST), 0);
  EXPECT_EQ(castling(WHITE, 4, 2, CASTLE_TEST), 0);
  EXPECT_EQ(castling(BLACK, 60, 62, CASTLE_TEST), 1);
  EXPECT_EQ(castling(BLACK, 60, 58, CASTLE_TEST), 0);

  // A rook captured on its square and replaced by the other rook keeps the mark.
  setupAtRoot("4k3/8/8/8/8/8/5n1R/R3K2R b KQ - 0 1");
  EXPECT_EQ(castling(WHITE, 4, 6, CASTLE_TEST), 1);
  play(BLACK, "f2h1", CAPTURE);
  EXPECT_EQ(movedCount[sq("h1")], 1);
  play(WHITE, "h2h1", CAPTURE);
  play(BLACK, "e8d8");
  EXPECT_EQ(castling(WHITE, 4, 6, CASTLE_TEST), 0);
  EXPECT_EQ(castling(WHITE, 4, 2, CASTLE_TEST), 1);
}

TEST_F(Generation, FullTreeAndPlyBounds) {
  setupAtRoot("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  plyStart[1] = MOVE_TREE_SIZE - 5;
  generateMoves(WHITE, 1);
  EXPECT_EQ(plyStart[2], MOVE_TREE_SIZE);
  generateLegalMoves(WHITE, 1);
  EXPECT_EQ(plyStart[2], MOVE_TREE_SIZE);
  generateCaptures(WHITE, 1);
  EXPECT_EQ(plyStart[2], MOVE_TREE_SIZE - 5);  // no captures here
  plyStart[1] = MOVE_TREE_SIZE;
  generateMoves(WHITE, 1);
  EXPECT_EQ(plyStart[2], MOVE_TREE_SIZE);
  plyStart[1] = 1 << 20;  // nonsense start: clamped, never written through
  generateMoves(WHITE, 1);
  EXPECT_EQ(plyStart[2], MOVE_TREE_SIZE);
  addMove(1, sq("e2"), sq("e4"), 0, BLACK);
  EXPECT_EQ(plyStart[2], MOVE_TREE_SIZE);

  // The last ply whose end can be recorded works; beyond it nothing is generated.
  plyStart[PLY_TABLE_SIZE - 2] = 0;
  generateMoves(WHITE, PLY_TABLE_SIZE - 2);
  EXPECT_EQ(plyStart[PLY_TABLE_SIZE - 1], 20);
  hashMove = code("e2e4");
  for (int ply : {PLY_TABLE_SIZE - 1, PLY_TABLE_SIZE, 1000, -1}) {
    generateMoves(WHITE, ply);
    generateLegalMoves(WHITE, ply);
    generateCaptures(WHITE, ply);
    addMove(ply, 12, 28, 0, BLACK);
  }
  EXPECT_EQ(hashMove, 0);
  addMove(1, -1, 99, 0, BLACK);
  plyStart[1] = 0;
}

TEST_F(Generation, AddMoveAppendsBehindTheEnd) {
  setupAtRoot("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  plyStart[1] = 0;
  plyStart[2] = 0;
  addMove(1, sq("e1"), sq("d1"), 0, BLACK);
  addMove(1, sq("a7"), sq("a8"), 0, BLACK);
  ASSERT_EQ(plyStart[2], 5);
  EXPECT_EQ(moveTree[0].score, expectedScore(moveBias[code("e1d1")]));
  EXPECT_EQ(moveTree[1].flags, PROMOTE | QUEEN);
  EXPECT_EQ(moveTree[4].flags, PROMOTE | BISHOP);
  history[code("e1d1") + 0x4000] = 3;
  addMove(1, sq("e1"), sq("d1"), 0, WHITE);  // the other side White: Black's half
  EXPECT_EQ(moveTree[5].score, expectedScore(moveBias[code("e1d1")] + 3));
}

// ---- The FEN reader ----

TEST_F(Generation, FenSetsTheWholePosition) {
  gameLength = 12;
  lastIrreversible = 7;
  castled[WHITE] = 1;
  repetitionCount[BLACK][3] = 2;
  squareScore[5] = 40;
  int side = -1;
  std::string error;
  ASSERT_TRUE(setupFromFen("r3k2r/8/8/3pP3/8/8/8/R3K2R w Kq d6 0 1", side, error)) << error;
  EXPECT_EQ(side, WHITE);
  EXPECT_EQ(epSquare, sq("d6"));
  EXPECT_EQ(gameLength, 0);
  EXPECT_EQ(lastIrreversible, 1);
  EXPECT_EQ(castled[WHITE], 0);
  EXPECT_EQ(repetitionCount[BLACK][3], 0);
  EXPECT_EQ(squareScore[5], 0);
  EXPECT_EQ(movedCount[sq("e1")], 0);
  EXPECT_EQ(movedCount[sq("h1")], 0);
  EXPECT_NE(movedCount[sq("a1")], 0);
  EXPECT_EQ(movedCount[sq("e8")], 0);
  EXPECT_EQ(movedCount[sq("a8")], 0);
  EXPECT_NE(movedCount[sq("h8")], 0);
  EXPECT_NE(movedCount[sq("e5")], 0);  // not its starting piece
  EXPECT_TRUE(positionIsConsistent());

  // No right at all marks the king as moved; a right without its rook is dropped. The
  // half-move clock is the fifty-move count; the move number goes to whoever asks for it.
  int moveNumber = 0;
  ASSERT_TRUE(setupFromFen("4k3/8/8/8/8/8/8/4K2R b Qk - 3 40", side, error, &moveNumber)) << error;
  EXPECT_EQ(side, BLACK);
  EXPECT_EQ(moveNumber, 40);
  EXPECT_EQ(gameLength - lastIrreversible, 3);
  EXPECT_NE(movedCount[sq("e1")], 0);
  EXPECT_NE(movedCount[sq("e8")], 0);
  EXPECT_EQ(positionToFen(BLACK), "4k3/8/8/8/8/8/8/4K2R b - - 3 1");
  EXPECT_EQ(positionToFen(BLACK, moveNumber), "4k3/8/8/8/8/8/8/4K2R b - - 3 40");

  // Placement and side alone are enough; empty squares may be counted in pieces.
  ASSERT_TRUE(setupFromFen("  8/8/8/8/44/8/8/K6k   w ", side, error)) << error;
  EXPECT_EQ(pieceCount[WHITE], 0);
}

TEST_F(Generation, FenRoundTrip) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b Kq e3 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  for (const char* fen : fens) {
    const int side = setupAtRoot(fen);
    EXPECT_EQ(positionToFen(side), fen);
  }
  // Moves made after the setup show in the counters and the en passant field.
  setupAtRoot(fens[0]);
  makeMove(WHITE, entryOf("e2e4"));
  EXPECT_EQ(positionToFen(BLACK), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
}

// The half-move clock sets the fifty-move count and the move number counts on; an en passant
// square that follows no double step of the side that just moved is read over, not refused.
TEST_F(Generation, FenCountersAndEnPassantSquaresNoPawnCanUse) {
  struct Case {
    const char* fen;
    const char* ep;  // the square kept, or "-"
    int lastIrreversible, moveNumber;
    const char* written;  // positionToFen with the side and the move number
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1", "-", 1, 1,
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 5 9", "-", -5, 9,
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 5 9"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e3", 1, 1,
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq d3 0 1", "-", 1, 1,
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 1 30", "d6", -1, 30, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 1 30"},
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 99 80", "-", -99, 80, "4k3/8/8/8/8/8/8/R3K3 w Q - 99 80"},
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 0", "-", 1, 1, "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1"},
      {"4k3/8/8/8/8/8/8/R3K3 b - - 123456 7", "-", -MAX_HALF_MOVE_CLOCK, 7,
       "4k3/8/8/8/8/8/8/R3K3 b - - 9999 7"},
      {"4k3/8/8/8/8/8/8/R3K3 b - -", "-", 1, 1, "4k3/8/8/8/8/8/8/R3K3 b - - 0 1"},
  };
  for (const Case& c : cases) {
    int side = WHITE, moveNumber = 0;
    std::string error;
    ASSERT_TRUE(setupFromFen(c.fen, side, error, &moveNumber)) << c.fen << ": " << error;
    EXPECT_EQ(epSquare, std::string(c.ep) == "-" ? -1 : sq(c.ep)) << c.fen;
    EXPECT_EQ(lastIrreversible, c.lastIrreversible) << c.fen;
    EXPECT_EQ(moveNumber, c.moveNumber) << c.fen;
    EXPECT_EQ(positionToFen(side, moveNumber), c.written) << c.fen;
    EXPECT_TRUE(positionIsConsistent()) << c.fen;
  }

  // 99 half-moves behind: any move but a pawn move or a capture draws by the fifty-move rule.
  setupAtRoot("4k3/8/8/8/8/8/4P3/R3K3 w Q - 99 80");
  EXPECT_FALSE(fiftyMovesBehind());
  makeMove(WHITE, entryOf("a1a7"));
  EXPECT_TRUE(fiftyMovesBehind());
  EXPECT_EQ(positionToFen(BLACK, 80), "4k3/R7/8/8/8/8/4P3/4K3 b - - 100 80");
  makeMove(BLACK, entryOf("e8d8"));
  EXPECT_EQ(positionToFen(WHITE, 80), "3k4/R7/8/8/8/8/4P3/4K3 w - - 101 81");
  setupAtRoot("4k3/8/8/8/8/8/4P3/R3K3 w Q - 99 80");
  makeMove(WHITE, entryOf("e2e3"));
  EXPECT_FALSE(fiftyMovesBehind());
  EXPECT_EQ(positionToFen(BLACK, 80), "4k3/8/8/8/8/4P3/8/R3K3 b Q - 0 80");

  // Castling is no pawn move and no capture: the count goes on behind it.
  setupAtRoot("4k3/8/8/8/8/8/8/R3K3 w Q - 99 80");
  makeMove(WHITE, entryOf("e1c1", CASTLE));
  EXPECT_TRUE(fiftyMovesBehind());
  EXPECT_EQ(positionToFen(BLACK, 80), "4k3/8/8/8/8/8/8/2KR4 b - - 100 80");
  setupAtRoot("r3k3/8/8/8/8/8/8/R3K3 w Qq - 10 1");
  makeMove(WHITE, entryOf("e1c1", CASTLE));
  makeMove(BLACK, entryOf("e8c8", CASTLE));
  EXPECT_EQ(positionToFen(WHITE), "2kr4/8/8/8/8/8/8/2KR4 w - - 12 2");

  // Black moving first: the number goes up after White's move.
  setupAtRoot("4k3/8/8/8/8/8/4P3/4K3 b - - 7 41");
  makeMove(BLACK, entryOf("e8d7"));
  EXPECT_EQ(positionToFen(WHITE, 41), "8/3k4/8/8/8/8/4P3/4K3 w - - 8 42");
  makeMove(WHITE, entryOf("e1d1"));
  EXPECT_EQ(positionToFen(BLACK, 41), "8/3k4/8/8/8/8/4P3/3K4 b - - 9 42");
}

TEST_F(Generation, FenRefusesBadTextAndChangesNothing) {
  const char* bad[] = {
      "",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",          // no side
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",      // seven ranks
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w - -",  // nine ranks
      "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -",   // nine squares
      "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -",     // seven squares
      "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w - -",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w - -",    // unknown letter
      "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -",    // no black king
      "rnbqkbnr/pppppppp/8/8/8/3K4/PPPPPPPP/RNBQKBNR w - -",  // two white kings
      "Pnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -",    // pawn on rank 8
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNp w - -",    // pawn on rank 1
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx -",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KKkq -",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra",
      "4k3/8/8/8/8/8/8/4K2r b - - 0 1",  // White, not to move, stands in check
  };
  setupAtRoot("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const uint32_t key = hashKey;
  const int moved = movedCount[sq("e5")];
  for (const char* fen : bad) {
    int side = 5;
    std::string error;
    EXPECT_FALSE(setupFromFen(fen, side, error)) << fen;
    EXPECT_FALSE(error.empty()) << fen;
    EXPECT_EQ(hashKey, key) << fen;
    EXPECT_EQ(movedCount[sq("e5")], moved) << fen;
    EXPECT_TRUE(positionIsConsistent()) << fen;
  }
}

// Mangled texts: refused with a reason, or accepted as a sound position that reads
// back the same. Run under the sanitizers this also shows that no read leaves the text.
TEST_F(Generation, FenReaderSurvivesMangledText) {
  const std::string seeds[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
  };
  const std::string alphabet = "pnbrqkPNBRQK12345678/ wb-KQkqabcdefgh0x\t";
  uint32_t random = 99;
  auto draw = [&random](size_t n) {
    random = random * 1664525u + 1013904223u;
    return static_cast<size_t>(random >> 8) % n;
  };
  int accepted = 0;
  for (int round = 0; round < 3000; round++) {
    std::string text = seeds[round % 3];
    const int edits = 1 + static_cast<int>(draw(3));
    for (int e = 0; e < edits && !text.empty(); e++) {
      const size_t at = draw(text.size());
      const char c = alphabet[draw(alphabet.size())];
      switch (draw(3)) {
        case 0: text[at] = c; break;
        case 1: text.insert(text.begin() + static_cast<long>(at), c); break;
        default: text.erase(at, 1); break;
      }
    }
    int side = -1;
    std::string error;
    if (!setupFromFen(text, side, error)) {
      EXPECT_FALSE(error.empty()) << text;
      continue;
    }
    accepted++;
    ASSERT_TRUE(side == WHITE || side == BLACK) << text;
    ASSERT_TRUE(positionIsConsistent()) << text;
    ASSERT_TRUE(hasOneKingEach()) << text;
    ASSERT_EQ(squareAttacked(pieceSquares[side ^ 1][0], side), 0) << text;
    const uint32_t key = hashKey;
    const std::string written = positionToFen(side);
    int again = -1;
    ASSERT_TRUE(setupFromFen(written, again, error)) << text << " -> " << written << ": " << error;
    EXPECT_EQ(again, side);
    EXPECT_EQ(hashKey, key);
    EXPECT_EQ(positionToFen(side), written);
  }
  EXPECT_GT(accepted, 50);
}

}  // namespace
