// The persistent position file: its size rules, the byte layout of a record, the chain of
// six slots, bounds and mate scores, and the files it must do without.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "position/board.h"
#include "position/hashing.h"
#include "position/movegen.h"
#include "search/posfile.h"
#include "base/catalogue.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

constexpr const char* NAME = "velmarch.has";
using Record = std::array<uint8_t, POSITION_RECORD_SIZE>;

long fileSize() {
  struct stat info {};
  return stat(NAME, &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

Record recordAt(int64_t slot) {
  std::string content = readFile(NAME);
  Record record{};
  for (int i = 0; i < POSITION_RECORD_SIZE; ++i)
    record[i] = static_cast<uint8_t>(content.at(slot * POSITION_RECORD_SIZE + i));
  return record;
}

void putRecord(int64_t slot, const Record& record) {
  std::fstream file(NAME, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(slot * POSITION_RECORD_SIZE);
  file.write(reinterpret_cast<const char*>(record.data()), record.size());
}

// A used record for a board that is not the start position.
Record foreignRecord() {
  Record record{};
  record.fill(0x88);
  record[35] = 3;
  return record;
}

int64_t chainStart(int side, int64_t records) {
  return static_cast<int64_t>(((hashKey & ~1u) | static_cast<uint32_t>(side)) % static_cast<uint64_t>(records));
}

// Fresh file of the given number of empty records, opened as at start-up.
void openFresh(int64_t records) {
  closePositionFile();
  std::remove(NAME);
  testing::internal::CaptureStdout();
  createPositionFile(records);
  testing::internal::GetCapturedStdout();
  openPositionFile();
  ASSERT_NE(positionFile, nullptr);
  ASSERT_EQ(positionFileRecords, records);
}

class PositionFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NO_FATAL_FAILURE(startInOwnDirectory(work, "posfile"));
    buildHashCodes(1);
  }

  static void TearDownTestSuite() { work.leave(); }

  static inline WorkDirectory work;

  void SetUp() override {
    closePositionFile();
    std::remove(NAME);
    setupStartPosition();
    fileHits = fileStores = 0;
  }

  void TearDown() override { closePositionFile(); }
};

TEST_F(PositionFile, CreateSizesAndNeverShrinks) {
  struct {
    int64_t count;
    long bytes;
  } sizes[] = {{1024, 38912}, {30, 1140}, {1, 38}};
  for (const auto& size : sizes) {
    std::remove(NAME);
    testing::internal::CaptureStdout();
    createPositionFile(size.count);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), message(66));
    EXPECT_EQ(fileSize(), size.bytes);
    EXPECT_EQ(readFile(NAME), std::string(size.bytes, '\0'));
  }
  // Creating again erases every record and keeps the larger size.
  writeFile(NAME, std::string(3800, '\x05'));
  testing::internal::CaptureStdout();
  createPositionFile(10);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(readFile(NAME), std::string(3800, '\0'));
}

TEST_F(PositionFile, CreateReportsAFileItCannotMake) {
  ASSERT_EQ(mkdir(NAME, 0755), 0);
  testing::internal::CaptureStdout();
  createPositionFile(16);
  std::string output = testing::internal::GetCapturedStdout();
  char expected[256];
  std::snprintf(expected, sizeof expected, message(50), NAME);
  EXPECT_EQ(output, expected);
  openPositionFile();
  EXPECT_EQ(positionFile, nullptr);
  ASSERT_EQ(rmdir(NAME), 0);
}

TEST_F(PositionFile, RecordLayoutIsByteExact) {
  openFresh(1024);
  storeFile(WHITE, 35, 5, 1, -100, 100, 12, 28);  // e2e4 from the start, exact
  EXPECT_EQ(fileStores, 1);
  closePositionFile();
  Record record = recordAt(chainStart(WHITE, 1024));
  const Record expected = {0x42, 0x35, 0x63, 0x24, 0x11, 0x11, 0x11, 0x11,  // rank 1, rank 2
                           0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88,  // ranks 3, 4
                           0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88,  // ranks 5, 6
                           0x99, 0x99, 0x99, 0x99, 0xCA, 0xBD, 0xEB, 0xAC,  // rank 7, rank 8
                           12,   28,   0x19, 5,    0x00, 0x23};
  EXPECT_EQ(record, expected);

  // Mate scores go to disk as distance from the node: + ply when winning, - ply when losing.
  openPositionFile();
  storeFile(WHITE, 9990, 6, 3, -100, 100, 12, 28);
  storeFile(BLACK, -9990, 6, 3, -100, 100, 12, 28);
  closePositionFile();
  record = recordAt(chainStart(WHITE, 1024));
  EXPECT_EQ(record[36], 0x27);
  EXPECT_EQ(record[37], 0x09);  // 9993
  record = recordAt(chainStart(BLACK, 1024));
  EXPECT_EQ(record[36], 0xD8);
  EXPECT_EQ(record[37], 0xF7);  // -9993
}

