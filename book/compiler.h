#pragma once
// The opening book: the text book merged into the binary book, and the open binary book.

#include <cstdint>
#include <cstdio>

#include "position/types.h"

constexpr uint16_t BOOK_LAST = 0x4000;  // newest record of its position
constexpr uint16_t BOOK_BAD = 0x8000;  // a "?" move: never chosen
constexpr int BOOK_HEADER_SIZE = 12;
constexpr int BOOK_RECORD_SIZE = 12;

// File layout, little-endian.
struct BookHeader {
  int32_t used;
  int32_t slots;
  int32_t bytes;  // slots * 12
};
struct BookRecord {
  uint32_t check;
  uint16_t keyHigh;  // bits 16..31 of hashKey, bit 0 the side to move
  uint16_t move;  // from << 8 | to, with BOOK_LAST and BOOK_BAD; 0 marks an empty slot
  uint16_t next;
  uint16_t count;
};

extern int bookFile;  // descriptor of the open binary book, -1 when none
extern int32_t bookUsed, bookSlots, bookBytes;

void loadBook();
int readBookMove(FILE* textFile, int side, int plyCount, char* title, Move& move);
int parseBookMove(const char* token, int plyCount, Move& move);
void resetForBook();

// Positioned reads of the open binary book; false when nothing could be read.
bool readBookRecord(int64_t offset, BookRecord& record);
