// Perft counts of well-known positions (castling, pins, promotions, en passant and
// castling edge cases), the agreement of the legal generator with the pseudo-legal
// one, and the perft tool's command line.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "position/board.h"
#include "position/fen.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "position/legality.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/perft.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

struct PerftCase {
  const char* fen;
  int depth;
  uint64_t nodes;
};

// Small enough for the checked Debug build (every make and unmake verifies the position).
const PerftCase shallowCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3, 97862},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4, 43238},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 3, 9467},  // the same, mirrored
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 4, 10138},             // en passant that exposes the king
    {"8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1", 4, 10276},            // en passant out of a pin
    {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 4, 13931},           // en passant gives check
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", 4, 6399},                 // short castling gives check
    {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", 4, 7418},                 // long castling gives check
    {"r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 3, 27826},     // rights lost by captures
    {"r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 3, 50509},      // castling prevented
    {"2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 4, 19174},             // promotion out of check
    {"8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", 3, 5160},            // discovered check
    {"4k3/1P6/8/8/8/8/K7/8 w - - 0 1", 5, 38983},                // promotion gives check
    {"8/P1k5/K7/8/8/8/8/8 w - - 0 1", 5, 18135},                 // under-promotion gives check
    {"K1k5/8/P7/8/8/8/8/8 w - - 0 1", 6, 2217},                  // self stalemate
    {"8/k1P5/8/1K6/8/8/8/8 w - - 0 1", 5, 10857},                // stalemate and mate
    {"8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", 3, 6559},
};

// The published deeper counts, for the fast build.
const PerftCase deepCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4865609},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 4, 4085603},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 5, 674624},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487},
    {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 6, 1134888},
    {"8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1", 6, 1015133},
    {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 6, 1440467},
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", 6, 661072},
    {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", 6, 803711},
    {"r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 4, 1274206},
    {"r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 4, 1720476},
    {"2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 6, 3821001},
    {"8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", 5, 1004658},
    {"4k3/1P6/8/8/8/8/K7/8 w - - 0 1", 6, 217342},
    {"8/P1k5/K7/8/8/8/8/8 w - - 0 1", 6, 92683},
    {"8/k1P5/8/1K6/8/8/8/8 w - - 0 1", 7, 567584},
    {"8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", 4, 23527},
};

using Perft = TablesTest;

void runCases(const PerftCase* cases, size_t count) {
  for (size_t i = 0; i < count; i++) {
    const PerftCase& c = cases[i];
    const int side = setupAtRoot(c.fen);
    const uint32_t key = hashKey;
    bool treeFull = false;
    EXPECT_EQ(perft(side, 1, c.depth, treeFull), c.nodes) << c.fen << " depth " << c.depth;
    EXPECT_FALSE(treeFull) << c.fen;
    EXPECT_EQ(hashKey, key);
    EXPECT_EQ(gameLength, 0);
  }
}

TEST_F(Perft, WellKnownPositions) { runCases(shallowCases, std::size(shallowCases)); }

TEST_F(Perft, WellKnownPositionsDeeper) {
#ifdef NDEBUG
  runCases(deepCases, std::size(deepCases));
#else
  GTEST_SKIP() << "the deeper counts run in the fast build only";
#endif
}

using MoveKey = std::tuple<int, int, int, int>;  // from, to, flags, score

std::vector<MoveKey> keysOf(int begin, int end) {
  std::vector<MoveKey> keys;
  for (int i = begin; i < end; i++)
    keys.emplace_back(moveTree[i].from, moveTree[i].to, moveTree[i].flags, moveTree[i].score);
  return keys;
}

// At every node: the legal list is the pseudo-legal list with the moves that leave
// the king attacked struck out, in the same order with the same scores (the order
// may differ only where an en passant test rebuilt the piece lists).
void compareGenerators(int side, int ply, int depth, int& nodes) {
  nodes++;
  const Square destination = lastDestination;
  generateMoves(side, ply);
  const int begin = plyStart[ply];
  const int end = plyStart[ply + 1];
  const std::vector<TreeEntry> pseudo(moveTree + begin, moveTree + end);
  std::vector<MoveKey> filtered;
  bool enPassant = false;
  for (const TreeEntry& m : pseudo) {
    enPassant = enPassant || (m.flags & EN_PASSANT);
    const UndoInfo undo = makeMove(side, m);
    const bool legal = !squareAttacked(pieceSquares[side][0], side ^ 1);
    unmakeMove(side, m, undo);
    if (legal) filtered.emplace_back(m.from, m.to, m.flags, m.score);
  }
  lastDestination = destination;
  generateLegalMoves(side, ply);
  std::vector<MoveKey> legal = keysOf(begin, plyStart[ply + 1]);
  if (enPassant) {
    std::sort(filtered.begin(), filtered.end());
    std::sort(legal.begin(), legal.end());
  }
  ASSERT_EQ(legal, filtered) << positionToFen(side);
  if (depth == 0) return;
  const std::vector<TreeEntry> moves(moveTree + begin, moveTree + plyStart[ply + 1]);
  for (const TreeEntry& m : moves) {
    const UndoInfo undo = makeMove(side, m);
    compareGenerators(side ^ 1, ply + 1, depth - 1, nodes);
    unmakeMove(side, m, undo);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST_F(Perft, LegalGeneratorIsTheFilteredPseudoLegalOne) {
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1",
  };
  for (const char* fen : fens) {
    const int side = setupAtRoot(fen);
    std::memset(history, 0, sizeof history);
    history[makeMoveCode(12, 28)] = 3;
    int nodes = 0;
    compareGenerators(side, 1, 2, nodes);
    if (HasFatalFailure()) return;
    EXPECT_GT(nodes, 100) << fen;
  }
  std::memset(history, 0, sizeof history);
}

// Everything a generation call may change, compared entry by entry.
struct GeneratedState {
  std::vector<MoveKey> moves;
  std::vector<int32_t> lists[2];
  std::vector<int32_t> slots;
  bool operator==(const GeneratedState&) const = default;
};

GeneratedState stateAfter(int ply) {
  GeneratedState state;
  state.moves = keysOf(plyStart[ply], plyStart[ply + 1]);
  for (int c = 0; c < 2; c++) state.lists[c].assign(pieceSquares[c], pieceSquares[c] + pieceCount[c] + 1);
  for (int s = 0; s < 64; s++)
    if (colorAt[s] != NEUTRAL) state.slots.push_back(pieceSlot[s]);
  return state;
}

// The piece lists and slots, which the literal legality test may reorder.
struct ListCopy {
  int32_t squares[2][64];
  int32_t count[2];
  int32_t slot[64];
  void take() {
    std::memcpy(squares, pieceSquares, sizeof squares);
    std::memcpy(count, pieceCount, sizeof count);
    std::memcpy(slot, pieceSlot, sizeof slot);
  }
  void put() const {
    std::memcpy(pieceSquares, squares, sizeof squares);
    std::memcpy(pieceCount, count, sizeof count);
    std::memcpy(pieceSlot, slot, sizeof slot);
  }
};

// The legality test as written out: make the move, look at the own king, take it back.
// En passant empties the taken pawn's square first and puts the pawn back after.
bool literallyLegal(int side, const TreeEntry& m) {
  TreeEntry tested = m;
  tested.flags = static_cast<uint16_t>(m.flags & (CAPTURE | EN_PASSANT | CASTLE));
  const int victim = m.to > m.from ? m.to - 8 : m.to + 8;
  if (m.flags & EN_PASSANT) {
    pieceAt[victim] = NO_PIECE;
    colorAt[victim] = NEUTRAL;
  }
  const UndoInfo undo = makeMove(side, tested);
  const bool legal = !squareAttacked(pieceSquares[side][0], side ^ 1);
  unmakeMove(side, tested, undo);
  if (m.flags & EN_PASSANT) {
    pieceAt[victim] = PAWN;
    colorAt[victim] = side ^ 1;
  }
  return legal;
}

// The legal moves by the literal procedure: the pseudo-legal walk with each move made,
// tested and taken back (castling needs no test; the four promotions share one test).
GeneratedState literalLegalMoves(int side, int ply) {
  const Square destination = lastDestination;
  generateMoves(side, ply);
  const std::vector<TreeEntry> pseudo(moveTree + plyStart[ply], moveTree + plyStart[ply + 1]);
  std::vector<TreeEntry> kept;
  bool legal = false;
  for (size_t i = 0; i < pseudo.size(); i++) {
    const TreeEntry& m = pseudo[i];
    const bool samePromotion = i > 0 && (m.flags & PROMOTE) && pseudo[i - 1].from == m.from && pseudo[i - 1].to == m.to;
    if (!samePromotion) legal = (m.flags & CASTLE) || literallyLegal(side, m);
    if (legal) kept.push_back(m);
  }
  lastDestination = destination;
  std::copy(kept.begin(), kept.end(), moveTree + plyStart[ply]);
  plyStart[ply + 1] = plyStart[ply] + static_cast<int>(kept.size());
  return stateAfter(ply);
}

// Random games from positions rich in captures, promotions, castling and en passant: at
// every node the shortcut generator leaves the moves, scores and both piece lists that
// making, testing and taking back every move leaves; then a random legal move is played.
TEST_F(Perft, LegalShortcutLeavesTheListsOfMakeAndTakeBack) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  uint32_t seed = 12345;
  auto nextRandomIndex = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  int nodes = 0;
  int reordered = 0;
  for (int game = 0; game < 60; game++) {
    int side = setupAtRoot(fens[game % std::size(fens)]);
    std::memset(history, 0, sizeof history);
    for (int move = 0; move < 120; move++) {
      ListCopy before;
      before.take();
      const GeneratedState literal = literalLegalMoves(side, 1);
      ListCopy afterLiteral;
      afterLiteral.take();
      before.put();
      generateLegalMoves(side, 1);
      const GeneratedState shortcut = stateAfter(1);
      ASSERT_EQ(shortcut, literal) << positionToFen(side) << " game " << game << " move " << move;
      ASSERT_TRUE(positionIsConsistent());
      if (std::memcmp(afterLiteral.squares, before.squares, sizeof before.squares) != 0) reordered++;
      nodes++;
      if (shortcut.moves.empty()) break;
      const TreeEntry chosen = moveTree[nextRandomIndex(plyStart[2])];
      makeMove(side, chosen);
      if (gameLength >= GAME_RECORD_SIZE - 2) break;
      side ^= 1;
    }
  }
  EXPECT_GT(nodes, 3000);
  EXPECT_GT(reordered, nodes / 4);  // the lists really were reordered at many nodes
}

// Every node of a small tree below positions built around the king: double checks (by a
// knight and a slider, by two sliders), a check with pinned pieces that could block it, a
// king in check stepping back along the checking line, pins on every kind of line, and
// captures of the checking piece by a pinned one. At every node the shortcut leaves what
// making, testing and taking back each move leaves.
void compareLegalBelow(int side, int ply, int depth, int& nodes) {
  ListCopy before;
  before.take();
  const GeneratedState literal = literalLegalMoves(side, ply);
  before.put();
  generateLegalMoves(side, ply);
  ASSERT_EQ(stateAfter(ply), literal) << positionToFen(side) << " ply " << ply;
  nodes++;
  if (depth <= 1) return;
  for (int i = plyStart[ply]; i < plyStart[ply + 1]; i++) {
    const TreeEntry move = moveTree[i];
    const UndoInfo undo = makeMove(side, move);
    compareLegalBelow(side ^ 1, ply + 1, depth - 1, nodes);
    unmakeMove(side, move, undo);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST_F(Perft, LegalShortcutAroundChecksAndPins) {
  const char* fens[] = {
      "4k3/8/8/8/8/5n2/8/R3K2r w Q - 0 1",  // knight and rook: only the king may move
      "4k3/8/8/1b6/8/8/4r3/R1N1K1NR w K - 0 1",  // bishop and rook, pieces that could block
      "4k3/4r3/8/8/8/8/3PBP2/2BQK3 w - - 0 1",  // a rook check: only the king may move
      "4k3/8/4r3/8/b7/2N5/3B4/4K2R w K - 0 1",  // the knight and the bishop are pinned
      "4k3/4q3/8/8/8/8/4R3/4K3 w - - 0 1",  // the pinned rook may take the pinner
      "8/8/8/k2Pp2Q/8/8/8/4K3 w - e6 0 1",  // en passant along the king's rank
      "3qk3/8/8/8/1b5b/8/3PPP2/3QKB2 w - - 0 1",  // diagonal pins, a check in one move
      "8/3k4/8/1q2P2K/8/8/8/8 w - - 0 1",  // the king steps along the queen's line
  };
  for (const char* fen : fens) {
    const int side = setupAtRoot(fen);
    std::memset(history, 0, sizeof history);
    int nodes = 0;
    compareLegalBelow(side, 1, 3, nodes);
    if (HasFatalFailure()) return;
    EXPECT_GT(nodes, 20) << fen;
  }
}

// Positions no game reaches: the side not to move can take the enemy king. That capture
// goes through the real move maker, after which the generator tests the moves of the
// pieces still to come one by one, and a piece on a line with its own king must be tested.
// Here the rook takes the king before the pinned knight's turn comes, with the pin on
// each kind of line; the knight has no legal move.
TEST_F(Perft, MoveByMoveTestsHoldEveryPinAfterTheKingIsTaken) {
  const struct {
    const char* fen;
    int moves;  // of White
  } cases[] = {
      {"7k/8/8/b7/8/8/3N3R/4K3 b - - 0 1", 14},  // a5-e1, the falling diagonal
      {"7k/8/8/6b1/8/8/3N3R/2K5 b - - 0 1", 14},  // g5-c1, the rising diagonal
      {"4r2k/8/8/8/8/8/4N2R/4K3 b - - 0 1", 13},  // e8-e1, the file
      {"7k/8/8/8/8/8/8/r2NK2R b - - 0 1", 13},  // a1-e1, the rank
  };
  for (const auto& c : cases) {
    setupAtRoot(c.fen);
    std::memset(history, 0, sizeof history);
    int nodes = 0;
    compareLegalBelow(WHITE, 1, 1, nodes);
    if (HasFatalFailure()) return;
    EXPECT_EQ(plyStart[2] - plyStart[1], c.moves) << c.fen;
    for (int i = plyStart[1]; i < plyStart[2]; i++)
      EXPECT_NE(pieceAt[moveTree[i].from], KNIGHT) << c.fen << " knight to " << moveTree[i].to;
  }
}

// ---- The tool ----

struct ToolRun {
  int status;
  std::string output;
};

ToolRun runPerftTool(const std::string& arguments) {
  const std::string command = "./velmarch-perft " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ToolRun run{-1, ""};
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class PerftTool : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access("./velmarch-perft", X_OK) != 0) GTEST_SKIP() << "velmarch-perft is not in the working directory";
  }
};

TEST_F(PerftTool, CountsAndPrintsSpeedThenNodes) {
  const ToolRun run = runPerftTool("startpos 3");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto lines = splitLines(run.output);
  ASSERT_EQ(lines.size(), 2u) << run.output;
  EXPECT_NE(lines[0].find("per second"), std::string::npos);
  EXPECT_EQ(lines[1], "nodes 8902");

  // The FEN as separate words works as well as one quoted argument.
  const ToolRun split = runPerftTool("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 3");
  ASSERT_EQ(split.status, 0) << split.output;
  EXPECT_EQ(splitLines(split.output).back(), "nodes 2812");
}

TEST_F(PerftTool, DivideListsEveryRootMove) {
  const ToolRun run = runPerftTool("--divide '4k3/1P6/8/8/8/8/8/4K3 w - - 0 1' 2");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto lines = splitLines(run.output);
  ASSERT_GE(lines.size(), 3u);
  const std::vector<std::string> roots(lines.begin(), lines.end() - 2);
  uint64_t sum = 0;
  for (const std::string& line : roots) sum += std::stoull(line.substr(line.find(' ') + 1));
  EXPECT_EQ(lines.back(), "nodes " + std::to_string(sum));
  for (const char* expected : {"b7b8q ", "b7b8r ", "b7b8n ", "b7b8b ", "e1d1 "}) {
    bool found = false;
    for (const std::string& line : roots) found = found || line.rfind(expected, 0) == 0;
    EXPECT_TRUE(found) << expected << " in\n" << run.output;
  }
}

TEST_F(PerftTool, BadInputExitsWithStatusTwo) {
  const char* bad[] = {
      "",
      "startpos",
      "startpos 0",
      "startpos -2",
      "startpos 3x",
      "startpos 99",
      "'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR' 2",
      "'8/8/8/8/8/8/8/8 w - -' 2",
      "--divide nonsense 2",
  };
  for (const char* arguments : bad) {
    const ToolRun run = runPerftTool(arguments);
    EXPECT_EQ(run.status, 2) << arguments << "\n" << run.output;
    EXPECT_EQ(run.output.find("nodes"), std::string::npos) << arguments;
    EXPECT_FALSE(run.output.empty()) << arguments;
  }
}

}  // namespace
