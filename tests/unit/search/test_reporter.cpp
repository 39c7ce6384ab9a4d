// The search speaks only through its reporter: with a recording reporter installed it
// prints nothing, even with thinking output on, and the events come in their order with
// the values the search holds. The UCI texts of moves.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "tests/unit/fixture.h"
#include "search/reporter.h"
#include "search/search.h"
#include "search/selection.h"
#include "game/playmove.h"
#include "search/clock.h"
#include "search/ttable.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "eval/evaluate.h"
#include "shell/console.h"
#include "shell/consolereporter.h"
#include "shell/ucimoves.h"
#include "shell/ucireporter.h"
#include "tools/bench.h"

namespace {

// Checks what the search tells its reporter and how the UCI reporter turns such records into text.
// A recording reporter is put into the global searchReporter, chooseMove runs on a position set up
// from a FEN, and the collected records are then compared with the globals the search leaves
// behind, such as nodeCount and gameRecord. Those comparisons must come before another search
// changes the globals. The UCI reporter is tested without a search, on records written by hand
// whose times decide what is printed. The board, settings and limits are shared by the tests, so a
// test that alters them puts them back.
class RecordingReporter final : public SearchReporter {
 public:
  std::vector<std::string> events;
  std::vector<int> iterationDepths;
  Move lastLineMove = 0;
  std::vector<LineReport> bestMoves, iterations;
  std::vector<SearchProgress> clockChecks;
  std::vector<MoveBudget> budgets;
  std::vector<SearchStart> starts;
  std::vector<ChosenMove> chosen;
  std::string chosenText;

  void kingMissing() override { events.push_back("king missing"); }
  void moveBudget(const MoveBudget& budget) override {
    events.push_back("budget");
    budgets.push_back(budget);
  }
  void backgroundBudget(int32_t) override { events.push_back("background"); }
  void searchStarted(const SearchStart& start) override {
    events.push_back("start");
    starts.push_back(start);
  }
  void budgetExtended(const BudgetExtension&) override { events.push_back("extended"); }
  void budgetRenewed(const BudgetStep&) override { events.push_back("renewed"); }
  void failLowBudget(const BudgetStep&) override { events.push_back("fail low"); }
  void rootMovesGenerated(const RootMoves&) override { events.push_back("root moves"); }
  // Kept out of the events list: how many best moves and clock checks occur depends on the search
  // and the time, and the tests compare that list exactly.
  void newBestMove(const LineReport& report) override { bestMoves.push_back(report); }
  bool wantsProgress() const override { return true; }
  void clockChecked(const SearchProgress& progress) override { clockChecks.push_back(progress); }
  void iterationFinished(const LineReport& report) override {
    // Iterations in a row leave a single entry, so a search to depth 4 and one to depth 5 give the
    // same list; the depths go to iterationDepths. back() needs an earlier event, which the budget
    // and start reports supply.
    if (events.back() != "iteration") events.push_back("iteration");
    iterationDepths.push_back(report.progress.depth);
    // The moves of a line begin at index 1. This one is taken out as a value at once, because the
    // report is built from a plain array and its stored copy need not own the moves.
    lastLineMove = report.line[1];
    iterations.push_back(report);
  }
  void moveChosen(const ChosenMove& move) override {
    events.push_back("chosen");
    chosen.push_back(move);
    // A string of its own, so the text still stands when a test later calls moveToText, which
    // writes to the global coordinateText.
    chosenText = move.text;
  }
  void resigned(int) override { events.push_back("resigned"); }
};

class ReporterTest : public ::testing::Test {
 protected:
  // Runs once for the suite. The catalogue has to be loaded before the two colour names are read
  // from it.
  static void SetUpTestSuite() {
    fixture::buildTables();
    ASSERT_NO_FATAL_FAILURE(fixture::loadEnglish());
    colorName[WHITE] = message(118);
    colorName[BLACK] = message(119);
  }
  // The recorders are local to the test bodies, so the global pointer must not keep pointing at
  // one. This also runs when an ASSERT has ended the test early.
  void TearDown() override { searchReporter = &consoleSearchReporter(); }
};

TEST_F(ReporterTest, TheSearchPrintsNothingItselfAndReportsEveryStep) {
  int side = WHITE;
  std::string error;
  ASSERT_TRUE(setupFromFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                           side, error));
  prepareBenchSearch(4, side);
  fixture::feedNothing();
  settings.showThinking = 1;
  RecordingReporter recorder;
  searchReporter = &recorder;
  // Playing the chosen move is part of the call: afterwards gameRecord[gameLength] is the move
  // just made.
  const std::string printed = fixture::printedBy([side] { chooseMove(side, CHOOSE_PLAY); });
  settings.showThinking = 0;
  EXPECT_EQ(printed, "");
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"budget", "start", "root moves", "iteration", "chosen"}));
  // The first iteration reported is depth 2, so a search to depth 4 reports three.
  EXPECT_EQ(recorder.iterationDepths, (std::vector<int>{2, 3, 4}));
  // The line of the last iteration starts with the move that was played.
  EXPECT_EQ(recorder.lastLineMove, gameRecord[gameLength].move & 0x3f3f);
}

