// The three generators against plain walks of the move tables, move for move: the same
// moves in the same order with the same scores and flags, the same end of the ply when the
// tree fills up, and the same piece lists left behind (testing a capture moves the victim to
// the end of its list). Positions come from random games and from a table of edge cases.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "position/bitboards.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "tests/unit/fixture.h"
#include "tests/unit/randomgames.h"

namespace {

using namespace fixture;

// ---- The plain walks -------------------------------------------------------------------

struct Walk {
  int side;
  int ply;
  uint32_t historyBase;
  std::vector<TreeEntry> moves;

  void add(int from, int to, int flags, uint32_t score) {
    TreeEntry m{};
    m.from = static_cast<int16_t>(from);
    m.to = static_cast<int16_t>(to);
    m.score = static_cast<int16_t>(static_cast<uint16_t>(score));
    m.flags = static_cast<uint16_t>(flags);
    moves.push_back(m);
  }

  // The ordering score of the scored generators, promotions four ways.
  void addScored(int from, int to, int flags) {
    const int code = from << 8 | to;
    uint32_t base = static_cast<uint32_t>(static_cast<int32_t>(moveBias[code])) + history[code + historyBase];
    if (colorAt[to] != NEUTRAL) {
      base += static_cast<uint32_t>(pieceValue[pieceAt[to]] - pieceAt[from]);
      if (to == lastDestination) base += 500;
    }
    if (pieceAt[from] == PAWN && (to >> 3 == 0 || to >> 3 == 7)) {
      add(from, to, flags | PROMOTE | QUEEN, base + 800 - 20000);
      add(from, to, flags | PROMOTE | ROOK, base + 600 - 20000);
      add(from, to, flags | PROMOTE | KNIGHT, base + 550 - 20000);
      add(from, to, flags | PROMOTE | BISHOP, base + 500 - 20000);
      return;
    }
    if (pieceAt[from] == PAWN && (to >> 3 == 1 || to >> 3 == 6)) {
      base += 600;
      flags |= PAWN_ADVANCE;
    }
    add(from, to, flags, base - 20000);
  }
};

// The five remembered moves raise the bias of their codes while the ply is generated.
void adjustBonuses(int ply, int sign) {
  const Move moves[5] = {hashMove, predictedMove != 0 ? predictedMove : mateKiller[ply], killer1[ply],
                         killer2[ply], ply > 2 ? killer1[ply - 2] : 0};
  const int amounts[5] = {5000, 2000, 60, 50, 30};
  for (int k = 0; k < 5; ++k) {
    int16_t& bias = moveBias[moves[k] & 0x3fff];
    bias = static_cast<int16_t>(static_cast<uint16_t>(bias) + static_cast<uint16_t>(sign * amounts[k]));
  }
}

// Whether making the move leaves the mover's king unattacked; the position is as before.
bool kingSafeAfter(int side, int from, int to, int flags) {
  const Square destination = lastDestination;
  const int32_t delta = positionalDelta;
  TreeEntry entry{};
  entry.from = static_cast<int16_t>(from);
  entry.to = static_cast<int16_t>(to);
  entry.flags = static_cast<uint16_t>(flags);
  const UndoInfo undo = makeMove(side, entry);
  const bool safe = !attackedFrom(pieceSquares[side][0], side ^ 1);
  unmakeMove(side, entry, undo);
  lastDestination = destination;
  positionalDelta = delta;
  return safe;
}

// generateMoves (legal false) and generateLegalMoves (legal true) as the move tables walk
// the board: the pieces from the last slot, each ray up to its first piece, then castling
// and en passant. A legal move is one whose making leaves the king unattacked.
std::vector<TreeEntry> walkedMoves(int side, int ply, bool legal) {
  Walk walk{side, ply, side == BLACK ? 0x4000u : 0u, {}};
  const int other = side ^ 1;
  adjustBonuses(ply, 1);
  auto consider = [&](int from, int to, int flags) {
    if (!legal || kingSafeAfter(side, from, to, flags)) walk.addScored(from, to, flags);
  };
  for (int slot = pieceCount[side]; slot >= 0; --slot) {
    const int f = pieceSquares[side][slot];
    const int p = pieceAt[f];
    if (p == PAWN) {
      const int t = moveType[side][PAWN];
      const int q = rayStep[t][f][f];
      if (colorAt[q] == NEUTRAL) {
        consider(f, q, 0);
        const int q2 = rayStep[t][f][q];
        if (colorAt[q2] == NEUTRAL) consider(f, q2, 0);
      }
      const int c1 = rayJump[t][f][f];
      if (colorAt[c1] == other) consider(f, c1, CAPTURE);
      const int c2 = rayJump[t][f][c1];
      if (colorAt[c2] == other) consider(f, c2, CAPTURE);
      continue;
    }
    for (int q = rayStep[p][f][f]; q != f;) {
      if (colorAt[q] == NEUTRAL) {
        consider(f, q, 0);
        q = rayStep[p][f][q];
      } else {
        if (colorAt[q] == other) consider(f, q, CAPTURE);
        q = rayJump[p][f][q];
      }
    }
  }
  const int k = pieceSquares[side][0];
  if (castled[side] == 0) {
    if (castling(side, k, k + 2, CASTLE_TEST)) walk.addScored(k, k + 2, CASTLE);
    if (castling(side, k, k - 2, CASTLE_TEST)) walk.addScored(k, k - 2, CASTLE);
  }
  const int ep = epSquare;
  const bool sixth = side == WHITE ? ep >= 40 && ep <= 47 : ep >= 16 && ep <= 23;
  const int victim = side == WHITE ? ep - 8 : ep + 8;
  if (ep > 0 && sixth && colorAt[ep] == NEUTRAL && pieceAt[victim] == PAWN && colorAt[victim] == other) {
    for (int a : {victim - 1, victim + 1}) {
      if ((a >> 3) != (victim >> 3) || colorAt[a] != side || pieceAt[a] != PAWN) continue;
      consider(a, ep, CAPTURE | EN_PASSANT);
    }
  }
  adjustBonuses(ply, -1);
  return walk.moves;
}

// generateCaptures as the tables walk the board: the pieces from the first slot, the first
// piece of each ray if an enemy one, a pawn on its seventh rank promoting four ways.
std::vector<TreeEntry> walkedCaptures(int side) {
  Walk walk{side, 0, 0, {}};
  const int other = side ^ 1;
  auto victimScore = [](int from, int to) {
    return static_cast<uint32_t>(pieceValue[pieceAt[to]] + squareScore[to] - pieceAt[from]);
  };
  for (int slot = 0; slot <= pieceCount[side]; ++slot) {
    const int f = pieceSquares[side][slot];
    const int p = pieceAt[f];
    if (isSlider[p]) {
      for (int q = rayStep[p][f][f]; q != f;) {
        if (colorAt[q] == NEUTRAL) {
          q = rayStep[p][f][q];
          continue;
        }
        if (colorAt[q] == other) walk.add(f, q, CAPTURE, victimScore(f, q));
        q = rayJump[p][f][q];
      }
      continue;
    }
    const int t = moveType[side][p];
    if (p == PAWN && (f >> 3) == seventhRank[side]) {
      auto promotions = [&](int to, int flags) {
        walk.add(f, to, flags | PROMOTE | QUEEN, 1100);
        walk.add(f, to, flags | PROMOTE | ROOK, 550);
        walk.add(f, to, flags | PROMOTE | KNIGHT, 350);
        walk.add(f, to, flags | PROMOTE | BISHOP, 355);
      };
      const int c1 = rayJump[t][f][f];
      if (colorAt[c1] == other) promotions(c1, CAPTURE);
      const int c2 = rayJump[t][f][c1];
      if (colorAt[c2] == other) promotions(c2, CAPTURE);
      const int q = rayStep[t][f][f];
      if (colorAt[q] == NEUTRAL) promotions(q, 0);
      continue;
    }
    for (int q = rayJump[t][f][f]; q != f; q = rayJump[t][f][q])
      if (colorAt[q] == other) walk.add(f, q, CAPTURE, victimScore(f, q));
  }
  return walk.moves;
}

// ---- The comparison --------------------------------------------------------------------

struct Lists {
  int32_t squares[2][64];
  int32_t slot[64];
  void take() {
    std::memcpy(squares, pieceSquares, sizeof squares);
    std::memcpy(slot, pieceSlot, sizeof slot);
  }
  void put() const {
    std::memcpy(pieceSquares, squares, sizeof squares);
    std::memcpy(pieceSlot, slot, sizeof slot);
  }
  bool operator==(const Lists& o) const {
    for (int s = WHITE; s <= BLACK; ++s)
      for (int i = 0; i <= pieceCount[s]; ++i) {
        if (squares[s][i] != o.squares[s][i]) return false;
        if (slot[squares[s][i]] != o.slot[o.squares[s][i]]) return false;
      }
    return true;
  }
};

enum class Generator { Moves, Legal, Captures };

std::string describe(const TreeEntry& m) {
  return std::to_string(m.from) + "-" + std::to_string(m.to) + " flags " + std::to_string(m.flags) +
         " score " + std::to_string(m.score) + " reply " + std::to_string(m.reply);
}

// Generates the ply both ways from the start given and compares everything a caller sees.
void compareGenerators(Generator which, int side, int ply, int start, const std::string& where) {
  const Move remembered = hashMove;
  Lists before;
  before.take();
  std::vector<TreeEntry> expected = which == Generator::Captures ? walkedCaptures(side)
                                                                 : walkedMoves(side, ply, which == Generator::Legal);
  Lists walkedLists;
  walkedLists.take();
  before.put();
  int16_t biasBefore[16384];
  std::memcpy(biasBefore, moveBias, sizeof biasBefore);

  const int room = MOVE_TREE_SIZE - start;
  if (static_cast<int>(expected.size()) > room) expected.resize(room);
  // Entries behind the start hold stale values that the generator overwrites.
  for (int i = start; i < MOVE_TREE_SIZE; ++i) {
    moveTree[i].reply = 77;
    moveTree[i].replyCount = 5;
  }
  plyStart[ply] = start;
  const int32_t generatedBefore = generatedMoves;
  hashMove = remembered;
  switch (which) {
    case Generator::Moves: generateMoves(side, ply); break;
    case Generator::Legal: generateLegalMoves(side, ply); break;
    case Generator::Captures: generateCaptures(side, ply); break;
  }
  const int count = plyStart[ply + 1] - start;
  ASSERT_EQ(count, static_cast<int>(expected.size())) << where;
  ASSERT_EQ(generatedMoves - generatedBefore, count) << where;
  EXPECT_EQ(hashMove, 0) << where;
  for (int i = 0; i < count; ++i) {
    const TreeEntry& m = moveTree[start + i];
    const TreeEntry& e = expected[i];
    ASSERT_TRUE(m.from == e.from && m.to == e.to && m.flags == e.flags && m.score == e.score && m.reply == 0 &&
                m.replyCount == 5)
        << where << " move " << i << ": " << describe(m) << " expected " << describe(e);
  }
  ASSERT_EQ(0, std::memcmp(biasBefore, moveBias, sizeof biasBefore)) << where;
  Lists after;
  after.take();
  ASSERT_TRUE(after == walkedLists) << where << ": piece lists";
}

class GenerationWalks : public TablesTest {
 protected:
  void SetUp() override {
    std::memset(history, 0, sizeof history);
    std::memset(killer1, 0, sizeof killer1);
    std::memset(killer2, 0, sizeof killer2);
    std::memset(mateKiller, 0, sizeof mateKiller);
    hashMove = predictedMove = 0;
  }
  void TearDown() override { SetUp(); }

