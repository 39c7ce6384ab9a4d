#pragma once
// The transposition table: one table per side to move, indexed by hashKey.

#include <atomic>
#include <cstdint>

#include "position/types.h"

// One entry as the probe and the store see it.
struct TableEntry {
  uint32_t check;  // hashCheck; 0 in an empty slot
  uint8_t flags;  // 1 exact, 2 lower bound
  uint8_t depth;
  int16_t score;  // mate scores relative to the node
  uint16_t move;
  uint16_t stamp;  // ageNow - ageBonus[depth] at the last store or hit
};

// One entry as the table keeps it: three 32-bit words that threads searching at once read
// and write without a lock. The first word holds the check word exclusive-ored with the
// bounds word, so that an entry whose check and bounds come from two different stores (one
// thread writing while another reads or writes) shows a wrong check word and is taken for
// another position's. The move word is not covered: a move taken from the table is tested
// against the position anyway (tableMoveFits), and the stamp only orders replacement. An
// empty slot is all zeros, check word 0.
struct TableSlot {
  std::atomic<uint32_t> lock;  // check ^ bounds
  std::atomic<uint32_t> bounds;  // flags, depth << 8, score << 16
  std::atomic<uint32_t> moveStamp;  // move, stamp << 16

  TableEntry read() const {
    const uint32_t b = bounds.load(std::memory_order_relaxed);
    const uint32_t m = moveStamp.load(std::memory_order_relaxed);
    const uint32_t l = lock.load(std::memory_order_relaxed);
    return TableEntry{l ^ b, static_cast<uint8_t>(b), static_cast<uint8_t>(b >> 8),
                      static_cast<int16_t>(b >> 16), static_cast<uint16_t>(m),
                      static_cast<uint16_t>(m >> 16)};
  }
  void write(const TableEntry& e) {
    const uint32_t b = e.flags | uint32_t{e.depth} << 8 | uint32_t{static_cast<uint16_t>(e.score)} << 16;
    const uint32_t m = e.move | uint32_t{e.stamp} << 16;
    bounds.store(b, std::memory_order_relaxed);
    moveStamp.store(m, std::memory_order_relaxed);
    lock.store(e.check ^ b, std::memory_order_relaxed);
  }
  // The check word alone, for the comparison of a probe.
  uint32_t check() const {
    return lock.load(std::memory_order_relaxed) ^ bounds.load(std::memory_order_relaxed);
  }
};
static_assert(sizeof(TableSlot) == sizeof(TableEntry), "a slot keeps an entry in 12 bytes");

constexpr uint8_t TABLE_EXACT = 1;
constexpr uint8_t TABLE_LOWER_BOUND = 2;
constexpr int AGE_BONUS_SIZE = 36;  // depths 0..35; deeper results share the last entry
constexpr int EXACT_MARKER = -20000;  // written into beta by a probe that found an exact score

// The two tables, [WHITE] and [BLACK] to move: ttableSize + TABLE_SPARE_ENTRIES entries
// each, nullptr before allocateTable (and when no memory could be had). Written only by the
// functions below.
extern TableSlot* transpositionTable[2];

extern constinit thread_local uint16_t ageNow;
extern constinit thread_local int32_t ageCountdown;
extern int32_t agePeriod;
extern int32_t ageBonus[AGE_BONUS_SIZE];
extern constinit thread_local int32_t tableHits, tableStores, tableCollisions;
void clearTableStatistics();