TEST_F(PositionFile, ProbeReadsScoresAndBounds) {
  openFresh(1024);
  struct Case {
    const char* what;
    int storedScore, storeAlpha, storeBeta;  // stored at rising depths, so each replaces the last
    int ply, alpha, beta;
    int wantScore, wantAlpha, wantBeta;
  } cases[] = {
      {"exact", -50, -100, 100, 1, -200, 200, -50, -200, -20000},
      // Stored at ply 2, so 9990 on disk; found at ply 4 it is two plies further off.
      {"mate found deeper in the tree", 9988, -10000, 10000, 4, -200, 200, 9986, -200, -20000},
      {"mated", -9988, -10000, 10000, 4, -200, 200, -9986, -200, -20000},
      {"lower bound raises alpha", 120, -100, 100, 1, 100, 200, 120, 119, 200},
      {"lower bound below alpha", 120, -100, 100, 1, 150, 200, 120, 150, 200},
      {"upper bound lowers beta", -30, 0, 100, 1, -200, 0, -30, -200, -29},
      {"upper bound above beta", -30, 0, 100, 1, -200, -50, -30, -200, -50},
  };
  int depth = 2;
  for (const Case& c : cases) {
    storeFile(WHITE, c.storedScore, depth, 2, c.storeAlpha, c.storeBeta, 12, 28);
    int alpha = c.alpha, beta = c.beta, score = 0;
    predictedMove = 0;
    ASSERT_EQ(probeFile(WHITE, depth, c.ply, alpha, beta, score), 1) << c.what;
    EXPECT_EQ(score, c.wantScore) << c.what;
    EXPECT_EQ(alpha, c.wantAlpha) << c.what;
    EXPECT_EQ(beta, c.wantBeta) << c.what;
    EXPECT_EQ(predictedMove, 12 * 256 + 28) << c.what;
    ++depth;
  }
  EXPECT_EQ(fileHits, 7);
  EXPECT_EQ(fileStores, 7);
}

TEST_F(PositionFile, DepthDecidesReplacement) {
  openFresh(1024);
  storeFile(WHITE, 10, 6, 1, -100, 100, 12, 28);
  fflush(positionFile);
  Record first = recordAt(chainStart(WHITE, 1024));
  storeFile(WHITE, 20, 6, 1, -100, 100, 11, 27);
  storeFile(WHITE, 30, 4, 1, -100, 100, 11, 27);
  fflush(positionFile);
  EXPECT_EQ(recordAt(chainStart(WHITE, 1024)), first);
  EXPECT_EQ(fileStores, 1);

  storeFile(WHITE, 40, 7, 1, -100, 100, 11, 27);
  fflush(positionFile);
  Record deeper = recordAt(chainStart(WHITE, 1024));
  EXPECT_EQ(deeper[35], 7);
  EXPECT_EQ(deeper[37], 40);
  EXPECT_EQ(fileStores, 2);
  EXPECT_EQ(readFile(NAME).find('\x07'), static_cast<size_t>(chainStart(WHITE, 1024) * POSITION_RECORD_SIZE + 35));

  int alpha = -100, beta = 100, score = 0;
  EXPECT_EQ(probeFile(WHITE, 8, 1, alpha, beta, score), 0);  // not deep enough
  EXPECT_EQ(probeFile(WHITE, 7, 1, alpha, beta, score), 1);
  EXPECT_EQ(score, 40);
}

