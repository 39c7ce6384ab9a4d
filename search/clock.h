#pragma once
// The clock (whole seconds, in centiseconds), the time-control periods, both sides' clocks,
// and the look for input waiting on standard input.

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

constexpr int CLOCK_REFRESH = 0;
constexpr int CLOCK_RESTART = 1;  // refresh, check for overrun, start a new interval
constexpr int CLOCK_SEARCH = 2;
constexpr int POINT_A = 1;  // after the opponent's move
constexpr int POINT_B = 2;  // after the program's move

void checkClock(int mode);
void startTimeControlPeriod();
void readTimeControl(const char* text);
void setOwnClock(const char* text);
void setOpponentClock(const char* text);
void adjustMovesLeft(int point);
void bookOpponentMove();