// value mod divisor (divisor > 0) by two multiplications instead of a division, with
// magic = 2^64 / divisor rounded up (remainderMagic); exact for every 32-bit value.
constexpr uint64_t remainderMagic(uint32_t divisor) { return UINT64_MAX / divisor + 1; }
// The high 64 bits of fraction * factor, from the two 32-bit halves of fraction, for
// compilers without a 128-bit integer. Neither sum overflows: (2^32 - 1)^2 + 2^32 < 2^64.
constexpr uint64_t highProduct(uint64_t fraction, uint32_t factor) {
  const uint64_t low = (fraction & 0xFFFFFFFFu) * factor;
  const uint64_t high = (fraction >> 32) * factor;
  return (high + (low >> 32)) >> 32;
}
inline uint32_t fastRemainder(uint32_t value, uint64_t magic, uint32_t divisor) {
  const uint64_t fraction = magic * value;
#ifdef __SIZEOF_INT128__
  return static_cast<uint32_t>((static_cast<unsigned __int128>(fraction) * divisor) >> 64);
#else
  return static_cast<uint32_t>(highProduct(fraction, divisor));
#endif
}

// ---- Sizes ---------------------------------------------------------------------------------
// A size in megabytes counts both tables with their spare entries; a table of that size
// holds the most entries that fit in it.

constexpr uint32_t SMALLEST_TABLE_ENTRIES = 8001;
constexpr uint32_t MIN_TABLE_MEGABYTES = 1, MAX_TABLE_MEGABYTES = 32768;
// Large enough that the table still stores and finds entries late in a game at the
// console's and the front ends' usual controls.
constexpr uint32_t DEFAULT_TABLE_MEGABYTES = 64;
// A probe compares this many slots from any start, whatever the chain length, so each
// table has as many spare entries behind its last index.
constexpr int TABLE_SPARE_ENTRIES = 7;

// The memory of both tables with entries each, in bytes.
constexpr uint64_t tableBytes(uint64_t entries) {
  return 2 * (entries + TABLE_SPARE_ENTRIES) * sizeof(TableEntry);
}
// The most entries each table can have in bytes of memory, and in a size of megabytes (at
// least the smallest table).
constexpr uint64_t tableEntriesForBytes(uint64_t bytes) {
  const uint64_t slots = bytes / (2 * sizeof(TableEntry));
  return slots > TABLE_SPARE_ENTRIES ? slots - TABLE_SPARE_ENTRIES : 0;
}
constexpr uint32_t tableEntriesForMegabytes(uint32_t megabytes) {
  const uint64_t entries = tableEntriesForBytes(uint64_t{megabytes} << 20);
  return entries < SMALLEST_TABLE_ENTRIES ? SMALLEST_TABLE_ENTRIES : static_cast<uint32_t>(entries);
}
constexpr uint32_t MAX_TABLE_ENTRIES = tableEntriesForMegabytes(MAX_TABLE_MEGABYTES);

enum class TableAllocation {
  AsAsked,  // ttableSize entries
  Smaller,  // less memory could be had: ttableSize is the size obtained
  None,  // not even the smallest table: no table, ttableSize unchanged
};

// Releases the tables and allocates both with ttableSize entries (at least the smallest
// size), or with the most the memory allows: never more than seven eighths of what the
// machine has available, halved while an allocation fails. The memory is touched at once,
// so that the size is real from the start and a table the system cannot give is never
// found out later in the game. Empties nothing: clearTable(0) follows.
TableAllocation allocateTable();
// The memory the tables hold now, in bytes (0 without a table).
uint64_t tableMemory();
// Replaces the available memory the allocation measures (nullptr: the machine's), for tests.
void setMemoryProbe(uint64_t (*probe)());

void clearTable(int mode);  // 0: empty both tables; otherwise age them
int probeTable(int side, int depth, int ply, int& alpha, int& beta, int& score);
// True when move (a table's 16-bit move code) can be a move of side in the current position:
// one of side's pieces on its origin, none on its destination, and a way there for the
// piece (castling and promotion as the generator makes them). A move from the table is
// taken only then: an entry of another position under the same check word, or one torn by
// two threads, names any squares at all.
bool tableMoveFits(int side, Move move);
int storeTable(int side, int score, int depth, int ply, int alpha, int beta, Move move);

// How full the tables are, per mille: the share of used slots among the first thousand of
// each side's table (a sample: the slots are filled in no particular order).
int tableFullPermille();
