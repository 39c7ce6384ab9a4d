#include "position/geometry.h"

int32_t distance[64][64];
int32_t taxiDistance[64][64];
int16_t moveBias[16384];
uint8_t rayStep[8][64][64];
uint8_t rayJump[8][64][64];

void buildDistanceTables() {}
void buildMoveTables() {}