TEST_F(ReporterTest, APositionWithoutAKingIsReportedAndNotSearched) {
  int side = WHITE;
  std::string error;
  ASSERT_TRUE(setupFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1", side, error));
  // The king is taken off behind the back of the setup, which was given a legal position. Square 4
  // is e1.
  pieceAt[4] = NO_PIECE;
  colorAt[4] = NEUTRAL;
  RecordingReporter recorder;
  searchReporter = &recorder;
  const std::string printed = fixture::printedBy([side] { chooseMove(side, CHOOSE_PLAY); });
  pieceAt[4] = KING;
  colorAt[4] = WHITE;
  // The king goes back first, so that the statistics are counted again from the full board.
  recomputeStatistics();
  EXPECT_EQ(printed, "");
  EXPECT_EQ(recorder.events, std::vector<std::string>{"king missing"});
}

TEST_F(ReporterTest, TheRecordsCarryTheFiguresOfTheSearch) {
  int side = WHITE;
  std::string error;
  ASSERT_TRUE(setupFromFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                           side, error));
  prepareBenchSearch(5, side);
  fixture::feedNothing();
  RecordingReporter recorder;
  searchReporter = &recorder;
  // Taken before the search, since the move it plays is added to the record. Two plies make one
  // move number: lengths 0 and 1 give 1, length 2 gives 2.
  const int lengthBefore = gameLength;
  fixture::printedBy([side] { chooseMove(side, CHOOSE_PLAY); });

  ASSERT_EQ(recorder.starts.size(), 1u);
  EXPECT_EQ(recorder.starts[0].side, side);
  EXPECT_EQ(recorder.starts[0].moveNumber, lengthBefore / 2 + 1);
  ASSERT_EQ(recorder.budgets.size(), 1u);
  EXPECT_EQ(recorder.starts[0].responseTime, recorder.budgets[0].responseTime);

  // Iterations come in order with growing counts; the last one is the search's total.
  ASSERT_EQ(recorder.iterations.size(), 4u);
  uint32_t nodes = 0;
  for (const LineReport& report : recorder.iterations) {
    EXPECT_EQ(report.marker, '.');
    EXPECT_EQ(report.number, 1);
    EXPECT_EQ(report.lines, 1);
    // Equal counts are allowed; only a falling count fails. The loop leaves the last count in
    // nodes for the comparison with nodeCount.
    EXPECT_GE(report.progress.nodes, nodes);
    EXPECT_GT(report.progress.selectiveDepth, 0);
    EXPECT_NE(report.line[1], 0);
    nodes = report.progress.nodes;
  }
  EXPECT_EQ(nodes, nodeCount);
  EXPECT_EQ(recorder.iterations.back().score, rootScore);
  EXPECT_EQ(recorder.iterations.back().progress.depth, 5);
  EXPECT_EQ(recorder.iterations.back().progress.selectiveDepth, deepestPly - 1);
  // Best moves inside an iteration come from iteration 3 on, marked against the window.
  ASSERT_FALSE(recorder.bestMoves.empty());
  for (const LineReport& report : recorder.bestMoves) {
    EXPECT_GT(report.progress.depth, 2);
    // A best move inside an iteration carries one of these three marks, while a finished iteration
    // carries the '.' checked above.
    EXPECT_NE(std::string("+-&").find(report.marker), std::string::npos) << report.marker;
    EXPECT_LE(report.progress.nodes, nodeCount);
  }
  // The clock was looked at before each report of the clock.
  for (const SearchProgress& progress : recorder.clockChecks) EXPECT_LE(progress.nodes, nodeCount);

  // The announcement: the move played, its statistics as the counters hold them.
  ASSERT_EQ(recorder.chosen.size(), 1u);
  const ChosenMove& move = recorder.chosen[0];
  moveToText(moveFrom(gameRecord[gameLength].move), moveTo(gameRecord[gameLength].move), 0);
  EXPECT_EQ(recorder.chosenText, coordinateText);
  EXPECT_EQ(move.side, side);
  EXPECT_EQ(move.opponent, side ^ 1);
  EXPECT_FALSE(move.gameOver);
  EXPECT_EQ(move.statistics.nodes, nodeCount);
  EXPECT_EQ(move.statistics.generatedMoves, generatedMoves);
  EXPECT_EQ(move.statistics.evaluations, evalCount);
  EXPECT_EQ(move.statistics.failLows, failLowCount);
  EXPECT_EQ(move.statistics.failHighs, failHighCount);
  EXPECT_EQ(move.statistics.tableStores, tableStores);
  EXPECT_GT(move.statistics.treeFill, 0);
}

