#include "search/posfile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

#include "position/board.h"
#include "position/movegen.h"
#include "base/catalogue.h"

FILE* positionFile = nullptr;
int64_t positionFileRecords = 0;
int32_t fileHits = 0, fileStores = 0;
void clearFileStatistics() { fileHits = fileStores = 0; }

namespace {

constexpr const char* POSITION_FILE_NAME = "velmarch.has";
constexpr int MAX_RECORD_DEPTH = 35;  // deeper records are reported as damage by -t
constexpr int CHAIN_LENGTH = 6;
constexpr int WRITE_BLOCK = 64;  // records per write when the file is cleared

// Record layout: 32 bytes of board image, from, to, flags, depth, score (high byte first).
constexpr int IMAGE_SIZE = 32;
constexpr int FROM_OFFSET = 32;
constexpr int TO_OFFSET = 33;
constexpr int FLAGS_OFFSET = 34;
constexpr int DEPTH_OFFSET = 35;
constexpr int SCORE_OFFSET = 36;

constexpr uint8_t BOUND_EXACT = 1;
constexpr uint8_t BOUND_LOWER = 2;
constexpr uint8_t BOUND_UPPER = 4;
constexpr uint8_t QUEEN_SIDE_RIGHTS = 0x10;
constexpr uint8_t KING_SIDE_RIGHTS = 0x08;
constexpr uint8_t CASTLING_BITS = QUEEN_SIDE_RIGHTS | KING_SIDE_RIGHTS;

constexpr int EXACT_MARKER = -20000;  // tells the search the probed score is exact

using Record = std::array<uint8_t, POSITION_RECORD_SIZE>;

// One nibble per square: the piece type, plus 8 unless a white piece stands there.
void buildBoardImage(Record& record) {
  for (int i = 0; i < IMAGE_SIZE; ++i) {
    int high = (pieceAt[2 * i] & 7) | (colorAt[2 * i] != WHITE ? 8 : 0);
    int low = (pieceAt[2 * i + 1] & 7) | (colorAt[2 * i + 1] != WHITE ? 8 : 0);
    record[i] = static_cast<uint8_t>(high << 4 | low);
  }
}

// The side's castling rights: king and rook never moved, read from their home squares.
uint8_t castlingBits(int side) {
  if (movedCount[kingHome[side]] != 0) return 0;
  Square queenRook = side == WHITE ? 0 : 56;
  Square kingRook = side == WHITE ? 7 : 63;
  uint8_t bits = 0;
  if (movedCount[queenRook] == 0) bits |= QUEEN_SIDE_RIGHTS;
  if (movedCount[kingRook] == 0) bits |= KING_SIDE_RIGHTS;
  return bits;
}

// The side to move is not in the record; it picks the chain through bit 0 of the key.
int64_t firstSlot(int side) {
  uint32_t key = (hashKey & ~1u) | static_cast<uint32_t>(side & 1);
  return static_cast<int64_t>(key % static_cast<uint64_t>(positionFileRecords));
}

// Records are read and written with one positioned call each, past the stream's buffer:
// a stored record is in the file at once, whole, so that the termination signal (or a
// harder end) can lose at most the record being written and never leave half of one.
bool readRecord(int64_t slot, Record& record) {
  const off_t offset = static_cast<off_t>(slot) * POSITION_RECORD_SIZE;
  return pread(fileno(positionFile), record.data(), POSITION_RECORD_SIZE, offset) ==
         POSITION_RECORD_SIZE;
}

bool writeRecord(int64_t slot, const Record& record) {
  const off_t offset = static_cast<off_t>(slot) * POSITION_RECORD_SIZE;
  return pwrite(fileno(positionFile), record.data(), POSITION_RECORD_SIZE, offset) ==
         POSITION_RECORD_SIZE;
}

bool sameBoard(const Record& a, const Record& b) {
  return std::memcmp(a.data(), b.data(), IMAGE_SIZE) == 0;
}

int storedScore(const Record& record) {
  return static_cast<int16_t>(record[SCORE_OFFSET] << 8 | record[SCORE_OFFSET + 1]);
}

// Whole records in the open file; a file shorter than one record holds none.
int64_t countRecords(FILE* file) {
  if (fseeko(file, 0, SEEK_END) != 0) return 0;
  off_t size = ftello(file);
  if (size < 0) return 0;
  return static_cast<int64_t>(size) / POSITION_RECORD_SIZE;
}

// A file that cannot be read or written any more is dropped; play goes on without it.
void abandonPositionFile() {
  std::fprintf(stderr, "hashfile: %s\n", std::strerror(errno != 0 ? errno : EIO));
  closePositionFile();
}

}  // namespace

void createPositionFile(int64_t count) {
  FILE* file = std::fopen(POSITION_FILE_NAME, "r+b");
  if (file != nullptr) {
    int64_t existing = countRecords(file);
    if (existing > count) count = existing;
    std::rewind(file);
  } else {
    file = std::fopen(POSITION_FILE_NAME, "w+b");
  }
  if (file == nullptr) {
    printMessage(50, POSITION_FILE_NAME);
    return;
  }
  printMessage(66);
  static const Record emptyRecords[WRITE_BLOCK] = {};
  bool written = true;
  for (int64_t left = count; left > 0 && written;) {
    size_t block = left < WRITE_BLOCK ? static_cast<size_t>(left) : WRITE_BLOCK;
    written = std::fwrite(emptyRecords, POSITION_RECORD_SIZE, block, file) == block;
    left -= static_cast<int64_t>(block);
  }
  if (std::fclose(file) != 0) written = false;
  if (!written) std::fprintf(stderr, "hashfile: %s\n", std::strerror(errno != 0 ? errno : EIO));
}

