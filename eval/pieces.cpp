#include "eval/pieces.h"

int32_t rammedPawnPenalty = 5;
int32_t centrePawnBonus = 5;

int32_t scorePawn(int, int) { return 0; }
int32_t scoreKnight(int, int) { return 0; }
int32_t scoreBishop(int, int) { return 0; }
int32_t scoreRook(int, int) { return 0; }
int32_t scoreQueen(int, int) { return 0; }
int32_t scoreKing(int, int) { return 0; }
int32_t scoreThreats(int, int32_t score, int32_t) { return score; }
RayScan scanRays(int, int) { return {0, 0}; }
