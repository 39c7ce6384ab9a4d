/*
 * Allocates, resizes and reports the transposition table, with ttableSize as the shared request
 * that an allocation may lower. A resize allocates only if the memory would differ, then clears
 * the table.
 */
#include "shell/tablesize.h"

#include <cstdio>
#include <cstdlib>

#include "base/catalogue.h"
#include "base/settings.h"
#include "base/text.h"

namespace {

// Megabytes to one decimal, rounded: whole and tenths.
struct Tenths {
  int whole, tenth;
};
Tenths megabytesOf(uint64_t bytes) {
  // Adding 2^19, half the divisor 2^20, rounds to the nearest tenth: 1650000 bytes give 17024288
  // >> 20 = 16, shown as 1.6.
  const uint64_t tenths = (bytes * 10 + (1u << 19)) >> 20;
  return {static_cast<int>(tenths / 10), static_cast<int>(tenths % 10)};
}

void notice(TableNotice to) {
  if (to == TableNotice::Uci) std::fputs("info string ", stdout);
}

}  // namespace

TableAllocation allocateTableTelling(TableNotice to) {
  // Saved before allocateTable can change ttableSize, so the notice can name both sizes.
  const uint32_t asked = ttableSize;
  const TableAllocation outcome = allocateTable();
  if (outcome == TableAllocation::Smaller) {
    const Tenths wanted = megabytesOf(tableBytes(asked)), held = megabytesOf(tableMemory());
    notice(to);
    printMessage(241, wanted.whole, wanted.tenth, static_cast<int>(ttableSize), held.whole,
                 held.tenth);
  }
  return outcome;
}

void resizeTable(uint32_t entries, TableNotice to) {
  // A missing table never counts as the same size, so allocation is tried again.
  const bool sameSize = transpositionTable[WHITE] != nullptr && tableMemory() == tableBytes(entries);
  if (!sameSize) {
    ttableSize = entries;
    if (allocateTableTelling(to) == TableAllocation::None) {
      notice(to);
      printMessage(242);
    }
  }
  // Needed even when the size is unchanged, since a resize promises an empty table.
  clearTable(0);
}

uint32_t readTableMegabytes(const char* text) {
  // Digits only: no blank or sign in front.
  long megabytes = 0;
  if (text == nullptr || *text < '0' || *text > '9' ||
      !readWholeNumber(text, MIN_TABLE_MEGABYTES, MAX_TABLE_MEGABYTES, megabytes))
    return 0;
  return static_cast<uint32_t>(megabytes);
}

void printTableSize() {
  const Tenths held = megabytesOf(tableMemory());
  // Without a table ttableSize is only a request, so 0 is shown.
  const int entries = transpositionTable[WHITE] != nullptr ? static_cast<int>(ttableSize) : 0;
  printMessage(240, entries, held.whole, held.tenth);
}
