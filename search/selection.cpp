// Move selection (stub while the real one is written).
#include "search/selection.h"

int32_t rootScore = 0;
int32_t expectedRootScore = 0;
int32_t previousRootScore = 0;
int32_t rootAlpha = 0, rootBeta = 0;
int32_t windowSlack = 0;
int32_t rootRepetitions = 0;
Move rootLine[ROOT_LINE_SIZE];
int32_t bookHit = 0;
int32_t failLowCount = 0, failHighCount = 0;
int32_t extensionGranted = 0;
int32_t sideToMove = WHITE;
const char* resultText = nullptr;

void chooseMove(int, int) {}
void resetSearchStatistics() {}
