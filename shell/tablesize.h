#pragma once
// The transposition table's size as the command line and the front ends set it: in entries
// (-T) or in megabytes (-M, the protocol's memory command, UCI's Hash), with the line that
// tells when less memory could be had than was asked for.

#include <cstdint>

#include "search/ttable.h"

// Which protocol hears of a smaller table: a plain line, or a UCI info string.
enum class TableNotice { Plain, Uci };

// Allocates the table with ttableSize entries; when less could be had, says so in one line.
TableAllocation allocateTableTelling(TableNotice notice);

// Gives the table entries each side (a new size takes effect at once) and empties it. Never
// ends the program: without memory for even the smallest table it thinks without one.
void resizeTable(uint32_t entries, TableNotice notice);

// The size of a megabyte count as typed (digits only), or 0 for none in range.
uint32_t readTableMegabytes(const char* text);

// The status listing's line: entries and megabytes of the table as allocated.
void printTableSize();
