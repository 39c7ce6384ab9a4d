// The clock and the time control: the budget rules, the booking of the opponent's move, the
// look for waiting input, the periods and the moves-left correction of the main loop, the
// clocks a front end sends.
// Intervals are made by moving clockStart back, or read from a test clock that stands
// where a test puts it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "position/board.h"
#include "search/clock.h"
#include "search/search.h"
#include "base/catalogue.h"
#include "base/input.h"
#include "base/settings.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;


// A time control of one period, as the level command sets it.
void control(const TimeControlPeriod& period) { setTimeControl(&period, 1); }

class ClockTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loadEnglish(); }
  void SetUp() override { freshClock(); }
};

TEST_F(ClockTest, TheBudgetOfAFixedTimePerMoveKeepsAMarginForTheFrontEnd) {
  // A front end counts a time per move as a clock: the budget keeps the margin, but never
  // more than a tenth of the time; UCI's movetime is taken whole.
  struct Case {
    int perMove, budget;
  } cases[] = {{100, 90}, {50, 45}, {299, 270}, {300, 270}, {3000, 3000 - SAFETY_MARGIN}, {1, 1}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.perMove);
    MaxResponseTime = c.perMove;
    exactTimePerMove = 0;
    EXPECT_EQ(timePerMoveBudget(), c.budget);
    exactTimePerMove = 1;
    EXPECT_EQ(timePerMoveBudget(), c.perMove);
  }
  exactTimePerMove = 0;
}

TEST_F(ClockTest, ExtensionsStopAtTwoSharesOfTheClockOverTheMovesLeftPlusOne) {
  struct Case {
    int clock, moves, budget, ceiling;
  } cases[] = {
      {1195, 3, 265, 2 * 1165 / 4},  // three moves to the control: 582 of 1195
      {1195, 1, 796, 1165},          // the last move before it may take all but the margin
      {1195, 0, 796, 1165},          // no moves left counts as one
      {30000, 40, 500, 2 * 29970 / 41},
      {1000, 40, 600, 600},          // never below the budget itself
      {20, 40, 0, 0},                // nothing past the margin
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clock << " " << c.moves);
    EXPECT_EQ(extensionCeiling(c.clock, c.moves, c.budget), c.ceiling);
  }
}

TEST_F(ClockTest, BookingTheOpponentsMove) {
  control({0, 0, 30, 200});
  opponentTimeSlot = 2;
  gameLength = 3;
  gameRecord[3].time = -1;
  clockStart = ago(700);
  bookOpponentMove();
  const int32_t spent = opponentMoveTimes[2];
  EXPECT_GE(spent, 700);
  EXPECT_LE(spent, 1000);
  EXPECT_EQ(gameRecord[3].time, (spent + 50) / 100);
  EXPECT_EQ(timeLeft[WHITE], 3000 + 200 - spent);
  EXPECT_EQ(movesLeft[WHITE], 74);
  EXPECT_EQ(timeLeft[BLACK], 3000);
  checkClock(CLOCK_REFRESH);
  EXPECT_LE(elapsedTime, 100);  // a new interval has begun

  // Without a time control only the seconds are recorded.
  control({1, 0, 10, 0});
  timeLeft[WHITE] = 500;
  clockStart = ago(200);
  bookOpponentMove();
  EXPECT_EQ(timeLeft[WHITE], 500);
  EXPECT_GE(gameRecord[3].time, 2);
}

