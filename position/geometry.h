#pragma once
// Board geometry and the move tables, filled once at start-up and then only read.

#include <cstdint>

extern int8_t distance[64][64];  // king distance (bytes: the tables stay small in the cache)
extern int8_t taxiDistance[64][64];  // rank difference + file difference
extern constinit thread_local int16_t moveBias[16384];  // centre-approach bias, indexed by move code
// Walks over all targets of a piece, ray by ray: rayStep gives the next target,
// rayJump the first target of the next ray. A value equal to the origin ends the walk.
extern uint8_t rayStep[8][64][64];  // [move-table type][origin][current square]
extern uint8_t rayJump[8][64][64];

void buildDistanceTables();
void buildMoveTables();
