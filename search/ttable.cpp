// The transposition table: search results of positions kept for the rest of the game,
// replaced by depth first and then by age.

#include "search/ttable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "position/bitboards.h"
#include "position/board.h"
#include "position/movegen.h"
#include "base/memory.h"
#include "base/settings.h"

TableSlot* transpositionTable[2] = {nullptr, nullptr};

constinit thread_local uint16_t ageNow = 0;
constinit thread_local int32_t ageCountdown = 0;
int32_t agePeriod = 0;
int32_t ageBonus[AGE_BONUS_SIZE];
constinit thread_local int32_t tableHits = 0, tableStores = 0, tableCollisions = 0;
void clearTableStatistics() { tableHits = tableStores = tableCollisions = 0; }

namespace {

constexpr int MAX_PROBE_LIMIT = TABLE_SPARE_ENTRIES;

// The search never goes near 255 plies, but the depth setting may exceed it: an entry
// keeps the largest depth its byte can hold.
inline uint8_t depthByte(int depth) {
  return static_cast<uint8_t>(depth < 0 ? 0 : depth > 255 ? 255 : depth);
}

// Deep results age more slowly; beyond the table every depth gets the deepest bonus.
inline uint16_t stampFor(int depth) {
  const int index = depth < 0 ? 0 : depth >= AGE_BONUS_SIZE ? AGE_BONUS_SIZE - 1 : depth;
  return static_cast<uint16_t>(ageNow - ageBonus[index]);
}

// The size and chain length the tables were allocated with; the options may change later.
uint32_t tableSize = 0;
uint64_t tableMagic = 0;  // remainderMagic(tableSize)
int chainLength = 0;

uint64_t (*memoryProbe)() = memoryAvailable;

inline TableSlot* chainStart(int side) {
  return transpositionTable[side & 1] + fastRemainder(hashKey, tableMagic, tableSize);
}

// The spare entries at the end let a chain start at the last index, and let a probe read
// MAX_PROBE_LIMIT entries from any start whatever the chain length.
inline size_t tableEntries() { return static_cast<size_t>(tableSize) + TABLE_SPARE_ENTRIES; }

// A mate score counts plies from the root; the table keeps it counted from the node, so
// that it holds wherever the position comes up again.
inline int fromNode(int stored, int ply) {
  return stored > MATE_SCORE_LIMIT ? stored - ply : stored < -MATE_SCORE_LIMIT ? stored + ply : stored;
}
inline int16_t toNode(int score, int ply) {
  return static_cast<int16_t>(score > MATE_SCORE_LIMIT    ? score + ply
                              : score < -MATE_SCORE_LIMIT ? score - ply
                                                          : score);
}

void releaseTables() {
  for (TableSlot*& table : transpositionTable) {
    std::free(table);
    table = nullptr;
  }
  tableSize = 0;
}

// The most entries each table may have: what seven eighths of the available memory hold
// (the rest is left to the system), both within what one allocation can address.
uint64_t largestAffordable() {
  uint64_t bytes = memoryProbe();
  bytes = bytes == 0 ? UINT64_MAX : bytes / 8 * 7;
  bytes = std::min<uint64_t>(bytes, uint64_t{PTRDIFF_MAX});
  return tableEntriesForBytes(bytes);
}

// Both tables of size entries, their memory written once; false (nothing held) when
// either cannot be had.
bool obtainTables(uint32_t size) {
  tableSize = size;
  for (TableSlot*& table : transpositionTable) {
    table = static_cast<TableSlot*>(std::malloc(tableEntries() * sizeof(TableSlot)));
    if (table == nullptr) {
      releaseTables();
      return false;
    }
    std::memset(static_cast<void*>(table), 0, tableEntries() * sizeof(TableSlot));
  }
  tableMagic = remainderMagic(tableSize);
  return true;
}

}  // namespace

TableAllocation allocateTable() {
  releaseTables();
  if (ttableProbeLimit < 0) ttableProbeLimit = MAX_PROBE_LIMIT;
  if (ttableProbeLimit > MAX_PROBE_LIMIT) ttableProbeLimit = MAX_PROBE_LIMIT;
  chainLength = ttableProbeLimit;
  const uint32_t asked = std::max(ttableSize, SMALLEST_TABLE_ENTRIES);
  uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(asked, largestAffordable()));
  size = std::max(size, SMALLEST_TABLE_ENTRIES);
  while (!obtainTables(size)) {
    if (size == SMALLEST_TABLE_ENTRIES) return TableAllocation::None;
    size = std::max(size / 2, SMALLEST_TABLE_ENTRIES);
  }
  ttableSize = size;
  agePeriod = static_cast<int32_t>(ttableSize / 1024);
  ageBonus[0] = ageBonus[1] = ttableAgeStep;
  for (int k = 2; k < AGE_BONUS_SIZE; ++k) ageBonus[k] = ageBonus[k - 1] / 2;
  return size == asked ? TableAllocation::AsAsked : TableAllocation::Smaller;
}

uint64_t tableMemory() {
  return transpositionTable[WHITE] == nullptr ? 0 : 2 * tableEntries() * sizeof(TableSlot);
}

void setMemoryProbe(uint64_t (*probe)()) { memoryProbe = probe != nullptr ? probe : memoryAvailable; }

void clearTable(int mode) {
  if (mode != 0) {
    ageNow = static_cast<uint16_t>(ageNow + ttableAgeStep / 5);
    return;
  }
  ageCountdown = agePeriod;
  ageNow = static_cast<uint16_t>(ttableAgeStep + 1);
  for (TableSlot* table : transpositionTable)
    if (table != nullptr) std::memset(static_cast<void*>(table), 0, tableEntries() * sizeof(TableSlot));
}

