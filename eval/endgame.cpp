#include "eval/endgame.h"

int32_t scoreBareKing(int) { return 0; }
int32_t kingDistance(int, int, int, int) { return 0; }
bool kpkStrongToMove(int, int, int, int, int, int) { return false; }
bool kpkWeakToMove(int, int, int, int, int, int) { return false; }
