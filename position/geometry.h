#pragma once
// Board geometry, the move tables and their bit-set forms, filled once at start-up and
// then only read.

#include <cstdint>

#include "position/types.h"

extern int8_t distance[64][64];  // king distance (bytes: the tables stay small in the cache)
extern int8_t taxiDistance[64][64];  // rank difference + file difference
extern constinit thread_local int16_t moveBias[16384];  // centre-approach bias, indexed by move code
// Walks over all targets of a piece, ray by ray: rayStep gives the next target,
// rayJump the first target of the next ray. A value equal to the origin ends the walk.
extern uint8_t rayStep[8][64][64];  // [move-table type][origin][current square]
extern uint8_t rayJump[8][64][64];

// The bit-set forms of the move tables.

// Targets of a piece that does not slide, by move-table type and origin: the squares its
// rayJump walk visits (for a pawn type its capture squares only).
extern SquareSet jumpTargets[8][64];
// The eight lines from a square to the edge, in the order north, east, north-east,
// north-west (bits rise along them), then south, west, south-west, south-east.
extern SquareSet lineFrom[8][64];
extern uint8_t lineLength[8][64];  // squares on each of those lines
extern SquareSet diagonalLines[64];  // the four diagonal lines together
extern SquareSet straightLines[64];  // the rank and the file

void buildDistanceTables();
void buildMoveTables();
// Fills the bit-set tables from the move tables; buildMoveTables calls it.
void buildAttackSets();
