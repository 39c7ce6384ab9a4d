// The clock and the time control: every period form of the time-control text, the prompt,
// refused texts that change nothing, the two clock commands, the booking of the opponent's
// move, the look for waiting input, and the moves-left correction of the main loop.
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
#include "shell/timecontrol.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

// The clock as it read the given number of centiseconds ago (it wraps like the clock).
int32_t ago(int32_t centiseconds) {
  return static_cast<int32_t>(static_cast<uint32_t>(clockNow()) - static_cast<uint32_t>(centiseconds));
}

class ClockTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loadEnglish(); }
  void SetUp() override {
    feedNothing();
    for (int k = 0; k < 3; ++k) tcMoves[k] = tcMinutes[k] = tcSeconds[k] = tcIncrement[k] = 0;
    tcMoves[0] = 40;
    tcMinutes[0] = 5;
    tcPeriods = 1;
    tcNextPeriod = 0;
    currentMoves = currentMinutes = currentSeconds = currentIncrement = 0;
    timeLeft[WHITE] = timeLeft[BLACK] = 0;
    movesLeft[WHITE] = movesLeft[BLACK] = 0;
    MaxResponseTime = 0;
    timeControlActive = 1;
    ResponseTime = ExtraTime = 0;
    iterationDepth = 0;
    settings.searchStopped = 0;
    settings.searchInterrupted = 0;
    settings.computerPlaysBoth = 0;
    settings.suddenDeath = 0;
    computerSide = BLACK;
    opponentSide = WHITE;
    computerTimeSlot = opponentTimeSlot = 0;
    for (int i = 0; i < 4; ++i) computerMoveTimes[i] = opponentMoveTimes[i] = 0;
    gameLength = 0;
    clockStart = clockNow();
  }
};

