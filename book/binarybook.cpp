// The binary book's file: header, records and fingerprint, in a fixed little-endian layout.

#include "book/binarybook.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/settings.h"

int bookFile = -1;
// Copies of the open book's header. A merge raises bookUsed with each newly filled slot, and the
// file's own header follows only when writeHeader is called.
int32_t bookUsed = 0, bookSlots = 0, bookBytes = 0;

namespace {

// The file: fixed little-endian layout whatever the host.

void putWord16(unsigned char* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void putWord32(unsigned char* p, uint32_t v) {
  putWord16(p, uint16_t(v));
  putWord16(p + 2, uint16_t(v >> 16));
}
uint16_t getWord16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
// The high half is widened before the shift; as a uint16_t it would be promoted to int and could
// be shifted into the sign bit.
uint32_t getWord32(const unsigned char* p) { return getWord16(p) | uint32_t(getWord16(p + 2)) << 16; }

constexpr unsigned char FINGERPRINT_TAG[4] = {'V', 'M', 'T', 'B'};

// Records start at byte 12 and fill bookBytes, so 1000 slots (12000 bytes) put the fingerprint at
// 12012.
int64_t fingerprintOffset() { return BOOK_HEADER_SIZE + int64_t(bookBytes); }

// The fingerprint kept behind the recordBytes bytes of records of file; false when none is.
bool readFingerprint(int file, int32_t recordBytes, uint64_t& fingerprint) {
  // The fingerprint fills one record-sized cell: tag, low half, high half. A file ending at its
  // last slot gives a short read and so has none.
  unsigned char bytes[BOOK_RECORD_SIZE];
  if (pread(file, bytes, sizeof bytes, BOOK_HEADER_SIZE + int64_t(recordBytes)) != BOOK_RECORD_SIZE)
    return false;
  if (memcmp(bytes, FINGERPRINT_TAG, sizeof FINGERPRINT_TAG) != 0) return false;
  fingerprint = uint64_t(getWord32(bytes + 8)) << 32 | getWord32(bytes + 4);
  return true;
}

// Writes a new binary book, the header and `slots` empty records, into the open file.
bool writeEmptyBook(int file) {
  BookHeader header{0, bookSize, bookSize * BOOK_RECORD_SIZE};
  writeHeader(file, header);
  // A record whose move is 0 is an empty slot, so zero bytes are all an empty table needs. Blocks
  // hold 1024 records, 12288 bytes: 2500 slots are written as 12288, 12288 and 5424.
  static const unsigned char zeros[BOOK_RECORD_SIZE * 1024] = {};
  int64_t offset = BOOK_HEADER_SIZE;
  int64_t end = BOOK_HEADER_SIZE + int64_t(header.bytes);
  while (offset < end) {
    int64_t chunk = end - offset < int64_t(sizeof zeros) ? end - offset : int64_t(sizeof zeros);
    if (pwrite(file, zeros, size_t(chunk), offset) != chunk) return false;
    offset += chunk;
  }
  return true;
}

enum class Creation { Created, Exists, Failed };

// Creates the binary book whole, so that a start running beside this one never sees it half
// written: the empty book is written under a temporary name and linked to its own name, which
// fails when another start was first.
Creation createBinaryBook(const char* name) {
  // Keeps header plus records within int32_t, which lets writeEmptyBook multiply without overflow;
  // the largest size accepted is 178956969 slots.
  if (bookSize <= 0 || bookSize > (INT32_MAX - BOOK_HEADER_SIZE) / BOOK_RECORD_SIZE) return Creation::Failed;
  std::string temporary = std::string(name) + ".XXXXXX";
  int file = mkstemp(temporary.data());
  if (file < 0) return Creation::Failed;
  // The mask can only be read by setting it, hence the second call. mkstemp creates the file for
  // its owner alone; a mask of 027 turns 0644 into 0640.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(file, 0644 & ~mask);
  bool written = writeEmptyBook(file);
  close(file);
  int linked = written ? link(temporary.c_str(), name) : -1;
  // Saved at once, because unlink may overwrite errno before EEXIST is tested.
  int linkError = errno;
  unlink(temporary.c_str());
  if (!written) return Creation::Failed;
  if (linked != 0 && linkError == EEXIST) return Creation::Exists;
  if (linked != 0) {
    // A file system without links: the book is written in place.
    file = open(name, O_RDWR | O_CREAT | O_EXCL, 0644);
    if (file < 0) return errno == EEXIST ? Creation::Exists : Creation::Failed;
    written = writeEmptyBook(file);
    close(file);
    if (!written) return Creation::Failed;
  }
  printf("creating bookfile %s  %ld %ld\n", name, long(bookSize) * BOOK_RECORD_SIZE, long(bookSize));
  return Creation::Created;
}

}  // namespace

bool readHeader(int file, BookHeader& header) {
  unsigned char bytes[BOOK_HEADER_SIZE];
  if (pread(file, bytes, sizeof bytes, 0) != BOOK_HEADER_SIZE) return false;
  header.used = int32_t(getWord32(bytes));
  header.slots = int32_t(getWord32(bytes + 4));
  header.bytes = int32_t(getWord32(bytes + 8));
  return true;
}

void writeHeader(int file, const BookHeader& header) {
  unsigned char bytes[BOOK_HEADER_SIZE];
  putWord32(bytes, uint32_t(header.used));
  putWord32(bytes + 4, uint32_t(header.slots));
  putWord32(bytes + 8, uint32_t(header.bytes));
  [[maybe_unused]] ssize_t written = pwrite(file, bytes, sizeof bytes, 0);
}

void writeRecord(int64_t offset, const BookRecord& record) {
  unsigned char bytes[BOOK_RECORD_SIZE];
  putWord32(bytes, record.check);
  putWord16(bytes + 4, record.keyHigh);
  putWord16(bytes + 6, record.move);
  putWord16(bytes + 8, record.next);
  putWord16(bytes + 10, record.count);
  [[maybe_unused]] ssize_t written = pwrite(bookFile, bytes, sizeof bytes, offset);
}

bool headerIsBad(const BookHeader& header) {
  // The product is taken in 64 bits, so a huge slot count cannot wrap round to a matching size.
  return header.slots <= 0 || header.used < 0 ||
         int64_t(header.bytes) != int64_t(header.slots) * BOOK_RECORD_SIZE;
}

MergeTarget openBinaryBookForMerge(const char* name) {
  bookFile = open(name, O_RDWR);
  if (bookFile < 0 && errno == ENOENT) {
    if (createBinaryBook(name) == Creation::Failed) return MergeTarget::Unavailable;
    bookFile = open(name, O_RDWR);
  }
  if (bookFile < 0) return MergeTarget::Unavailable;
  // Waits for the lock and retries when a signal interrupts it. The header is read only
  // afterwards, so bookUsed includes what a preceding merge stored.
  while (flock(bookFile, LOCK_EX) != 0 && errno == EINTR) {
  }
  BookHeader header;
  if (!readHeader(bookFile, header) || headerIsBad(header)) {
    close(bookFile);
    bookFile = -1;
    return MergeTarget::BadFormat;
  }
  bookUsed = header.used;
  bookSlots = header.slots;
  bookBytes = header.bytes;
  return MergeTarget::Open;
}

bool readBookRecord(int64_t offset, BookRecord& record) {
  unsigned char bytes[BOOK_RECORD_SIZE];
  // A short read counts as failure, which storeBookMove takes for an empty slot and the lookup for
  // the end of the chain.
  if (bookFile < 0 || pread(bookFile, bytes, sizeof bytes, offset) != BOOK_RECORD_SIZE) return false;
  record.check = getWord32(bytes);
  record.keyHigh = getWord16(bytes + 4);
  record.move = getWord16(bytes + 6);
  record.next = getWord16(bytes + 8);
  record.count = getWord16(bytes + 10);
  return true;
}

uint64_t textFingerprint(FILE* text) {
  uint64_t hash = 0xcbf29ce484222325ull;  // 64-bit FNV-1a
  auto mix = [&hash](unsigned char c) { hash = (hash ^ c) * 0x100000001b3ull; };
  int c;
  while ((c = getc(text)) != EOF) mix(static_cast<unsigned char>(c));
  // The ply limit is hashed low byte first, so the same text with another bookMaxPlies counts as a
  // different one and is merged again.
  for (int shift = 0; shift < 32; shift += 8) mix(static_cast<unsigned char>(uint32_t(bookMaxPlies) >> shift));
  rewind(text);
  return hash;
}

bool fingerprintMatches(uint64_t fingerprint) {
  uint64_t kept = 0;
  return readFingerprint(bookFile, bookBytes, kept) && kept == fingerprint;
}

// mergeInto calls this after the records and the header, so a merge cut short does not leave the
// text marked as merged.
void writeFingerprint(uint64_t fingerprint) {
  unsigned char bytes[BOOK_RECORD_SIZE];
  memcpy(bytes, FINGERPRINT_TAG, sizeof FINGERPRINT_TAG);
  putWord32(bytes + 4, uint32_t(fingerprint));
  putWord32(bytes + 8, uint32_t(fingerprint >> 32));
  [[maybe_unused]] ssize_t written = pwrite(bookFile, bytes, sizeof bytes, fingerprintOffset());
}

bool builtFrom(const std::string& name, FILE* text) {
  // Works on its own descriptor and the size in that file's header, leaving bookFile and bookBytes
  // alone. The text is hashed only if a fingerprint was found.
  const int file = open(name.c_str(), O_RDONLY);
  if (file < 0) return false;
  BookHeader header;
  uint64_t kept = 0;
  const bool found = readHeader(file, header) && !headerIsBad(header) &&
                     readFingerprint(file, header.bytes, kept);
  close(file);
  return found && kept == textFingerprint(text);
}