  // Ordering memory as a search leaves it: history words of any size, remembered moves
  // among the moves of the position or anywhere, with stray high bits now and then.
  void scatterMemory(std::mt19937& random, int ply) {
    for (int k = 0; k < 300; ++k) history[random() % 32768] = static_cast<uint32_t>(random()) >> (random() % 32);
    auto anyMove = [&]() -> Move {
      const int kind = static_cast<int>(random() % 4);
      if (kind == 0) return 0;
      if (kind == 1) return static_cast<Move>(random() & 0xffff);
      const int from = pieceSquares[random() % 2][0];
      return makeMoveCode(from, static_cast<int>(random() % 64));
    };
    hashMove = anyMove();
    predictedMove = random() % 2 ? anyMove() : 0;
    mateKiller[ply] = anyMove();
    killer1[ply] = anyMove();
    killer2[ply] = anyMove();
    if (ply > 2) killer1[ply - 2] = anyMove();
    for (int s = 0; s < 64; ++s) squareScore[s] = static_cast<int16_t>(static_cast<int>(random() % 400) - 200);
    lastDestination = random() % 3 ? lastDestination : static_cast<int>(random() % 64);
  }

  // All three generators at the node, with a start that now and then leaves the tree
  // nearly full.
  void checkNode(std::mt19937& random, int side, const std::string& where) {
    const int ply = 1 + static_cast<int>(random() % (PLY_TABLE_SIZE - 2));
    for (Generator which : {Generator::Moves, Generator::Legal, Generator::Captures}) {
      scatterMemory(random, ply);
      const int start = random() % 4 == 0 ? MOVE_TREE_SIZE - static_cast<int>(random() % 40)
                                          : static_cast<int>(random() % 600);
      compareGenerators(which, side, ply, start, where + " generator " + std::to_string(static_cast<int>(which)));
      if (HasFatalFailure()) return;
    }
  }
};

// Random games from positions rich in captures, promotions, castling and en passant.
TEST_F(GenerationWalks, AgreeOverRandomGames) {
  const char* starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1",
      "Q6Q/8/8/8/8/8/8/Q3K1k1 w - - 0 1",
  };
  std::mt19937 random(23);
  int nodes = 0;
  for (const char* fen : starts) {
    for (int game = 0; game < 8; ++game) {
      int side = setupFen(fen);
      nodes += playRandomGame(side, random, 100, [&](int toMove, int move) {
        checkNode(random, toMove, std::string(fen) + " move " + std::to_string(move));
        return !HasFatalFailure();
      });
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(nodes, 2000);
}

// Pieces on the edges and corners, pins and checks of every kind, double checks, en
// passant that uncovers the king, promotions with and without captures, castling through
// attacked squares, a side with its full army of queens.
TEST_F(GenerationWalks, AgreeOnEdgeCases) {
  const char* fens[] = {
      "R6R/8/8/8/8/8/8/R3K2k b - - 0 1",
      "k7/8/8/8/8/8/8/7K w - - 0 1",
      "7k/8/8/8/8/8/8/K7 b - - 0 1",
      "n1n3nk/1P1P1P2/8/8/8/8/p1p1p2p/N1N1K1N1 w - - 0 1",
      "n1n3nk/1P1P1P2/8/8/8/8/p1p1p2p/N1N1K1N1 b - - 0 1",
      "8/8/8/KPp4r/8/8/8/7k w - c6 0 2",
      "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1",
      "4k3/8/8/2pP4/8/8/8/4K3 w - c6 0 1",
      "4k3/8/8/8/Pp6/8/8/4K3 b - a3 0 1",
      "4k3/8/8/8/6pP/8/8/4K3 b - h3 0 1",
      "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
      "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
      "r3k2r/8/8/8/8/5b2/8/R3K2R w KQkq - 0 1",
      "r3k2r/8/8/8/8/8/8/R3K1qR w KQkq - 0 1",
      "4k3/8/8/8/1b6/8/3N4/4K3 w - - 0 1",
      "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1",
      "4k3/8/8/8/8/5n2/8/r3K3 w - - 0 1",
      "4k3/8/8/b7/8/8/3P4/4K2r w - - 0 1",
      "3qk3/8/8/8/8/8/3PP3/r2QKB2 w - - 0 1",
      "QQQQkQQQ/QQQQQQQQ/8/8/8/8/8/4K3 b - - 0 1",
      "1q4k1/8/8/8/8/8/1Q5B/K7 w - - 0 1",
      "6k1/6P1/5P2/4P3/3P4/2P5/1P6/K7 w - - 0 1",
      "b6k/1P6/8/8/8/8/8/K6r w - - 0 1",
  };
  std::mt19937 random(5);
  for (const char* fen : fens) {
    const int side = setupFen(fen);
    if (HasFailure()) return;
    for (int round = 0; round < 12; ++round) {
      checkNode(random, side, fen);
      if (HasFatalFailure()) return;
      checkNode(random, side ^ 1, std::string(fen) + " other side");
      if (HasFatalFailure()) return;
    }
  }
}

// A start beyond the tree, or at its end, generates nothing and writes nothing.
TEST_F(GenerationWalks, NoRoomMeansNoMoves) {
  const int side = setupFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  for (Generator which : {Generator::Moves, Generator::Legal, Generator::Captures}) {
    compareGenerators(which, side, 3, MOVE_TREE_SIZE, "full tree");
    compareGenerators(which, side, 3, MOVE_TREE_SIZE - 1, "one entry left");
  }
}

}  // namespace