TEST_F(ClockTest, CheckClockNoticesWaitingInputAndOverruns) {
  feedInput("go\n");
  settings.computerPlaysBoth = 1;
  checkSearchClock();
  EXPECT_EQ(settings.searchInterrupted, 1);
  EXPECT_EQ(settings.computerPlaysBoth, 0);
  EXPECT_EQ(nextTimeCheck, nodeCount + 4000);

  // A search already told to stop is not interrupted on top of it.
  settings.searchInterrupted = 0;
  settings.searchStopped = 1;
  checkClock(CLOCK_REFRESH);
  EXPECT_EQ(settings.searchInterrupted, 0);

  // No input: nothing is set. An interval that begins in the future counts as none.
  feedNothing();
  settings.searchStopped = 0;
  clockStart = ago(-500);
  checkClock(CLOCK_REFRESH);
  EXPECT_EQ(settings.searchInterrupted, 0);
  EXPECT_EQ(elapsedTime, 0);

  // Mode 1 stops a search past its time once it is deeper than two plies, and restarts
  // the interval.
  ResponseTime = 300;
  ExtraTime = 100;
  for (int depthReached : {2, 3}) {
    settings.searchStopped = 0;
    iterationDepth = depthReached;
    clockStart = ago(600);
    checkClock(CLOCK_RESTART);
    EXPECT_EQ(settings.searchStopped, depthReached > 2 ? 1 : 0);
    EXPECT_GE(elapsedTime, 600);
    checkClock(CLOCK_REFRESH);
    EXPECT_LE(elapsedTime, 100);
  }
  // A huge budget does not wrap the comparison.
  settings.searchStopped = 0;
  ResponseTime = 2000000000;
  ExtraTime = 2000000000;
  checkClock(CLOCK_RESTART);
  EXPECT_EQ(settings.searchStopped, 0);
}

TEST_F(ClockTest, IntervalsStayRightAcrossTheWrapOfTheClock) {
  // clockStart is the seconds clock times 100 in 32 bits, which wraps every 497 days.
  clockStart = ago(2000);
  checkClock(CLOCK_REFRESH);
  EXPECT_GE(elapsedTime, 2000);
  EXPECT_LE(elapsedTime, 2200);
}

TEST_F(ClockTest, MovesLeftCorrectionInASuddenDeathGame) {
  control({0, 5, 0, 0});
  ASSERT_EQ(settings.suddenDeath, 1);
  struct Case {
    int own, other;  // seconds on the clocks of the program (Black) and the opponent
    int mine, theirs;  // recent move times, cs per slot
    int change;
  };
  const Case cases[] = {
      {200, 261, 0, 0, 3},      // 61 s behind
      {200, 261, 500, 400, 5},  // ... and spending more per move
      {200, 230, 0, 0, 2},      // behind, with time enough
      {100, 110, 0, 0, 3},      // behind and short of time
      {300, 300, 0, 0, 0},
      {300, 300, 500, 400, 2},  // level, but slower
      {300, 280, 400, 500, -1},  // ahead and quicker
      {400, 300, 0, 0, -1},     // far ahead
      {400, 300, 500, 400, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.own << " " << c.other << " " << c.mine << " " << c.theirs);
    gameLength = 8;
    movesLeft[BLACK] = 30;
    timeLeft[BLACK] = c.own * 100;
    timeLeft[WHITE] = c.other * 100;
    for (int i = 0; i < 4; ++i) {
      computerMoveTimes[i] = c.mine;
      opponentMoveTimes[i] = c.theirs;
    }
    adjustMovesLeft(POINT_B);
    EXPECT_EQ(movesLeft[BLACK], 30 + c.change);
  }
  // Never fewer than 15 moves planned; nothing before the eighth half-move.
  movesLeft[BLACK] = 15;
  adjustMovesLeft(POINT_B);
  EXPECT_EQ(movesLeft[BLACK], 15);
  gameLength = 7;
  movesLeft[BLACK] = 30;
  timeLeft[BLACK] = 10000;
  timeLeft[WHITE] = 20000;
  adjustMovesLeft(POINT_B);
  EXPECT_EQ(movesLeft[BLACK], 30);

  // Point A corrects the program's count when it plays White, measured against Black.
  computerSide = WHITE;
  opponentSide = BLACK;
  gameLength = 10;
  movesLeft[WHITE] = 30;
  timeLeft[WHITE] = 20000;
  timeLeft[BLACK] = 26100;
  for (int i = 0; i < 4; ++i) computerMoveTimes[i] = opponentMoveTimes[i] = 0;
  adjustMovesLeft(POINT_A);
  EXPECT_EQ(movesLeft[WHITE], 33);
}