void openPositionFile() {
  closePositionFile();
  FILE* file = std::fopen(POSITION_FILE_NAME, "r+b");
  if (file == nullptr) return;
  std::setvbuf(file, nullptr, _IONBF, 0);  // the listing's reads share nothing buffered
  int64_t records = countRecords(file);
  if (records == 0) {
    std::fclose(file);
    return;
  }
  positionFile = file;
  positionFileRecords = records;
}

void closePositionFile() {
  if (positionFile != nullptr) std::fclose(positionFile);
  positionFile = nullptr;
  positionFileRecords = 0;
}

void listPositionFile() {
  bool openedHere = false;
  if (positionFile == nullptr) {
    openPositionFile();
    if (positionFile == nullptr) return;
    openedHere = true;
  }
  printMessage(49);
  long perDepth[MAX_RECORD_DEPTH + 1] = {};
  long used = 0;
  if (fseeko(positionFile, 0, SEEK_SET) == 0) {
    static Record block[WRITE_BLOCK];
    for (int64_t left = positionFileRecords; left > 0;) {
      size_t wanted = left < WRITE_BLOCK ? static_cast<size_t>(left) : WRITE_BLOCK;
      size_t got = std::fread(block, POSITION_RECORD_SIZE, wanted, positionFile);
      for (size_t i = 0; i < got; ++i) {
        int recordDepth = block[i][DEPTH_OFFSET];
        if (recordDepth > MAX_RECORD_DEPTH) {
          std::fputs("ERROR\n", stdout);
          std::exit(1);
        }
        if (recordDepth != 0) {
          ++perDepth[recordDepth];
          ++used;
        }
      }
      if (got < wanted) break;
      left -= static_cast<int64_t>(got);
    }
  }
  // The text prints ints; a count past their range shows as the largest int.
  auto asInt = [](int64_t count) { return static_cast<int>(std::min<int64_t>(count, INT32_MAX)); };
  printMessage(109, asInt(used), asInt(positionFileRecords));
  for (int d = 1; d <= MAX_RECORD_DEPTH; ++d)
    if (perDepth[d] != 0) std::printf(" %d:%ld", d, perDepth[d]);
  std::fputs("\n", stdout);
  if (openedHere) closePositionFile();
}

int probeFile(int side, int depth, int ply, int& alpha, int& beta, int& score) {
  if (positionFile == nullptr || positionFileRecords <= 0) return 0;
  Record current;
  buildBoardImage(current);
  uint8_t rights = castlingBits(side);
  int64_t slot = firstSlot(side);
  for (int k = 0; k < CHAIN_LENGTH; ++k) {
    Record stored;
    if (!readRecord((slot + 2 * k) % positionFileRecords, stored)) return 0;
    if (stored[DEPTH_OFFSET] == 0) return 0;
    if (!sameBoard(stored, current) || stored[DEPTH_OFFSET] < depth ||
        (stored[FLAGS_OFFSET] & CASTLING_BITS) != rights)
      continue;

    ++fileHits;
    predictedMove = stored[FROM_OFFSET] * 256 + stored[TO_OFFSET];
    // Mate scores are kept as distance from this node; make them distance from the root.
    int value = storedScore(stored);
    if (value > MATE_SCORE_LIMIT)
      value -= ply;
    else if (value < -MATE_SCORE_LIMIT)
      value += ply;
    score = value;
    uint8_t bound = stored[FLAGS_OFFSET] & ~CASTLING_BITS;
    if (bound == BOUND_EXACT) {
      beta = EXACT_MARKER;
    } else if (bound == BOUND_LOWER) {
      if (value > alpha) alpha = value - 1;
    } else if (bound == BOUND_UPPER) {
      if (value < beta) beta = value + 1;
    }
    return 1;
  }
  return 0;
}

void storeFile(int side, int score, int depth, int ply, int alpha, int beta, int from, int to) {
  if (positionFile == nullptr || positionFileRecords <= 0) return;
  // Depth 0 marks an empty record, and -t takes anything above 35 for damage.
  if (depth < 1 || depth > MAX_RECORD_DEPTH) return;

  Record fresh;
  buildBoardImage(fresh);
  fresh[FROM_OFFSET] = static_cast<uint8_t>(from);
  fresh[TO_OFFSET] = static_cast<uint8_t>(to);
  uint8_t bound = score < alpha ? BOUND_UPPER : score <= beta ? BOUND_EXACT : BOUND_LOWER;
  fresh[FLAGS_OFFSET] = bound | castlingBits(side);
  fresh[DEPTH_OFFSET] = static_cast<uint8_t>(depth);
  int value = score;
  if (value > MATE_SCORE_LIMIT)
    value += ply;
  else if (value < -MATE_SCORE_LIMIT)
    value -= ply;
  uint16_t word = static_cast<uint16_t>(static_cast<int16_t>(value));
  fresh[SCORE_OFFSET] = static_cast<uint8_t>(word >> 8);
  fresh[SCORE_OFFSET + 1] = static_cast<uint8_t>(word & 0xff);

  int64_t slot = firstSlot(side);
  for (int k = 0; k < CHAIN_LENGTH; ++k) {
    int64_t target = (slot + 2 * k) % positionFileRecords;
    Record stored;
    errno = 0;
    if (!readRecord(target, stored)) {
      abandonPositionFile();
      return;
    }
    if (stored[DEPTH_OFFSET] != 0 && !sameBoard(stored, fresh)) continue;
    if (stored[DEPTH_OFFSET] >= depth) return;
    errno = 0;
    if (!writeRecord(target, fresh)) {
      abandonPositionFile();
      return;
    }
    ++fileStores;
    return;
  }
}
