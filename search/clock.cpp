#include "search/clock.h"

int32_t clockStart = 0;
int32_t elapsedTime = 0;
int32_t timeControlActive = 1;
int32_t MaxResponseTime = 0;
int32_t tcMoves[3] = {40, 0, 0}, tcMinutes[3] = {5, 0, 0}, tcSeconds[3] = {}, tcIncrement[3] = {};
int32_t tcPeriods = 1;
int32_t tcNextPeriod = 0;
int32_t currentMoves = 0, currentMinutes = 0, currentSeconds = 0, currentIncrement = 0;
int32_t singleMovePeriod = 0;
int32_t timeLeft[2] = {};
int32_t movesLeft[2] = {};
int32_t moveTimeCharge = 0;
int32_t ResponseTime = 0, ExtraTime = 0, AddTime = 0, TCcount = 0;

void checkClock(int) {}
void startTimeControlPeriod() {}
void readTimeControl(const char*) {}
void setOwnClock(const char*) {}
void setOpponentClock(const char*) {}
void adjustMovesLeft(int) {}
void bookOpponentMove() {}
