#pragma once
// The transposition table: one table per side to move, indexed by hashKey.

#include <cstdint>

#include "position/types.h"

struct TableEntry {
  uint32_t check;  // hashCheck; 0 in an empty slot
  uint8_t flags;  // 1 exact, 2 lower bound
  uint8_t depth;
  int16_t score;  // mate scores relative to the node
  uint16_t move;
  uint16_t stamp;  // ageNow - ageBonus[depth] at the last store or hit
};

constexpr uint8_t TABLE_EXACT = 1;
constexpr uint8_t TABLE_LOWER_BOUND = 2;
constexpr int AGE_BONUS_SIZE = 36;  // depths 0..35; deeper results share the last entry
constexpr int EXACT_MARKER = -20000;  // written into beta by a probe that found an exact score

// The two tables, [WHITE] and [BLACK] to move: ttableSize + ttableProbeLimit entries each,
// nullptr before allocateTable. Written only by the functions below.
extern TableEntry* transpositionTable[2];

extern uint16_t ageNow;
extern int32_t ageCountdown, agePeriod;
extern int32_t ageBonus[AGE_BONUS_SIZE];
extern int32_t tableHits, tableStores, tableCollisions;

void allocateTable();
void clearTable(int mode);  // 0: empty both tables; otherwise age them
int probeTable(int side, int depth, int ply, int& alpha, int& beta, int& score);
int storeTable(int side, int score, int depth, int ply, int alpha, int beta, Move move);
