// The time commands: every period form of the time-control text, the prompt, a fixed time
// per move, refused texts that change nothing, the two clock commands.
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


class TimeCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loadEnglish(); }
  void SetUp() override { freshClock(); }
};

TEST_F(TimeCommands, EveryPeriodFormOfTheTimeControlText) {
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

TEST_F(TimeCommands, AFixedTimePerMoveFromTheFrontEnd) {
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

TEST_F(TimeCommands, OneMovePerPeriodIsAFixedTimePerMove) {
  readTimeControl("level 1 0:10");
  EXPECT_EQ(timeControlActive, 0);
  EXPECT_EQ(MaxResponseTime, 1000);
  EXPECT_EQ(singleMovePeriod, 1);
}

TEST_F(TimeCommands, AnEmptyTextPromptsAndFurtherPeriodsFollowAPlus) {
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

TEST_F(TimeCommands, ThePromptAtTheEndOfInputGivesNoTimeControl) {
  feedInput("");
  readTimeControl("level");
  EXPECT_EQ(tcPeriods, 1);
  EXPECT_EQ(timeControlActive, 0);
  EXPECT_EQ(MaxResponseTime, NO_TIME_PER_MOVE);  // and still no move without a bound
}

TEST_F(TimeCommands, RefusedTimeControlsChangeNothing) {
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

TEST_F(TimeCommands, ClockCommands) {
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

TEST_F(TimeCommands, TheOpponentsClockComesOutAsSetWhenItsMoveIsBooked) {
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

}  // namespace