TEST_F(ClockTest, EveryPeriodFormOfTheTimeControlText) {
  struct Case {
    const char* text;
    int moves, minutes, seconds, increment;  // period 0 as stored
    int active, planned, sudden, clock;  // after the period has started
  };
  const Case cases[] = {
      {"level 5", 0, 5, 0, 0, 1, 55, 1, 30000},
      {"level 40 5", 40, 5, 0, 0, 1, 40, 0, 30000},
      {"level 40 5:30", 40, 5, 30, 0, 1, 40, 0, 33000},
      {"level 0:30 2", 0, 0, 30, 200, 1, 75, 1, 3000},  // (30 + 80) / 60 = 1 minute planned
      {"level 40 5 0", 40, 5, 0, 0, 1, 40, 0, 30000},
      {"level 0 2 12", 0, 2, 0, 1200, 1, 60, 1, 12000},  // (120 + 480) / 60 = 10
      {"level 40 0:30 0", 40, 0, 30, 0, 1, 40, 0, 3000},
      {"level 5: 3", 0, 5, 0, 300, 1, 58, 1, 30000},  // no seconds after the colon; (300 + 120) / 60
      {"level 120", 0, 120, 0, 0, 1, 98, 1, 720000},  // anything past 20 minutes plans 98 moves
      {"tc 30 10", 30, 10, 0, 0, 1, 30, 0, 60000},  // the other time-control word
      {"  level   40   5  ", 40, 5, 0, 0, 1, 40, 0, 30000},
      {"level 0 0 5", 0, 0, 0, 500, 1, 55, 1, 0},  // an increment alone: (40 * 5) / 60 = 3
      {"level 0 0", 0, 0, 0, 0, 0, 0, 0, 0},  // no time: a short fixed time per move
      {"level 40 0 0", 40, 0, 0, 0, 0, 0, 0, 0},
      {"level abc", 0, 0, 0, 0, 0, 0, 0, 0},  // unreadable numbers read as 0
      // Increments with fractions of a second, kept to the centisecond.
      {"level 0 0:15 0.1", 0, 0, 15, 10, 1, 75, 1, 1500},
      {"level 40 1 0.5", 40, 1, 0, 50, 1, 40, 0, 6000},
      {"level 0 2 1.25", 0, 2, 0, 125, 1, 60, 1, 12000},
      {"level 0:30 .5", 0, 0, 30, 50, 1, 75, 1, 3000},
      {"level 0 1 0.999", 0, 1, 0, 99, 1, 75, 1, 6000},  // past the hundredths: cut off
      {"level 0 0 0.05", 0, 0, 0, 5, 1, 75, 1, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    readTimeControl(c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tcPeriods, 1);
    EXPECT_EQ(tcMoves[0], c.moves);
    EXPECT_EQ(tcMinutes[0], c.minutes);
    EXPECT_EQ(tcSeconds[0], c.seconds);
    EXPECT_EQ(tcIncrement[0], c.increment);
    EXPECT_EQ(timeControlActive, c.active);
    EXPECT_EQ(movesLeft[WHITE], c.planned);
    EXPECT_EQ(movesLeft[BLACK], c.planned);
    EXPECT_EQ(settings.suddenDeath, c.sudden);
    EXPECT_EQ(timeLeft[WHITE], c.clock);
    EXPECT_EQ(timeLeft[BLACK], c.clock);
    EXPECT_EQ(currentIncrement, c.increment);
    EXPECT_EQ(MaxResponseTime, c.active ? 0 : NO_TIME_PER_MOVE);
  }
}

TEST_F(ClockTest, AFixedTimePerMoveFromTheFrontEnd) {
  struct Case {
    const char* text;
    int perMove;  // MaxResponseTime
  } cases[] = {{"st 1", 100}, {"st 30", 3000}, {"st 0.5", 50}, {"st 2.25", 225},
               {"st 0", NO_TIME_PER_MOVE}, {"st", NO_TIME_PER_MOVE}, {"st abc", NO_TIME_PER_MOVE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    readTimeControl("level 40 5 2");
    setTimePerMove(c.text);
    EXPECT_EQ(MaxResponseTime, c.perMove);
    EXPECT_EQ(timeControlActive, 0);
    EXPECT_EQ(singleMovePeriod, 0);
    EXPECT_EQ(currentIncrement, 0);
    EXPECT_EQ(tcPeriods, 1);
    EXPECT_EQ(tcMinutes[0] + tcSeconds[0] + tcMoves[0] + tcIncrement[0], 0);
    // A new game keeps it: its period has no time.
    timeLeft[WHITE] = timeLeft[BLACK] = 0;
    tcNextPeriod = 0;
    startTimeControlPeriod();
    EXPECT_EQ(timeControlActive, 0);
    EXPECT_EQ(MaxResponseTime, c.perMove);
  }
  // A refused time changes nothing; a level after st brings the clock back.
  for (const char* refused : {"st -1", "st 5000001"}) {
    const std::string out = printedBy([refused] { setTimePerMove(refused); });
    EXPECT_EQ(out, std::string(message(220)) + "\n");
    EXPECT_EQ(MaxResponseTime, NO_TIME_PER_MOVE);
  }
  readTimeControl("level 40 5");
  EXPECT_EQ(timeControlActive, 1);
  EXPECT_EQ(timeLeft[WHITE], 30000);
}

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

TEST_F(ClockTest, OneMovePerPeriodIsAFixedTimePerMove) {
  readTimeControl("level 1 0:10");
  EXPECT_EQ(timeControlActive, 0);
  EXPECT_EQ(MaxResponseTime, 1000);
  EXPECT_EQ(singleMovePeriod, 1);
}

TEST_F(ClockTest, AnEmptyTextPromptsAndFurtherPeriodsFollowAPlus) {
  feedInput("40 5 +\n20 10+\n 0:30 + \n1 1\n");
  const std::string out = printedBy([] { readTimeControl("level"); });
  const std::string prompt = message(61);
  // The first prompt, then one per '+'; after three periods nothing more is read.
  EXPECT_EQ(out, prompt + prompt + prompt);
  ASSERT_EQ(tcPeriods, 3);
  EXPECT_EQ(tcMoves[0], 40);
  EXPECT_EQ(tcMinutes[0], 5);
  EXPECT_EQ(tcMoves[1], 20);
  EXPECT_EQ(tcMinutes[1], 10);
  EXPECT_EQ(tcMoves[2], 0);
  EXPECT_EQ(tcSeconds[2], 30);
  char line[LINE_BUFFER];
  ASSERT_TRUE(readLine(line, sizeof line));
  EXPECT_STREQ(line, "1 1");

  // Each period adds its time to what is left; the last one repeats.
  EXPECT_EQ(timeLeft[WHITE], 30000);
  startTimeControlPeriod();
  EXPECT_EQ(timeLeft[WHITE], 90000);
  EXPECT_EQ(movesLeft[BLACK], 20);
  startTimeControlPeriod();
  EXPECT_EQ(timeLeft[WHITE], 93000);
  EXPECT_EQ(movesLeft[BLACK], 75);
  EXPECT_EQ(settings.suddenDeath, 1);
  startTimeControlPeriod();
  EXPECT_EQ(timeLeft[WHITE], 96000);
  EXPECT_EQ(tcNextPeriod, 3);
}

TEST_F(ClockTest, ThePromptAtTheEndOfInputGivesNoTimeControl) {
  feedInput("");
  readTimeControl("level");
  EXPECT_EQ(tcPeriods, 1);
  EXPECT_EQ(timeControlActive, 0);
  EXPECT_EQ(MaxResponseTime, NO_TIME_PER_MOVE);  // and still no move without a bound
}

TEST_F(ClockTest, RefusedTimeControlsChangeNothing) {
  readTimeControl("level 40 5");
  timeLeft[WHITE] = 12345;
  movesLeft[WHITE] = 17;
  const char* refused[] = {
      "level -5",       "level 40 -5",         "level 40 5 -1",   "level -40 5",
      "level 40 5:-30", "level 99999999999999", "level 40 83334",  "level 40 5 3601",
      "level 10001 5",  "level 0:5000001",     "tc 1 99999999999", "level 40 5 -0.5",
      "level 0 1 3600.01"};
  for (const char* text : refused) {
    const std::string out = printedBy([text] { readTimeControl(text); });
    SCOPED_TRACE(text);
    EXPECT_EQ(out, std::string(message(220)) + "\n");
    EXPECT_EQ(tcPeriods, 1);
    EXPECT_EQ(tcMoves[0], 40);
    EXPECT_EQ(tcMinutes[0], 5);
    EXPECT_EQ(timeLeft[WHITE], 12345);
    EXPECT_EQ(movesLeft[WHITE], 17);
    EXPECT_EQ(timeControlActive, 1);
  }
  // A bad second period refuses the first as well.
  feedInput("20 -1\n");
  printedBy([] { readTimeControl("level 30 1 +"); });
  EXPECT_EQ(tcMoves[0], 40);
  // The largest accepted values stay clear of overflow.
  readTimeControl("level 10000 83333 3600");
  EXPECT_EQ(timeLeft[WHITE], 83333 * 6000);
}

TEST_F(ClockTest, ClockCommands) {
  struct Case {
    const char* text;
    int clock, moves;
  };
  const Case cases[] = {
      // The clock as the command says, to the centisecond: the margin of the budget, not
      // the clock, covers the front end's lag. Never below 10 cs.
      {"time 30000", 30000, 40}, {"time 0:05", 500, 40},   {"time 0", 10, 40},
      {"time", 10, 40},          {"time abc", 10, 40},     {"time -500", 10, 40},
      {"time 9", 10, 40},        {"time 11", 11, 40},      {"time 30000 25", 30000, 25},
      {"time 3:00 0", 18000, 40}, {"time 500000000", 500000000, 40}, {"time 137", 137, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    movesLeft[BLACK] = 40;
    timeLeft[BLACK] = 30000;
    computerMoveTimes[0] = 0;
    setOwnClock(c.text);
    EXPECT_EQ(timeLeft[BLACK], c.clock);
    EXPECT_EQ(movesLeft[BLACK], c.moves);
    EXPECT_EQ(computerMoveTimes[0], 30000 - c.clock);  // the time the clock says was spent
    EXPECT_EQ(timeLeft[WHITE], 0);
  }
  for (const char* text : {"time 500000001", "time 99999999999", "time 30000 -3", "time 30000 10001",
                           "otim 99999:00"}) {
    SCOPED_TRACE(text);
    timeLeft[BLACK] = timeLeft[WHITE] = 30000;
    movesLeft[BLACK] = movesLeft[WHITE] = 40;
    const int32_t start = clockStart;
    const std::string out = printedBy([text] {
      if (text[0] == 'o')
        setOpponentClock(text);
      else
        setOwnClock(text);
    });
    EXPECT_EQ(out, std::string(message(220)) + "\n");
    EXPECT_EQ(timeLeft[BLACK], 30000);
    EXPECT_EQ(timeLeft[WHITE], 30000);
    EXPECT_EQ(movesLeft[BLACK], 40);
    EXPECT_EQ(clockStart, start);
  }
}

TEST_F(ClockTest, TheOpponentsClockComesOutAsSetWhenItsMoveIsBooked) {
  readTimeControl("level 40 5");
  gameLength = 1;
  clockStart = ago(1500);  // White has been thinking for 15 s
  setOpponentClock("otim 20000 30");
  EXPECT_EQ(movesLeft[WHITE], 30);
  EXPECT_EQ(timeLeft[WHITE], 30000);  // changed only when the move is booked
  bookOpponentMove();
  // 20000 less the time since the command: a busy machine may take a moment.
  EXPECT_LE(timeLeft[WHITE], 20000);
  EXPECT_GE(timeLeft[WHITE], 20000 - 100);
  EXPECT_EQ(movesLeft[WHITE], 29);
}

TEST_F(ClockTest, BookingTheOpponentsMove) {
  readTimeControl("level 0:30 2");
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
  readTimeControl("level 1 0:10");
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
  readTimeControl("level 5");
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
  readTimeControl("level 40 5");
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
  readTimeControl("level 40 5 2");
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
    readTimeControl("level 2 0:10 0");
    computerSide = WHITE;
    opponentSide = BLACK;
    gameLength = 4;
    if (given) {
      setOwnClock("time 1900");
      setOpponentClock("otim 1950");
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
  readTimeControl("level 2 0:10 0");
  setOwnClock("time 700");
  timeLeft[WHITE] = 800;
  movesLeft[BLACK] = 0;
  adjustMovesLeft(POINT_B);
  EXPECT_EQ(timeLeft[BLACK], 700);
  EXPECT_EQ(timeLeft[WHITE], 800);
  EXPECT_EQ(movesLeft[BLACK], 2);
  // A new time control is the console's again until the next clock command.
  readTimeControl("level 2 0:10 0");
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