TEST_F(ReporterTest, ALimitOfMovesStopsTheSearchSoonAfterIt) {
  int side = WHITE;
  std::string error;
  ASSERT_TRUE(setupFromFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                           side, error));
  prepareBenchSearch(30, side);
  fixture::feedNothing();
  RecordingReporter recorder;
  searchReporter = &recorder;
  // Depth 30 is far out of reach here, so it is the limit that ends the search. The count may run
  // past 3000, but has to stay below 7000.
  nodeLimit = 3000;
  fixture::printedBy([side] { chooseMove(side, CHOOSE_PLAY); });
  // The limit is global and would also cut short the searches of later tests.
  nodeLimit = 0;
  EXPECT_GE(nodeCount, 3000u);
  EXPECT_LT(nodeCount, 3000u + 4000u);
  ASSERT_FALSE(recorder.iterations.empty());
  EXPECT_LT(recorder.iterations.back().progress.depth, 30);
}

// The UCI reporter formats what it is handed: the info line of a record, and the root move
// being searched once a second by the record's time, never by a clock of its own.
TEST_F(ReporterTest, TheUciReporterFormatsItsRecords) {
  int side = WHITE;
  std::string error;
  ASSERT_TRUE(setupFromFen("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", side, error));
  SearchReporter& uci = uciSearchReporter();
  // Same layout as the search's lines: index 0 is unused and a zero ends the moves. The pawn move
  // has no promotion bits and is still printed as b7b8q.
  const Move line[] = {0, makeMoveCode(fixture::sq("b7"), fixture::sq("b8")),
                       makeMoveCode(fixture::sq("e8"), fixture::sq("d7")), 0};
  // The shift binds before the |, so the knight lands in the promotion bits above the squares, and
  // the move is printed as b7b8n.
  const Move promotion = makeMoveCode(fixture::sq("b7"), fixture::sq("b8")) | KNIGHT << LINE_PROMOTION_SHIFT;
  const std::string printed = fixture::printedBy([&] {
    uci.searchStarted({side, 1, 100, 0});
    // The '+' mark becomes "lowerbound". The speed comes from the milliseconds, rounded down:
    // 123456 nodes in 2500 ms give 49382. With one line in all, no multipv is printed.
    uci.newBestMove({{7, 11, 123456, 250, 2500, 37}, 1, 1, 950, line, '+'});
    // With three lines in all, the line's number is printed as multipv. The score -9996 is close
    // enough to the mate value to be shown as mate -2 instead of centipawns.
    uci.iterationFinished({{7, 12, 200000, 260, 2600, 38}, 1, 3, -9996, line, '.'});
    uci.otherLineFinished({{7, 12, 200000, 260, 2600, 38}, 2, 3, 5, line, '.'});
    uci.rootMoveStarted({{8, 3, 210000, 300, 3000, 40}, promotion, 4});  // 0.4 s after: quiet
    // The second is counted on the times shown, not on the last look at the clock.
    uci.clockChecked({8, 3, 220000, 360, 3599, 40});
    uci.clockChecked({8, 5, 230000, 360, 3600, 41});  // a second after the last info line
    // Quiet again: the currmove line at 3600 restarted the second, and 4599 is 999 ms after it.
    uci.clockChecked({8, 5, 240000, 460, 4599, 41});
  });
  EXPECT_EQ(printed,
            "info depth 7 seldepth 11 score cp 950 lowerbound nodes 123456 nps 49382 hashfull 37 "
            "time 2500 pv b7b8q e8d7\n"
            "info depth 7 seldepth 12 multipv 1 score mate -2 nodes 200000 nps 76923 hashfull 38 "
            "time 2600 pv b7b8q e8d7\n"
            "info depth 7 seldepth 12 multipv 2 score cp 5 nodes 200000 nps 76923 hashfull 38 "
            "time 2600 pv b7b8q e8d7\n"
            "info depth 8 seldepth 5 nodes 230000 nps 63888 hashfull 41 time 3600 currmove b7b8n "
            "currmovenumber 4\n");
}

// The squares and the promotion piece are all handed in, so no tables or board are set up here.
// NO_PIECE adds no letter, and the letters are small for both sides.
TEST(UciMoveText, CoordinatesWithThePromotionLetterAndCastlingAsTheKingsMove) {
  using fixture::sq;
  EXPECT_EQ(uciMoveText(sq("e2"), sq("e4"), NO_PIECE), "e2e4");
  EXPECT_EQ(uciMoveText(sq("e1"), sq("g1"), NO_PIECE), "e1g1");
  EXPECT_EQ(uciMoveText(sq("e8"), sq("c8"), NO_PIECE), "e8c8");
  EXPECT_EQ(uciMoveText(sq("b7"), sq("a8"), QUEEN), "b7a8q");
  EXPECT_EQ(uciMoveText(sq("a2"), sq("a1"), KNIGHT), "a2a1n");
  EXPECT_EQ(uciMoveText(sq("h7"), sq("h8"), ROOK), "h7h8r");
  EXPECT_EQ(uciMoveText(sq("c2"), sq("c1"), BISHOP), "c2c1b");
}

}  // namespace
