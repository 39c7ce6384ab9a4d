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
#include "shell/console.h"
#include "shell/consolereporter.h"
#include "shell/ucimoves.h"
#include "tools/bench.h"

namespace {

class RecordingReporter final : public SearchReporter {
 public:
  std::vector<std::string> events;
  std::vector<int> iterationDepths;
  Move lastLineMove = 0;

  void kingMissing() override { events.push_back("king missing"); }
  void moveBudget(const MoveBudget&) override { events.push_back("budget"); }
  void backgroundBudget(int32_t) override { events.push_back("background"); }
  void searchStarted(const SearchStart&) override { events.push_back("start"); }
  void budgetExtended(const BudgetExtension&) override { events.push_back("extended"); }
  void budgetRenewed(const BudgetStep&) override { events.push_back("renewed"); }
  void failLowBudget(const BudgetStep&) override { events.push_back("fail low"); }
  void rootMovesGenerated(const RootMoves&) override { events.push_back("root moves"); }
  void newBestMove(const LineReport&) override {}
  void iterationFinished(const LineReport& report) override {
    if (events.back() != "iteration") events.push_back("iteration");
    iterationDepths.push_back(report.progress.depth);
    lastLineMove = report.line[1];
  }
  void moveChosen(const ChosenMove&) override { events.push_back("chosen"); }
  void resigned(int) override { events.push_back("resigned"); }
};

class ReporterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fixture::buildTables();
    ASSERT_NO_FATAL_FAILURE(fixture::loadEnglish());
    colorName[WHITE] = message(118);
    colorName[BLACK] = message(119);
  }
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
  const std::string printed = fixture::printedBy([side] { chooseMove(side, CHOOSE_PLAY); });
  settings.showThinking = 0;
  EXPECT_EQ(printed, "");
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"budget", "start", "root moves", "iteration", "chosen"}));
  EXPECT_EQ(recorder.iterationDepths, (std::vector<int>{2, 3, 4}));
  // The line of the last iteration starts with the move that was played.
  EXPECT_EQ(recorder.lastLineMove, gameRecord[gameLength].move & 0x3f3f);
}

TEST_F(ReporterTest, APositionWithoutAKingIsReportedAndNotSearched) {
  int side = WHITE;
  std::string error;
  ASSERT_TRUE(setupFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1", side, error));
  pieceAt[4] = NO_PIECE;
  colorAt[4] = NEUTRAL;
  RecordingReporter recorder;
  searchReporter = &recorder;
  const std::string printed = fixture::printedBy([side] { chooseMove(side, CHOOSE_PLAY); });
  pieceAt[4] = KING;
  colorAt[4] = WHITE;
  recomputeStatistics();
  EXPECT_EQ(printed, "");
  EXPECT_EQ(recorder.events, std::vector<std::string>{"king missing"});
}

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
