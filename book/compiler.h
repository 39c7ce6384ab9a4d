#pragma once
// The opening book: the text book merged into the binary book, and the open binary book.

#include <cstdint>
#include <cstdio>

#include "position/types.h"

constexpr uint16_t BOOK_LAST = 0x4000;  // newest record of its position
constexpr uint16_t BOOK_BAD = 0x8000;  // a "?" move: never chosen
constexpr int BOOK_HEADER_SIZE = 12;
constexpr int BOOK_RECORD_SIZE = 12;
constexpr int BOOK_TITLE_SIZE = 1024;  // title buffer handed to readBookMove, terminator included
constexpr int BOOK_TOKEN_SIZE = 1000;  // longest move text kept, terminator included
constexpr uint16_t BOOK_COUNT_LIMIT = 0xffff;  // a count stays here instead of wrapping to 0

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

// Merges the text book into the binary book (created when missing) and opens the binary book
// for probing. Without a text book in the working folder or named by -b, the installed text
// is the text book, and its installed binary book is probed as it is unless the folder has a
// binary book of its own (or -B names one). When the working folder cannot hold the binary
// book, the installed one or a copy in the user's cache folder is used, said on standard
// error. A binary book of bad format ends the process with status 1 when stopOnDamagedBook
// is set (the console); otherwise the program goes on without a book.
void loadBook();
extern bool stopOnDamagedBook;  // set by start-up: true at a console, false under a front end
constexpr const char* DEFAULT_BINARY_BOOK = "velmarch.dat";
// The same without the report and the exit: false on a binary book of bad format, which is
// then left open (probing) or closed (merging) and the board is not reset.
bool openBook();
// title must hold BOOK_TITLE_SIZE bytes. Returns -1 at end of file, 0 when the game line ends,
// 1 when a move was read and made (move: from << 8 | to, plus 0x8000 for a "?" move).
int readBookMove(FILE* textFile, int side, int plyCount, char* title, Move& move);
int parseBookMove(const char* token, int plyCount, Move& move);
void resetForBook();

// Positioned reads of the open binary book; false when nothing could be read.
bool readBookRecord(int64_t offset, BookRecord& record);

// Probe-chain helpers shared by the merge and the lookup.
inline int64_t bookHomeOffset(uint32_t key, int32_t slots) {
  return (int64_t(key % uint32_t(slots)) + 1) * BOOK_RECORD_SIZE;
}
inline int64_t bookNextOffset(int64_t offset, int32_t bytes) {
  offset += BOOK_RECORD_SIZE;
  return offset > bytes ? BOOK_RECORD_SIZE : offset;
}
inline uint16_t bookKeyHigh(uint32_t key, int side) { return uint16_t(((key >> 16) & 0xfffe) | side); }
