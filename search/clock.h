#pragma once
// The clock (whole seconds, in centiseconds), the time-control periods, both sides' clocks,
// and the look for input waiting on standard input.

#include <array>
#include <cstdint>

// All times in centiseconds.
extern int32_t clockStart;
extern int32_t elapsedTime;
extern int32_t timeControlActive;
extern int32_t MaxResponseTime;
extern int32_t tcMoves[3], tcMinutes[3], tcSeconds[3], tcIncrement[3];
extern int32_t tcPeriods;
extern int32_t tcNextPeriod;
extern int32_t currentMoves, currentMinutes, currentSeconds, currentIncrement;
extern int32_t singleMovePeriod;
extern int32_t timeLeft[2];
extern int32_t movesLeft[2];
extern int32_t moveTimeCharge;
extern int32_t ResponseTime, ExtraTime, AddTime, TCcount;
// The most the move being thought about may take, ResponseTime and ExtraTime together:
// the clock less SAFETY_MARGIN under a time control, unbounded otherwise. Set with each
// budget by the move selection.
extern int32_t budgetCeiling;

constexpr int CLOCK_REFRESH = 0;
constexpr int CLOCK_RESTART = 1;  // refresh, check for overrun, start a new interval
constexpr int CLOCK_SEARCH = 2;
constexpr int POINT_A = 1;  // after the opponent's move
constexpr int POINT_B = 2;  // after the program's move

// Moves planned for a period without a move count, by the game's total minutes (20: longer).
constexpr std::array<int32_t, 21> estimatedMoves = {75, 75, 60, 55, 55, 55, 55, 58, 55, 56, 60,
                                                    64, 68, 72, 76, 80, 84, 88, 90, 94, 98};

// Limits of what a time control may ask for. They keep every clock, its sums over periods
// and the budget arithmetic of the search (which doubles and adds times) inside 32 bits.
constexpr int64_t MAX_PERIOD_SECONDS = 5000000;  // about 58 days for one period or one move
constexpr int64_t MAX_PERIOD_MOVES = 10000;
constexpr int64_t MAX_INCREMENT_SECONDS = 3600;
constexpr int64_t MAX_CLOCK_SETTING = MAX_PERIOD_SECONDS * 100;  // largest clock command, cs
constexpr int64_t CLOCK_LIMIT = 1000000000;  // clocks and move times are kept within ±this
// Centiseconds no budget touches: the clock is read in whole seconds, so a move may take up
// to a second more than it measures, and a front end needs a moment to pass the move on.
constexpr int32_t SAFETY_MARGIN = 150;
// The time per move of a control that gives no time at all (no minutes, no seconds, no
// increment): the program still answers, as quickly as a short search allows.
constexpr int32_t NO_TIME_PER_MOVE = 100;

// What a move may take from a clock showing the given centiseconds: all but the margin.
int32_t spendableTime(int32_t clock);
// ExtraTime as an extension asks for it, held so that the budget stays under budgetCeiling.
int32_t extraTimeWithin(int64_t extra);

// The system time in centiseconds, read in whole seconds. It wraps around 2^32; intervals
// are taken as differences, which stay right across the wrap.
int32_t clockNow();
// For tests: clockNow reads the given source instead of the system time (nullptr: the
// system time again), so that the time rules can be driven step by step.
void setTestClock(int32_t (*source)());

void checkClock(int mode);
void startTimeControlPeriod();
void readTimeControl(const char* text);
void setOwnClock(const char* text);
void setOpponentClock(const char* text);
// A front end sends both clocks and then the command that gives the program its side: the
// clocks of this pass belong to roles, and giveClocksToSides stores them to the colours
// the roles now play. forgetGivenClocks starts each pass of the command loop.
void forgetGivenClocks();
void giveClocksToSides();
void adjustMovesLeft(int point);
void bookOpponentMove();
