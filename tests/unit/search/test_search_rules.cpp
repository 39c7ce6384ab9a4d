// The selective rules of the search, one node at a time: a node is searched directly at a
// chosen ply with the per-ply records of its path set by hand, and what the rules decided is
// read back from what the node left (the depth of the table entry it stored, the moves it
// took up, the history word of its best move), each rule at the boundary of its conditions.
// Beside them the root window: a score equal to a bound is no failure, and the window
// follows each iteration's score.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "eval/evaluate.h"
#include "eval/examine.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/movegen.h"
#include "search/search.h"
#include "search/selection.h"
#include "search/ttable.h"
#include "base/input.h"
#include "base/settings.h"
#include "tests/unit/fixture.h"
#include "tools/bench.h"

namespace {

using namespace fixture;

// What a node left behind.
struct NodeResult {
  int value;
  uint32_t moves;  // moves taken up in the node and below it
  int storedDepth;  // depth of the table entry the node stored for its position, -1 for none
  Move best;
};

// The path to the node: the records its ancestors left at each ply.
struct Path {
  int ply = 5;
  int depth = 0;
  int alpha = -9999, beta = 9999;
  int iteration = 4;  // iterationDepth
  int limit = 13;  // plyLimit
  int rootStage = 0;
  bool threat = true;
  int checks[6] = {};  // check marks of plies ply-1 .. ply-5 (index 1, 3, 5 are read)
  int queenChecks[6] = {};
  int push = 0;  // seventhRankPush of ply-1
  int recapture[2] = {};  // recaptureSquare of ply-1 and ply-2
  bool aroundStaticScore = false;  // alpha and beta count from the node's static score
};

class SearchRules : public TablesTest {
 protected:
  void SetUp() override {
    feedNothing();
    settings.threat = 1;
  }
  void TearDown() override { iterationDepth = 0; }

  static int storedDepth(int side) {
    const TableSlot* slot = transpositionTable[side] + hashKey % ttableSize;
    for (int k = 0; k < ttableProbeLimit; ++k)
      if (slot[k].read().check == hashCheck) return slot[k].read().depth;
    return -1;
  }