int probeTable(int side, int depth, int ply, int& alpha, int& beta, int& score) {
  if (transpositionTable[side & 1] == nullptr) return 0;
  // Most probes miss: every slot of the chain is compared, without a branch per slot, and
  // the first match is taken.
  TableSlot* const chain = chainStart(side);
  const uint32_t check = hashCheck;
  unsigned matches = 0;
  for (int k = 0; k < MAX_PROBE_LIMIT; ++k) matches |= static_cast<unsigned>(chain[k].check() == check) << k;
  matches &= (1u << chainLength) - 1;
  if (matches == 0) return 0;
  TableSlot& slot = chain[__builtin_ctz(matches)];
  TableEntry entry = slot.read();
  // Another thread may have written the slot since the comparison.
  if (entry.check != check) return 0;

  // Even too shallow an entry names the move to try first.
  entry.stamp = stampFor(entry.depth);
  slot.write(entry);
  hashMove = predictedMove = entry.move;
  const int stored = entry.score;
  // A mate stays a mate at any depth.
  if (entry.depth < depth && stored <= MATE_SCORE_LIMIT && stored >= -MATE_SCORE_LIMIT) return 0;
  ++tableHits;
  const int value = fromNode(stored, ply);
  if (entry.flags == TABLE_EXACT) {
    score = value;
    beta = EXACT_MARKER;
  } else if (entry.flags == TABLE_LOWER_BOUND) {
    // A bound on a mate is counted from the node too: raw, it would claim a mate nearer or
    // farther than the one found wherever the position transposes to another ply.
    if (value > alpha) alpha = value;
  }
  return 1;
}

int storeTable(int side, int score, int depth, int ply, int alpha, int beta, Move move) {
  (void)alpha;
  if (transpositionTable[side & 1] == nullptr) return 0;
  TableSlot* const first = chainStart(side);

  // The victim is the oldest slot of the chain, unless the position already has one.
  TableSlot* target = nullptr;
  TableEntry held{};
  TableSlot* victim = first;
  TableEntry victimEntry = first->read();
  uint16_t victimAge = static_cast<uint16_t>(ageNow - victimEntry.stamp);
  for (int k = 0; k < chainLength; ++k) {
    TableSlot* slot = first + k;
    const TableEntry entry = slot->read();
    if (entry.check == hashCheck) {
      target = slot;
      held = entry;
      break;
    }
    if (k > 0 && static_cast<int>(ageNow) - static_cast<int>(entry.stamp) > victimAge) {
      victim = slot;
      victimEntry = entry;
      victimAge = static_cast<uint16_t>(ageNow - entry.stamp);
    }
  }
  if (target == nullptr) {
    target = victim;
    held = victimEntry;
    ++tableCollisions;
    if (--ageCountdown <= 0) {
      ageCountdown = agePeriod;
      ++ageNow;
    }
  }
  // A deeper result is worth more than a fresh one.
  if (held.depth > depth) return 0;

  TableEntry fresh;
  fresh.stamp = stampFor(depth);
  fresh.check = hashCheck;
  fresh.move = static_cast<uint16_t>(move);
  fresh.depth = depthByte(depth);
  if (score > beta) {
    fresh.flags = TABLE_LOWER_BOUND;
    fresh.score = toNode(beta + 1, ply);
  } else {
    fresh.flags = TABLE_EXACT;
    fresh.score = toNode(score, ply);
  }
  target->write(fresh);
  ++tableStores;
  return 1;
}

int tableFullPermille() {
  constexpr uint32_t SAMPLE = 1000;
  const uint32_t sampled = ttableSize < SAMPLE ? ttableSize : SAMPLE;
  uint32_t used = 0, looked = 0;
  for (const TableSlot* table : transpositionTable) {
    if (table == nullptr) continue;
    for (uint32_t k = 0; k < sampled; ++k) used += table[k].check() != 0 ? 1 : 0;
    looked += sampled;
  }
  return looked == 0 ? 0 : static_cast<int>(used * 1000 / looked);
}

bool tableMoveFits(int side, Move move) {
  if ((move & ~Move{0x3f3f}) != 0) return false;
  const int from = moveFrom(move), to = moveTo(move);
  if (from == to || colorAt[from] != side || colorAt[to] == side) return false;
  const int piece = pieceAt[from];
  const int forward = side == WHITE ? 8 : -8;
  switch (piece) {
    case PAWN:
      if (to == from + forward) return colorAt[to] == NEUTRAL;
      if (to == from + 2 * forward)
        return (from >> 3) == (side == WHITE ? 1 : 6) && colorAt[from + forward] == NEUTRAL &&
               colorAt[to] == NEUTRAL;
      return (jumpTargets[moveType[side][PAWN]][from] & squareBit(to)) != 0 &&
             (colorAt[to] != NEUTRAL || to == epSquare);
    case KING:
      // Castling: two squares along the home rank, the rest the move maker's test.
      if (from == kingHome[side] && (to == from + 2 || to == from - 2)) return true;
      return (jumpTargets[moveType[side][KING]][from] & squareBit(to)) != 0;
    case KNIGHT:
    case BISHOP:
    case ROOK:
    case QUEEN:
      return (attacksOf(piece, side, from) & squareBit(to)) != 0;
    default:
      return false;
  }
}