TEST_F(PositionFile, SideAndCastlingRightsSelectTheRecord) {
  openFresh(1024);
  storeFile(WHITE, 25, 5, 1, -100, 100, 12, 28);
  int alpha = -100, beta = 100, score = 0;
  EXPECT_EQ(probeFile(BLACK, 5, 1, alpha, beta, score), 0);  // the other side's chain is empty

  movedCount[7] = 1;  // the rook on h1 has moved: the king-side right is gone
  EXPECT_EQ(probeFile(WHITE, 5, 1, alpha, beta, score), 0);
  movedCount[7] = 0;
  EXPECT_EQ(probeFile(WHITE, 5, 1, alpha, beta, score), 1);

  // The side is not in the record: the same board met in the other chain is accepted.
  fflush(positionFile);
  putRecord(chainStart(BLACK, 1024), recordAt(chainStart(WHITE, 1024)));
  closePositionFile();
  openPositionFile();
  EXPECT_EQ(probeFile(BLACK, 5, 1, alpha, beta, score), 1);
}

TEST_F(PositionFile, ChainOfSixSlotsWrapsAround) {
  openFresh(7);  // an odd count, so the chain s, s+2, ... s+10 wraps over every other slot
  closePositionFile();
  for (int slot = 0; slot < 7; ++slot) putRecord(slot, foreignRecord());
  openPositionFile();
  storeFile(WHITE, 25, 5, 1, -100, 100, 12, 28);
  EXPECT_EQ(fileStores, 0);  // six full slots of other positions: nothing is written
  int alpha = -100, beta = 100, score = 0;
  EXPECT_EQ(probeFile(WHITE, 1, 1, alpha, beta, score), 0);

  int64_t lastOfChain = (chainStart(WHITE, 7) + 10) % 7;
  closePositionFile();
  putRecord(lastOfChain, Record{});
  openPositionFile();
  storeFile(WHITE, 25, 5, 1, -100, 100, 12, 28);
  EXPECT_EQ(fileStores, 1);
  closePositionFile();
  EXPECT_EQ(recordAt(lastOfChain)[35], 5);
  int64_t notInChain = (chainStart(WHITE, 7) + 5) % 7;
  EXPECT_EQ(recordAt(notInChain), foreignRecord());
}

TEST_F(PositionFile, EmptyRecordEndsTheProbe) {
  openFresh(1024);
  storeFile(WHITE, 25, 5, 1, -100, 100, 12, 28);
  closePositionFile();
  int64_t start = chainStart(WHITE, 1024);
  Record ours = recordAt(start);
  putRecord(start, Record{});
  putRecord(start + 2, ours);  // behind an empty slot: never reached
  openPositionFile();
  int alpha = -100, beta = 100, score = 0;
  EXPECT_EQ(probeFile(WHITE, 5, 1, alpha, beta, score), 0);
}

TEST_F(PositionFile, FileShorterThanARecordIsAbsent) {
  writeFile(NAME, std::string(37, '\x01'));
  openPositionFile();
  EXPECT_EQ(positionFile, nullptr);
  testing::internal::CaptureStdout();
  listPositionFile();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  int alpha = -100, beta = 100, score = 0;
  EXPECT_EQ(probeFile(WHITE, 1, 1, alpha, beta, score), 0);
  storeFile(WHITE, 25, 5, 1, -100, 100, 12, 28);
  EXPECT_EQ(fileSize(), 37);
}

TEST_F(PositionFile, ReadFailureWhileStoringDropsTheFile) {
  openFresh(64);
  ASSERT_EQ(truncate(NAME, 0), 0);  // the file vanishes under the running program
  fflush(positionFile);               // and nothing of it is left in the stream's buffer
  testing::internal::CaptureStderr();
  storeFile(WHITE, 25, 5, 1, -100, 100, 12, 28);
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors.rfind("hashfile: ", 0), 0u) << errors;
  EXPECT_EQ(positionFile, nullptr);
  EXPECT_EQ(fileStores, 0);
  storeFile(WHITE, 25, 5, 1, -100, 100, 12, 28);  // play goes on without it
}

TEST_F(PositionFile, ListingCountsRecordsByDepth) {
  openFresh(64);
  closePositionFile();
  Record record = foreignRecord();
  putRecord(3, record);
  putRecord(40, record);
  record[35] = 7;
  putRecord(63, record);
  testing::internal::CaptureStdout();
  listPositionFile();
  char counts[256];
  std::snprintf(counts, sizeof counts, message(109), 3L, 64L);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(message(49)) + counts + " 3:2 7:1\n");
  EXPECT_EQ(positionFile, nullptr);  // opened for the listing only

  record[35] = 36;
  putRecord(10, record);
  EXPECT_EXIT(listPositionFile(), testing::ExitedWithCode(1), "");
}

}  // namespace
