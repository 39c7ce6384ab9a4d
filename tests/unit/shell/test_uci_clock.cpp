// The clock of a UCI go: movetime taken whole, the clocks in milliseconds kept to the
// centisecond with nothing taken off, the increment, movestogo or the moves planned for
// sudden death, and a short fixed time for a go that gives no limit the program can use.
// The search runs on a test clock that follows its work, so each go ends quickly.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "position/board.h"
#include "search/clock.h"
#include "search/search.h"
#include "search/selection.h"
#include "base/settings.h"
#include "shell/uci.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

// Ten centiseconds a move taken up: a timed search stops within a few iterations.
int32_t clockOfTheWork() { return static_cast<int32_t>(nodeCount * 10u); }

// A middlegame with White to move and no book to ask.
constexpr const char* POSITION =
    "position fen r2q1rk1/pp1bbppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R1BQ1RK1 w - - 0 10";

struct GoBudget {
  long response = -1, onClock = -1;  // as the budget line printed them; -1 when none
  std::string out;
};

class UciClock : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    buildTables();
    loadEnglish();
  }
  void SetUp() override {
    feedNothing();
    newGame();
    settings.bookAllowed = 0;
    bookMissesLeft = 0;
    setTestClock(clockOfTheWork);
  }
  void TearDown() override {
    setTestClock(nullptr);
    depthOneSearched = exactTimePerMove = 0;
    nodeLimit = 0;
    timeControlActive = 1;
    MaxResponseTime = 0;
  }
  // Runs the go on the position; the budget is read from the console's budget line.
  static GoBudget go(const std::string& command) {
    runUciCommand(POSITION);
    GoBudget budget;
    budget.out = printedBy([&command] { runUciCommand(command); });
    const size_t at = budget.out.find("Response Time: ");
    if (at != std::string::npos)
      std::sscanf(budget.out.c_str() + at, "Response Time: %ld cs  Time On Clock: %ld", &budget.response,
                  &budget.onClock);
    return budget;
  }
};

TEST_F(UciClock, TheClocksAsGivenWithIncrementAndMovesToGo) {
  struct Case {
    const char* command;
    int clock, otherClock, moves, increment, budget;
  } cases[] = {
      // Two thirds of the clock's share of the moves, plus half the increment.
      {"go wtime 60000 btime 30000 winc 1000 binc 0 movestogo 20", 6000, 3000, 20, 100, 250},
      {"go wtime 60000 btime 30000 movestogo 1", 6000, 3000, 1, 0, 4000},
      // The opponent's increment and clock are not the program's.
      {"go wtime 60000 btime 90000 winc 0 binc 5000 movestogo 20", 6000, 9000, 20, 0, 200},
      // Milliseconds kept to the centisecond; nothing taken off the clock.
      {"go wtime 1009 btime 1000 movestogo 10", 100, 100, 10, 0, 6},
      // Sudden death: the moves planned by the game's length (75 for under a minute); a
      // second on the clock still buys more than the least budget.
      {"go wtime 1000 btime 1000", 100, 100, 75, 0, 2},
      {"go wtime 5000 btime 5000 winc 100 binc 100", 500, 500, 75, 10, 9},
      {"go wtime 300000 btime 300000", 30000, 30000, 55, 0, 363},
      // No clock for the other side: both clocks alike.
      {"go wtime 60000 movestogo 20", 6000, 6000, 20, 0, 200},
      // A clock already run out is the least clock there is.
      {"go wtime -500 btime 1000", 10, 100, 75, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    gameLength = 0;
    const GoBudget budget = go(c.command);
    EXPECT_EQ(budget.onClock, c.clock) << budget.out;
    EXPECT_EQ(budget.response, c.budget) << budget.out;
    EXPECT_EQ(timeLeft[BLACK], c.otherClock);
    EXPECT_EQ(currentIncrement, c.increment);
    EXPECT_EQ(movesLeft[WHITE], c.moves - 1);  // the move made is booked
    EXPECT_EQ(timeControlActive, 1);
  }
}

// Sudden death plans the moves by the clock of the game's first go; a new game forgets it.
TEST_F(UciClock, SuddenDeathPlansByTheClockOfTheGamesFirstGo) {
  auto planned = [](const char* position, const char* command) {
    runUciCommand(position);
    printedBy([command] { runUciCommand(command); });
    return movesLeft[WHITE] + 1;  // the move made is booked
  };
  const char* later = "position startpos moves e2e4 e7e5 g1f3 b8c6";  // two moves made
  runUciCommand("ucinewgame");
  EXPECT_EQ(planned("position startpos", "go wtime 60000 btime 60000"), 75);
  // Ten minutes later in the same game: still planned as a game of a minute, less the moves.
  EXPECT_EQ(planned(later, "go wtime 600000 btime 600000"), 75 - 2);
  runUciCommand("ucinewgame");
  EXPECT_EQ(planned(later, "go wtime 600000 btime 600000"), 60 - 2);
}

TEST_F(UciClock, MovetimeIsTakenWhole) {
  for (const int milliseconds : {100, 300, 1000, 3000}) {
    SCOPED_TRACE(milliseconds);
    const GoBudget budget = go("go movetime " + std::to_string(milliseconds));
    EXPECT_EQ(timeControlActive, 0);
    EXPECT_EQ(MaxResponseTime, milliseconds / 10);
    EXPECT_EQ(budget.response, milliseconds / 10) << budget.out;
  }
  // Less than a centisecond is one.
  EXPECT_EQ(go("go movetime 5").response, 1);
  // movetime wins over clocks given with it.
  const GoBudget both = go("go wtime 60000 btime 60000 movetime 500");
  EXPECT_EQ(both.response, 50);
  EXPECT_EQ(timeControlActive, 0);
}

TEST_F(UciClock, AGoWithoutAUsableLimitSearchesASecond) {
  for (const char* command : {"go btime 1000", "go winc 1000", "go wtime abc", "go binc 100 btime 500", "go"}) {
    SCOPED_TRACE(command);
    const GoBudget budget = go(command);
    EXPECT_EQ(timeControlActive, 0);
    EXPECT_EQ(MaxResponseTime, 100);
    EXPECT_EQ(budget.response, 100) << budget.out;
    EXPECT_NE(budget.out.find("bestmove "), std::string::npos);
  }
}

TEST_F(UciClock, DepthAndNodesAreTheOnlyLimits) {
  // The test clock runs: only the limit may end these searches.
  for (const int plies : {1, 2, 4}) {
    SCOPED_TRACE(plies);
    go("go depth " + std::to_string(plies));
    EXPECT_EQ(gameRecord[gameLength].depth, plies);
  }
  for (const int moves : {2000, 20000}) {
    SCOPED_TRACE(moves);
    go("go nodes " + std::to_string(moves) + " wtime 100 btime 100");
    EXPECT_GE(gameRecord[gameLength].nodes, moves);
    EXPECT_LE(gameRecord[gameLength].nodes, moves + moves / 100);
  }
}

}  // namespace
