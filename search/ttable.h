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

// value mod divisor (divisor > 0) by two multiplications instead of a division, with
// magic = 2^64 / divisor rounded up (remainderMagic); exact for every 32-bit value.
constexpr uint64_t remainderMagic(uint32_t divisor) { return UINT64_MAX / divisor + 1; }
inline uint32_t fastRemainder(uint32_t value, uint64_t magic, uint32_t divisor) {
  const uint64_t fraction = magic * value;
  return static_cast<uint32_t>((static_cast<unsigned __int128>(fraction) * divisor) >> 64);
}

void allocateTable();
void clearTable(int mode);  // 0: empty both tables; otherwise age them
int probeTable(int side, int depth, int ply, int& alpha, int& beta, int& score);
int storeTable(int side, int score, int depth, int ply, int alpha, int beta, Move move);

// How full the tables are, per mille: the share of used slots among the first thousand of
// each side's table (a sample: the slots are filled in no particular order).
int tableFullPermille();
