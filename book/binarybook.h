#pragma once
// The binary book: its file layout, the open book's header values, the positioned reads and
// writes of its records, and the fingerprint of the text merged into it.

#include <cstdint>
#include <cstdio>
#include <string>

#include "position/types.h"

constexpr uint16_t BOOK_LAST = 0x4000;  // newest record of its position
constexpr uint16_t BOOK_BAD = 0x8000;  // a "?" move: never chosen
constexpr int BOOK_HEADER_SIZE = 12;
constexpr int BOOK_RECORD_SIZE = 12;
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

// The open binary book, set by the merge and by opening the book for the lookup.
extern int bookFile;  // descriptor of the open binary book, -1 when none
extern int32_t bookUsed, bookSlots, bookBytes;

// The file, read and written in its fixed little-endian layout whatever the host.
bool readHeader(int file, BookHeader& header);
void writeHeader(int file, const BookHeader& header);
void writeRecord(int64_t offset, const BookRecord& record);  // into the open binary book
// A header that would make the probe arithmetic meaningless: a size that disagrees with the
// slot count, no slots at all (every home slot is a division by it), or a negative count.
bool headerIsBad(const BookHeader& header);

enum class MergeTarget { Open, Unavailable, BadFormat };

// Opens the binary book for merging, creating it when it does not exist, and holds an
// exclusive lock on it: a second start in the same directory waits here until the first has
// merged, so that no count update is lost.
MergeTarget openBinaryBookForMerge(const char* name);

// The text book's fingerprint. A text book is merged once: the binary book keeps, after its
// last slot, the fingerprint of the text last merged into it (with the ply limit it was merged
// with), and a start that finds the same text does not count its lines again. A binary book
// without the fingerprint (one written before it was kept) is merged once more and gets it.
uint64_t textFingerprint(FILE* text);
bool fingerprintMatches(uint64_t fingerprint);  // of the open binary book
void writeFingerprint(uint64_t fingerprint);
// Whether the binary book `name` was merged from exactly this text (and nothing else).
bool builtFrom(const std::string& name, FILE* text);