  // Searches the FEN's position as the node at path.ply.
  // presetHistory: a word of the history table and its value before the search.
  // planted: an entry put into the table for the position before the search (check 0: none).
  static NodeResult searchNode(const char* fen, const Path& path,
                               std::pair<uint32_t, uint32_t> presetHistory = {0, 0},
                               TableEntry planted = {}) {
    const int side = setupFen(fen);
    prepareBenchSearch(path.depth + 1, side);
    if (planted.check != 0) {
      planted.check = hashCheck;
      transpositionTable[side][hashKey % ttableSize].write(planted);
    }
    surveyPosition();  // the stage and piece material the rules read, as at a root
    settings.threat = path.threat ? 1 : 0;
    std::memset(history, 0, sizeof history);
    history[presetHistory.first] = presetHistory.second;
    for (int p = 0; p < PLY_TABLE_SIZE; ++p) {
      checkMark[p] = queenCheckSquare[p] = recaptureSquare[p] = seventhRankPush[p] = 0;
      killer1[p] = killer2[p] = mateKiller[p] = 0;
      expectedScore[p] = 0;
    }
    for (int back = 1; back <= 5 && back <= path.ply; ++back) {
      checkMark[path.ply - back] = path.checks[back];
      queenCheckSquare[path.ply - back] = path.queenChecks[back];
    }
    seventhRankPush[path.ply - 1] = path.push;
    recaptureSquare[path.ply - 1] = path.recapture[0];
    recaptureSquare[path.ply - 2] = path.recapture[1];
    iterationDepth = path.iteration;
    plyLimit = path.limit;
    rootStage = path.rootStage;
    onPrincipalPath = 0;
    inNullSearch = 0;
    moveTree[0] = TreeEntry{};  // the root's best score: no mate cuts the line short
    plyStart[path.ply] = 100;
    lastDestination = pieceSquares[side ^ 1][0];
    predictedMove = 0;
    nodeCount = 0;
    nextTimeCheck = UINT32_MAX;  // no clock checks
    positionalScore[path.ply - 1] = 0;
    positionalDelta = 0;
    int alpha = path.alpha, beta = path.beta;
    if (path.aroundStaticScore) {
      int drawn = 0, inCheck = 0;
      const int score = evaluate(side, path.ply, path.depth, 0, -9999, 9999, drawn, inCheck);
      alpha += score;
      beta += score;
    }
    Move line[LINE_SIZE] = {};
    int repetitions = 0;
    NodeResult result{};
    result.value = search(side, path.ply, path.depth, 0, alpha, beta, line, repetitions, 0);
    result.moves = nodeCount;
    result.storedDepth = storedDepth(side);
    result.best = line[path.ply];
    EXPECT_EQ(plyLimit, path.limit);  // a raised limit comes down again
    return result;
  }
};

// No capture on the board, nobody in check, rooks on both sides: a node at the horizon
// takes up no move unless a rule extends it.
constexpr const char* QUIET = "r3k3/pppp4/8/8/8/8/PPPP4/R3K3 w - - 0 1";

// A table entry whose move is no move of the position (another position's entry under the
// same check word, or one torn by two threads) still gives its score, but its move does not
// enter the line; a move that fits the position does.
TEST_F(SearchRules, ATableEntryGivesItsMoveToTheLineOnlyWhenItFitsThePosition) {
  struct Case {
    const char* what;
    Move stored;
    Move inLine;
  };
  const Case cases[] = {
      {"the rook a1 to b1", makeMoveCode(0, 1), makeMoveCode(0, 1)},
      {"from an empty square", makeMoveCode(20, 28), 0},
      {"a black piece's move", makeMoveCode(56, 48), 0},
      {"the rook through its own pawn", makeMoveCode(0, 16), 0},
      {"bits beyond the squares", Move{0xC0C1}, 0},
  };
  Path path;
  path.ply = 2;
  path.depth = 3;
  for (const Case& c : cases) {
    const TableEntry planted{1, TABLE_EXACT, 30, 77, static_cast<uint16_t>(c.stored), 0};
    const NodeResult result = searchNode(QUIET, path, {0, 0}, planted);
    EXPECT_EQ(result.value, 77) << c.what;
    EXPECT_EQ(result.best, c.inLine) << c.what;
    EXPECT_EQ(result.moves, 0u) << c.what;
  }
}

// The threat test at the horizon, for a node scored below its window: runs of checks on the
// moves of one side (check marks: 1 + the checking piece's slot, 0 for none).
TEST_F(SearchRules, ThreatRulesExtendAHorizonNodeOnARunOfChecks) {
  struct Case {
    const char* name;
    int ply, iteration, limit, rootStage;
    bool threat;
    int c1, c3, c5, q1, q3, q5;
    bool extended;
  } cases[] = {
      {"checks by two pieces", 5, 4, 13, 0, true, 1, 2, 0, 0, 0, 0, true},
      {"the same, threat rules off", 5, 4, 13, 0, false, 1, 2, 0, 0, 0, 0, true},
      {"not before ply 5", 4, 4, 13, 0, true, 1, 2, 0, 0, 0, 0, false},
      {"not from four plies past the iteration", 8, 4, 13, 0, true, 1, 2, 0, 0, 0, 0, false},
      {"one piece checking", 5, 4, 13, 0, true, 1, 1, 0, 0, 0, 0, false},
      {"one queen checking, before the ending", 5, 4, 13, 5, true, 1, 1, 0, 20, 0, 0, true},
      {"one queen checking, in the ending", 5, 4, 13, 6, true, 1, 1, 0, 20, 0, 0, false},
      {"one queen checking, threat rules off", 5, 4, 13, 0, false, 1, 1, 0, 20, 0, 0, false},
      // Three checks in a row.
      {"three checks, not all by one piece", 7, 4, 13, 0, true, 1, 1, 2, 0, 0, 0, true},
      {"three checks by one piece", 7, 4, 13, 0, true, 1, 1, 1, 0, 0, 0, false},
      {"not at ply 6", 6, 1, 13, 0, true, 1, 2, 3, 0, 0, 0, false},
      {"late: three different pieces", 7, 2, 13, 0, true, 1, 2, 3, 0, 0, 0, true},
      {"late: two of them the same", 7, 2, 13, 0, true, 1, 2, 1, 0, 0, 0, false},
      {"late, nearer the limit than three plies", 7, 2, 9, 0, true, 1, 2, 3, 0, 0, 0, false},
      {"late, three plies from the limit", 7, 2, 10, 0, true, 1, 2, 3, 0, 0, 0, true},
      {"late: queen checks from two squares", 7, 2, 13, 5, true, 1, 1, 1, 20, 30, 40, true},
      {"late: queen checks, in the ending", 7, 2, 13, 6, true, 1, 1, 1, 20, 30, 40, false},
      {"late: queen checks back on the first square", 7, 2, 13, 5, true, 1, 1, 1, 20, 30, 20, false},
      {"late: a check that was no queen's", 7, 2, 13, 5, true, 1, 1, 1, 20, 0, 40, false},
      {"three checks, threat rules off", 7, 2, 13, 0, false, 1, 2, 3, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Path path;
    path.ply = c.ply;
    path.iteration = c.iteration;
    path.limit = c.limit;
    path.rootStage = c.rootStage;
    path.threat = c.threat;
    path.alpha = 5000;  // the node stands below its window
    path.beta = 5001;
    path.checks[1] = c.c1;
    path.checks[3] = c.c3;
    path.checks[5] = c.c5;
    path.queenChecks[1] = c.q1;
    path.queenChecks[3] = c.q3;
    path.queenChecks[5] = c.q5;
    const NodeResult result = searchNode(QUIET, path);
    EXPECT_EQ(result.moves > 0, c.extended) << result.moves;
  }
  // A node standing exactly on alpha is tested too; one above it is not.
  for (const int above : {0, 1}) {
    Path path;
    path.aroundStaticScore = true;
    path.alpha = -above;
    path.beta = 100;
    path.checks[1] = 1;
    path.checks[3] = 2;
    EXPECT_EQ(searchNode(QUIET, path).moves > 0, above == 0) << above;
  }
}

// The horizon rules for a node that stands within its window: a pawn pushed to the seventh
// on the last move is followed while the line is short enough.
TEST_F(SearchRules, APushToTheSeventhExtendsAHorizonNodeAwayFromTheLimit) {
  struct Case {
    int ply, limit;
    bool extended;
  } cases[] = {
      {8, 13, true},  // five plies from the limit
      {9, 13, false},  // four
      {7, 13, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ply);
    Path path;
    path.ply = c.ply;
    path.limit = c.limit;
    path.iteration = 2;
    path.push = PAWN_ADVANCE;
    EXPECT_EQ(searchNode(QUIET, path).moves > 0, c.extended);
    path.push = 0;
    EXPECT_EQ(searchNode(QUIET, path).moves, 0u);
  }
}

// Above the horizon an extension deepens the node: the table entry it stores tells by how much.
TEST_F(SearchRules, ExtensionsAboveTheHorizonDeepenTheNode) {
  constexpr const char* CHECKED = "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1";  // Kxd2 or the d2 queen
  struct Case {
    const char* name;
    const char* fen;
    int ply, depth, limit, rootStage;
    bool threat;
    int push, recapture1, recapture2;
    int stored;
  } cases[] = {
      {"a push to the seventh, three plies left", QUIET, 4, 1, 8, 0, true, PAWN_ADVANCE, 0, 0, 2},
      {"a push to the seventh, two plies left", QUIET, 4, 1, 7, 0, true, PAWN_ADVANCE, 0, 0, 1},
      {"a push to the seventh, deeper", QUIET, 3, 2, 8, 0, true, PAWN_ADVANCE, 0, 0, 3},
      {"a push to the seventh, deeper, two left", QUIET, 3, 2, 7, 0, true, PAWN_ADVANCE, 0, 0, 2},
      {"in check, three plies left", CHECKED, 4, 1, 8, 0, true, 0, 0, 0, 2},
      {"in check, two plies left", CHECKED, 4, 1, 7, 0, true, 0, 0, 0, 1},
      {"in check in the ending", CHECKED, 4, 1, 13, 6, true, 0, 0, 0, 1},
      {"in check before the ending", CHECKED, 4, 1, 13, 5, true, 0, 0, 0, 2},
      {"in check, threat rules off: depth 2 at least", CHECKED, 4, 1, 13, 6, false, 0, 0, 0, 2},
      {"in check, threat rules off, deep enough", CHECKED, 3, 3, 13, 0, false, 0, 0, 0, 3},
      {"a recapture on the same square", QUIET, 3, 1, 13, 0, true, 0, 20, 20, 2},
      {"captures on two squares", QUIET, 3, 1, 13, 0, true, 0, 20, 21, 1},
      {"a recapture two plies past the iteration", QUIET, 4, 1, 13, 0, true, 0, 20, 20, 1},
      // The first reply has no move of its own side before it, whatever stands at ply 0.
      {"no recapture at ply 2", QUIET, 2, 1, 13, 0, true, 0, 20, 20, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Path path;
    path.ply = c.ply;
    path.depth = c.depth;
    path.limit = c.limit;
    path.iteration = 2;
    path.rootStage = c.rootStage;
    path.threat = c.threat;
    path.push = c.push;
    path.recapture[0] = c.recapture1;
    path.recapture[1] = c.recapture2;
    EXPECT_EQ(searchNode(c.fen, path).storedDepth, c.stored);
  }
}

// Passing lets Black mate with Qxh2 (the bishop guards h2, the rook shuts f1): a node that
// stands above its window at depth 3 or less is searched a ply deeper. (Below a window that
// high the mate stays unseen: the reply search stands on a White score the capture of a pawn
// has already lowered past its window, so the check is not followed.)
TEST_F(SearchRules, AMateThreatFoundByTheNullMoveDeepensTheNode) {
  constexpr const char* THREAT = "6k1/5ppp/3b4/8/7q/1Q6/1R3PPP/R3NRK1 w - - 0 1";
  struct Case {
    const char* name;
    const char* fen;
    int depth;
    int stored;
  } cases[] = {
      {"depth 3", THREAT, 3, 4},
      {"depth 4 is deep enough", THREAT, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Path path;
    path.ply = 2;
    path.depth = c.depth;
    path.alpha = -600;
    path.beta = -500;
    path.limit = 20;
    path.iteration = c.depth + 1;
    EXPECT_EQ(searchNode(c.fen, path).storedDepth, c.stored);
  }
}

// The best move of a node takes the bit of its depth in its history word, until the word
// reaches 4096.
TEST_F(SearchRules, HistoryTakesTheDepthBitBelow4096) {
  Path path;
  path.ply = 2;
  path.depth = 1;
  const NodeResult first = searchNode(QUIET, path);
  ASSERT_NE(first.best, 0);
  const uint32_t index = first.best;  // White moved
  EXPECT_EQ(history[index], 2u);
  struct Case {
    uint32_t before, after;
  } cases[] = {{4093, 4095}, {4096, 4096}, {4097, 4097}, {1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    const NodeResult again = searchNode(QUIET, path, {index, c.before});
    ASSERT_EQ(again.best, first.best);
    EXPECT_EQ(history[index], c.after);
  }
}

class RootWindow : public TablesTest {
 protected:
  void SetUp() override { feedNothing(); }
  void TearDown() override {
    iterationDepth = 0;
    WAwindow = BAwindow = WBwindow = BBwindow = 50;
  }
  // The root evaluation the first window is centred on.
  static int rootEvaluation(const char* fen) {
    int drawn = 0, inCheck = 0;
    const int side = setupFen(fen);
    prepareBenchSearch(2, side);
    return evaluateAtRoot(side, drawn, inCheck);
  }
  // Searches the position to searchDepth with the margins below and above the expected score.
  static void think(const char* fen, int searchDepth, int below, int above) {
    const int side = setupFen(fen);
    prepareBenchSearch(searchDepth, side);
    WAwindow = BAwindow = static_cast<int16_t>(below);
    WBwindow = BBwindow = static_cast<int16_t>(above);
    thinkAt(side, CHOOSE_PLAY);
    iterationDepth = 0;
  }
};

// A first iteration (depth 2) whose score lands on a bound of its window is inside it and is
// not searched again; a score that was not searched again lies within the window.
TEST_F(RootWindow, AScoreOnTheBoundIsNoFailure) {
  int onUpperBound = 0, onLowerBound = 0;
  for (const char* fen : {BENCH_POSITIONS[0], BENCH_POSITIONS[7], BENCH_POSITIONS[12],
                          BENCH_POSITIONS[20], BENCH_POSITIONS[27]}) {
    SCOPED_TRACE(fen);
    const int expected = rootEvaluation(fen);
    think(fen, 2, 9000, 9000);
    const int score = rootScore;
    ASSERT_EQ(failLowCount + failHighCount, 0);
    // Margins around the one that puts the bound on the score: where the search lands on
    // the bound it is not repeated, and it must land there for one of them.
    for (int shift = -8; shift <= 8; ++shift) {
      think(fen, 2, 9000, score - expected + shift);
      if (rootScore == rootBeta && failHighCount == 0) ++onUpperBound;
      if (failHighCount == 0) {
        EXPECT_LE(rootScore, rootBeta) << shift;
      }
      think(fen, 2, expected - score + shift, 9000);
      if (rootScore == rootAlpha && failLowCount == 0) ++onLowerBound;
      if (failLowCount == 0) {
        EXPECT_GE(rootScore, rootAlpha) << shift;
      }
    }
  }
  EXPECT_GT(onUpperBound, 0);
  EXPECT_GT(onLowerBound, 0);
}

// After each iteration the window moves to the new score: the upper margin above it, the
// lower margin and a slack of a twelfth of the mean of the last two scores (plus 20) below
// the lower of that mean and the score. The last iteration leaves the window as it was, so a
// search to depth 3 shows the window the depth-2 score gave.
TEST_F(RootWindow, TheWindowFollowsTheScoreOfEachIteration) {
  // White and Black to move: each colour has margins of its own.
  for (const char* fen : {BENCH_POSITIONS[0], BENCH_POSITIONS[1], BENCH_POSITIONS[2],
                          BENCH_POSITIONS[7], BENCH_POSITIONS[12], BENCH_POSITIONS[20],
                          BENCH_POSITIONS[27]}) {
    SCOPED_TRACE(fen);
    const int expected = rootEvaluation(fen);
    think(fen, 2, 9000, 9000);
    const int score = rootScore;
    // Margins wide enough that no iteration fails, different below and above and for the
    // other colour.
    const int side = setupFen(fen);
    prepareBenchSearch(3, side);
    WAwindow = BAwindow = 9000;
    WBwindow = BBwindow = 9000;
    (side == WHITE ? WAwindow : BAwindow) = 8000;
    (side == WHITE ? WBwindow : BBwindow) = 7000;
    thinkAt(side, CHOOSE_PLAY);
    iterationDepth = 0;
    const int mean = (expected + score) >> 1;  // rounds down, also below zero
    const int slack = (mean / 12 < 0 ? -(mean / 12) : mean / 12) + 20;
    EXPECT_EQ(windowSlack, slack);
    EXPECT_EQ(rootBeta, score + 7000);
    EXPECT_EQ(rootAlpha, std::min(mean, score) - 8000 - slack);
  }
}

// With one legal move nothing is searched: the move is played with the root evaluation.
TEST_F(RootWindow, ASingleLegalMoveIsPlayedWithoutASearch) {
  const char* fen = "7k/8/8/8/8/8/6q1/7K w - - 0 1";  // Kxg2
  const int expected = rootEvaluation(fen);
  think(fen, 6, 50, 50);
  EXPECT_EQ(nodeCount, 0u);
  EXPECT_EQ(rootScore, expected);
  EXPECT_EQ(moveTree[0].to, sq("g2"));
}

}  // namespace
