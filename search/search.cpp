// The alpha-beta search (stub while the real one is written).
#include "search/search.h"

uint32_t nodeCount = 0;
uint32_t nextTimeCheck = 0;
int32_t iterationDepth = 0;
int32_t plyLimit = 0;
int32_t rootStage = 0;
int32_t backgroundSearch = 0;
int32_t inNullSearch = 0;
int32_t onPrincipalPath = 0;

int32_t expectedScore[PLY_TABLE_SIZE];
int32_t recaptureSquare[PLY_TABLE_SIZE];
int32_t seventhRankPush[PLY_TABLE_SIZE];
int32_t checkMark[PLY_TABLE_SIZE];
int32_t queenCheckSquare[PLY_TABLE_SIZE];

int32_t search(int, int, int, int, int, int, Move[], int& repetitions, int) {
  repetitions = 0;
  return 0;
}
int pickBest(int, int) { return 0; }
void clearRepetitionCounts() {}
int scanRepetitions() { return 0; }