TEST_F(ClockTest, APeriodWithAMoveCountEndsWhenBlackHasMadeItsMoves) {
  // At the console the program keeps both clocks and adds each new period's time itself.
  control({40, 5, 0, 0});
  movesLeft[BLACK] = 1;
  adjustMovesLeft(POINT_B);
  EXPECT_EQ(timeLeft[BLACK], 30000);  // not yet
  movesLeft[BLACK] = 0;
  timeLeft[BLACK] = 1000;
  adjustMovesLeft(POINT_B);
  EXPECT_EQ(timeLeft[BLACK], 31000);  // the period repeats, adding its time
  EXPECT_EQ(movesLeft[BLACK], 40);
  movesLeft[BLACK] = 0;
  adjustMovesLeft(POINT_A);
  EXPECT_EQ(timeLeft[BLACK], 61000);
  // With an increment, point A corrects instead of starting a period.
  control({40, 5, 0, 200});
  movesLeft[BLACK] = 0;
  gameLength = 2;
  adjustMovesLeft(POINT_A);
  EXPECT_EQ(movesLeft[BLACK], 0);
  EXPECT_EQ(timeLeft[BLACK], 30000);
}

TEST_F(ClockTest, AFrontEndsClocksAlreadyHoldTheNewPeriod) {
  // Two moves in 10 s, the program White: before its third move the front end says 19 s and
  // 19.5 s, the new period counted in. Starting the period must not add 10 s again.
  for (const bool given : {true, false}) {
    SCOPED_TRACE(given);
    control({2, 0, 10, 0});
    computerSide = WHITE;
    opponentSide = BLACK;
    gameLength = 4;
    if (given) {
      setProgramClock(1900, 0);
      setOpponentClockRunning(1950, 0);
    } else {
      timeLeft[WHITE] = 900;
    }
    movesLeft[WHITE] = 0;
    movesLeft[BLACK] = 1;
    bookOpponentMove();  // Black's second move ends the period
    adjustMovesLeft(POINT_A);
    EXPECT_EQ(timeLeft[WHITE], 1900);  // the console adds the period to its own 9 s
    EXPECT_EQ(movesLeft[WHITE], 2);
    EXPECT_EQ(movesLeft[BLACK], 2);
  }
  // The program Black: point B after its own move, the clocks from the front end.
  computerSide = BLACK;
  opponentSide = WHITE;
  control({2, 0, 10, 0});
  setProgramClock(700, 0);
  timeLeft[WHITE] = 800;
  movesLeft[BLACK] = 0;
  adjustMovesLeft(POINT_B);
  EXPECT_EQ(timeLeft[BLACK], 700);
  EXPECT_EQ(timeLeft[WHITE], 800);
  EXPECT_EQ(movesLeft[BLACK], 2);
  // A new time control is the console's again until the next clock command.
  control({2, 0, 10, 0});
  EXPECT_EQ(clocksFromFrontEnd, 0);
  timeLeft[BLACK] = 700;
  movesLeft[BLACK] = 0;
  adjustMovesLeft(POINT_B);
  EXPECT_EQ(timeLeft[BLACK], 1700);
}

TEST_F(ClockTest, TheClockReadsCentiseconds) {
  // The system clock: a quarter of a second shows as about 25 cs, not 0 or 100.
  const int32_t before = clockNow();
  usleep(250000);
  const int32_t measured = static_cast<int32_t>(static_cast<uint32_t>(clockNow()) - static_cast<uint32_t>(before));
  EXPECT_GE(measured, 24);
  EXPECT_LE(measured, 75);  // a busy machine may oversleep
  // Through a test clock every centisecond counts.
  static int32_t now = 0;
  setTestClock([] { return now; });
  now = 5000;
  clockStart = 5000;
  now = 5037;
  checkClock(CLOCK_REFRESH);
  EXPECT_EQ(elapsedTime, 37);
  now = 5000 + 1;
  checkClock(CLOCK_RESTART);
  EXPECT_EQ(elapsedTime, 1);
  EXPECT_EQ(clockStart, 5001);
  setTestClock(nullptr);
}

TEST_F(ClockTest, ALimitOfMovesIsLookedAtNoLaterThanIt) {
  nodeCount = 1000;
  nodeLimit = 2500;
  checkSearchClock();
  EXPECT_EQ(nextTimeCheck, 2499u);  // the check runs when the count passes this
  nodeLimit = 9000;
  checkSearchClock();
  EXPECT_EQ(nextTimeCheck, 5000u);
  nodeCount = 9000;
  checkSearchClock();
  EXPECT_EQ(nextTimeCheck, 13000u);  // reached: the search stops at this check
  nodeLimit = 0;
  nodeCount = 0;
}

}  // namespace
