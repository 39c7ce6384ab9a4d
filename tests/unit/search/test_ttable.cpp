// The transposition table: allocation, mate scores relative to the node, exact entries and
// lower bounds, depth-preferred replacement, age stamps and the victim of a full chain; the
// index arithmetic; sizes in megabytes, the fall back to the memory there is, and resizing.

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <random>
#include <string>

#include "position/board.h"
#include "position/movegen.h"
#include "search/ttable.h"
#include "base/settings.h"
#include "shell/tablesize.h"
#include "tests/unit/fixture.h"

namespace {

constexpr Move E2E4 = 0x0C1C;
constexpr Move G1F3 = 0x0615;

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ttableSize = 8001;
    ttableProbeLimit = -1;
    ttableAgeStep = 8;
    allocateTable();
    clearTable(0);
    tableHits = tableStores = tableCollisions = 0;
    at(1000, 0xABCD);
  }

  // The position is only its two hash words here.
  static void at(uint32_t key, uint32_t check) {
    hashKey = key;
    hashCheck = check;
  }

  // The entry at index of side's table: read as a whole when taken, written back as a whole
  // when the statement that took it ends.
  struct EntryInTable : TableEntry {
    TableSlot& place;
    explicit EntryInTable(TableSlot& s) : TableEntry(s.read()), place(s) {}
    EntryInTable(const EntryInTable&) = delete;
    ~EntryInTable() { place.write(*this); }
    void setDepth(uint8_t d) { depth = d; }
    void setCheck(uint32_t c) { check = c; }
    EntryInTable& operator=(const TableEntry& e) {
      TableEntry::operator=(e);
      return *this;
    }
  };
  static EntryInTable slot(int side, uint32_t index) { return EntryInTable(transpositionTable[side][index]); }

  // Probes with a fresh window; returns the probe's answer and what it left behind.
  struct Probe {
    int found, alpha, beta, score;
  };
  static Probe probe(int side, int depth, int ply, int alpha = -100, int beta = 100) {
    Probe p{0, alpha, beta, 12345};
    p.found = probeTable(side, depth, ply, p.alpha, p.beta, p.score);
    return p;
  }
};

TEST_F(TableTest, AllocationUsesTheDefaultChainAndFillsTheAgeBonus) {
  EXPECT_EQ(ttableProbeLimit, 7);
  EXPECT_EQ(ttableSize, 8001u);
  EXPECT_EQ(agePeriod, 7);  // 8001 / 1024
  const int expected[] = {8, 8, 4, 2, 1, 0, 0};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(ageBonus[k], expected[k]) << "depth " << k;
  EXPECT_EQ(ageBonus[AGE_BONUS_SIZE - 1], 0);
  EXPECT_EQ(ageNow, 9);  // ttableAgeStep + 1 after a new game
  EXPECT_EQ(ageCountdown, agePeriod);
}

TEST_F(TableTest, ExactScoreComesBackWithTheExactMarker) {
  ASSERT_EQ(storeTable(WHITE, 37, 4, 3, -100, 100, E2E4), 1);
  EXPECT_EQ(tableStores, 1);
  const TableEntry e = slot(WHITE, 1000);
  EXPECT_EQ(e.check, 0xABCDu);
  EXPECT_EQ(e.flags, TABLE_EXACT);
  EXPECT_EQ(e.depth, 4);
  EXPECT_EQ(e.score, 37);
  EXPECT_EQ(e.move, E2E4);

  const Probe p = probe(WHITE, 4, 5);
  EXPECT_EQ(p.found, 1);
  EXPECT_EQ(p.score, 37);
  EXPECT_EQ(p.beta, EXACT_MARKER);
  EXPECT_EQ(p.alpha, -100);
  EXPECT_EQ(hashMove, E2E4);
  EXPECT_EQ(predictedMove, E2E4);
  EXPECT_EQ(tableHits, 1);

  // The other side to move has a table of its own.
  EXPECT_EQ(probe(BLACK, 1, 5).found, 0);
}

TEST_F(TableTest, MateScoresAreStoredRelativeToTheNode) {
  struct Case {
    int score, storePly, probePly, stored, found;
  } cases[] = {
      {9990, 4, 2, 9994, 9992},  // mate in 9 plies from the root seen from ply 4
      {-9990, 4, 6, -9994, -9988},
      {9001, 1, 1, 9002, 9001},
      {9000, 5, 1, 9000, 9000},  // not a mate score: stored as it is
      {-9000, 5, 1, -9000, -9000},
  };
  for (const Case& c : cases) {
    clearTable(0);
    ASSERT_EQ(storeTable(WHITE, c.score, 3, c.storePly, -9999, 9999, E2E4), 1);
    EXPECT_EQ(slot(WHITE, 1000).score, c.stored) << c.score;
    const Probe p = probe(WHITE, 3, c.probePly, -9999, 9999);
    EXPECT_EQ(p.found, 1);
    EXPECT_EQ(p.score, c.found) << c.score;
  }
}

TEST_F(TableTest, ShallowEntryNamesItsMoveButOnlyAMateIsTaken) {
  ASSERT_EQ(storeTable(WHITE, 50, 2, 3, -100, 100, G1F3), 1);
  hashMove = predictedMove = 0;
  const Probe shallow = probe(WHITE, 5, 3);
  EXPECT_EQ(shallow.found, 0);
  EXPECT_EQ(shallow.score, 12345);
  EXPECT_EQ(shallow.beta, 100);
  EXPECT_EQ(hashMove, G1F3);  // still tried first by the move ordering
  EXPECT_EQ(predictedMove, G1F3);
  EXPECT_EQ(tableHits, 0);

  clearTable(0);
  ASSERT_EQ(storeTable(WHITE, 9995, 2, 3, -9999, 9999, G1F3), 1);
  const Probe mate = probe(WHITE, 20, 3, -9999, 9999);
  EXPECT_EQ(mate.found, 1);
  EXPECT_EQ(mate.score, 9995);
  EXPECT_EQ(mate.beta, EXACT_MARKER);
}

TEST_F(TableTest, LowerBoundIsStoredAsBetaPlusOneAndRaisesAlpha) {
  ASSERT_EQ(storeTable(BLACK, 180, 3, 2, -50, 120, E2E4), 1);
  EXPECT_EQ(slot(BLACK, 1000).flags, TABLE_LOWER_BOUND);
  EXPECT_EQ(slot(BLACK, 1000).score, 121);

  // Below the stored bound alpha rises to it, and with a beta under it the node cuts off.
  Probe cut = probe(BLACK, 3, 2, 0, 100);
  EXPECT_EQ(cut.found, 1);
  EXPECT_EQ(cut.alpha, 121);
  EXPECT_EQ(cut.beta, 100);
  EXPECT_GT(cut.alpha, cut.beta);
  EXPECT_EQ(cut.score, 12345);  // a bound is no score

  // An alpha above the bound stays.
  Probe above = probe(BLACK, 3, 2, 150, 200);
  EXPECT_EQ(above.found, 1);
  EXPECT_EQ(above.alpha, 150);
  EXPECT_EQ(above.beta, 200);

  // A bound on a mate is counted from the node, as an exact mate is: met two plies deeper,
  // the mate lies two plies farther from the root, not nearer to the node.
  clearTable(0);
  ASSERT_EQ(storeTable(WHITE, 9995, 3, 3, 0, 9990, E2E4), 1);
  EXPECT_EQ(slot(WHITE, 1000).score, 9991 + 3);
  EXPECT_EQ(probe(WHITE, 3, 5, 0, 9999).alpha, 9991 - 2);
  clearTable(0);
  ASSERT_EQ(storeTable(WHITE, -9000, 3, 4, 0, -9995, E2E4), 1);
  EXPECT_EQ(slot(WHITE, 1000).score, -9994 - 4);
  EXPECT_EQ(probe(WHITE, 3, 2, -9999, 0).alpha, -9994 - 4 + 2);
}

TEST_F(TableTest, DeeperEntryIsNeverReplacedButEveryHitRefreshesItsStamp) {
  ASSERT_EQ(storeTable(WHITE, 10, 5, 2, -100, 100, E2E4), 1);
  EXPECT_EQ(slot(WHITE, 1000).stamp, static_cast<uint16_t>(ageNow - ageBonus[5]));
  EXPECT_EQ(storeTable(WHITE, 99, 4, 2, -100, 100, G1F3), 0);
  EXPECT_EQ(slot(WHITE, 1000).score, 10);
  EXPECT_EQ(slot(WHITE, 1000).move, E2E4);
  EXPECT_EQ(tableStores, 1);

  for (int move = 0; move < 10; ++move) clearTable(1);  // ten moves later
  EXPECT_EQ(ageNow, 9 + 10 * (8 / 5));
  EXPECT_EQ(probe(WHITE, 6, 2).found, 0);  // too shallow, but found
  EXPECT_EQ(slot(WHITE, 1000).stamp, ageNow);

  // The same depth or deeper overwrites in place.
  EXPECT_EQ(storeTable(WHITE, 20, 5, 2, -100, 100, G1F3), 1);
  EXPECT_EQ(slot(WHITE, 1000).score, 20);
  EXPECT_EQ(storeTable(WHITE, 30, 9, 2, -100, 100, E2E4), 1);
  EXPECT_EQ(slot(WHITE, 1000).depth, 9);
  EXPECT_EQ(tableCollisions, 1);  // only the first store took a slot of another position
}

TEST_F(TableTest, NewPositionTakesTheOldestSlotOfItsChain) {
  // Seven positions with the same index fill the chain 1000..1006.
  for (uint32_t k = 0; k < 7; ++k) {
    at(1000, 0x100 + k);
    ASSERT_EQ(storeTable(WHITE, 0, 1, 2, -100, 100, E2E4), 1);
  }
  EXPECT_EQ(tableCollisions, 7);
  for (uint32_t k = 0; k < 7; ++k) EXPECT_EQ(slot(WHITE, 1000 + k).check, 0x100 + k);
  // The chain ends with the spare entry behind the last index for the last slot.
  at(8000, 0x900);
  ASSERT_EQ(storeTable(WHITE, 0, 1, 2, -100, 100, E2E4), 1);
  EXPECT_EQ(slot(WHITE, 8000).check, 0x900u);

  // Age all but the fourth: the fourth is then the oldest and gives way.
  clearTable(1);
  for (uint32_t k = 0; k < 7; ++k) {
    if (k == 3) continue;
    at(1000, 0x100 + k);
    probe(WHITE, 1, 2);
  }
  at(1000, 0x200);
  ASSERT_EQ(storeTable(WHITE, 0, 1, 2, -100, 100, G1F3), 1);
  EXPECT_EQ(slot(WHITE, 1003).check, 0x200u);

  // A deeper victim keeps its place: nothing is stored.
  at(1000, 0x300);
  for (uint32_t k = 0; k < 7; ++k) slot(WHITE, 1000 + k).setDepth(30);
  EXPECT_EQ(storeTable(WHITE, 0, 1, 2, -100, 100, G1F3), 0);
}

TEST_F(TableTest, ReplacingStoresAdvanceTheAgeEveryAgePeriod) {
  const uint16_t before = ageNow;
  for (int k = 0; k < agePeriod; ++k) {
    at(static_cast<uint32_t>(50 * k), 0x500 + k);
    storeTable(WHITE, 0, 1, 2, -100, 100, E2E4);
  }
  EXPECT_EQ(ageNow, before + 1);
  EXPECT_EQ(ageCountdown, agePeriod);
}

TEST_F(TableTest, WithoutAgeStepEveryStampIsTheCurrentAge) {
  ttableAgeStep = 0;
  allocateTable();
  clearTable(0);
  EXPECT_EQ(ageNow, 1);
  for (int depth : {0, 1, 2, 7}) {
    at(2000 + depth, 0x700 + depth);
    storeTable(BLACK, 0, depth, 2, -100, 100, E2E4);
    EXPECT_EQ(slot(BLACK, 2000 + depth).stamp, ageNow);
  }
  clearTable(1);
  EXPECT_EQ(ageNow, 1);
  ttableAgeStep = 8;
}

TEST_F(TableTest, DepthsBeyondTheAgeTableAndTheDepthByteAreBounded) {
  ASSERT_EQ(storeTable(WHITE, 5, 50, 2, -100, 100, E2E4), 1);
  EXPECT_EQ(slot(WHITE, 1000).depth, 50);
  EXPECT_EQ(slot(WHITE, 1000).stamp, static_cast<uint16_t>(ageNow - ageBonus[AGE_BONUS_SIZE - 1]));
  EXPECT_EQ(probe(WHITE, 50, 2).found, 1);

  ASSERT_EQ(storeTable(WHITE, 6, 400, 2, -100, 100, E2E4), 1);
  EXPECT_EQ(slot(WHITE, 1000).depth, 255);
  EXPECT_EQ(probe(WHITE, 255, 2).found, 1);
  EXPECT_EQ(probe(WHITE, 256, 2).found, 0);
}

TEST_F(TableTest, NewGameEmptiesBothTables) {
  storeTable(WHITE, 1, 1, 1, -100, 100, E2E4);
  storeTable(BLACK, 1, 1, 1, -100, 100, E2E4);
  clearTable(0);
  EXPECT_EQ(probe(WHITE, 0, 1).found, 0);
  EXPECT_EQ(probe(BLACK, 0, 1).found, 0);
  EXPECT_EQ(slot(WHITE, 1000).check, 0u);
}

// The probe compares every slot a chain of the longest length could hold: a shorter chain
// must not see a match behind its end, and of two matches the first is taken.
TEST_F(TableTest, ProbeFindsOnlyTheFirstMatchWithinItsChain) {
  struct Case {
    int chain;
    uint32_t matchAt;  // offset from the chain's start
    int found;
  };
  const Case cases[] = {{7, 6, 1}, {3, 2, 1}, {3, 3, 0}, {3, 6, 0}, {1, 0, 1}, {1, 1, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    ttableProbeLimit = c.chain;
    allocateTable();
    clearTable(0);
    // The last index: the chain runs into the spare entries behind it.
    for (uint32_t start : {1000u, 8000u}) {
      at(start, 0xABCD);
      slot(WHITE, start + c.matchAt) = TableEntry{0xABCD, TABLE_EXACT, 5, 40, E2E4, 0};
      const Probe p = probe(WHITE, 5, 2);
      EXPECT_EQ(p.found, c.found) << "chain " << c.chain << " match at " << c.matchAt;
      slot(WHITE, start + c.matchAt) = TableEntry{};
    }
  }
  // Two matches in one chain: the nearer one answers.
  ttableProbeLimit = 7;
  allocateTable();
  clearTable(0);
  slot(WHITE, 1002) = TableEntry{0xABCD, TABLE_EXACT, 5, 40, E2E4, 0};
  slot(WHITE, 1005) = TableEntry{0xABCD, TABLE_EXACT, 5, 60, G1F3, 0};
  at(1000, 0xABCD);
  const Probe p = probe(WHITE, 5, 2);
  EXPECT_EQ(p.found, 1);
  EXPECT_EQ(p.score, 40);
  EXPECT_EQ(hashMove, E2E4);
}

// ---- The index ------------------------------------------------------------------------------

// The remainder by multiplication is the true remainder, by the 128-bit product where the
// compiler has one and by the product of halves everywhere (a 32-bit build uses it).
TEST(TableIndex, RemainderByMultiplicationIsExact) {
  std::mt19937 random(7);
  const uint32_t divisors[] = {1, 2, 3, 7, 8001, 43683, 2796195, 1u << 31, MAX_TABLE_ENTRIES,
                               UINT32_MAX - 1, UINT32_MAX};
  for (uint32_t divisor : divisors) {
    const uint64_t magic = remainderMagic(divisor);
    for (uint32_t value : {0u, 1u, divisor - 1, divisor, UINT32_MAX, UINT32_MAX - 1}) {
      EXPECT_EQ(fastRemainder(value, magic, divisor), value % divisor) << value << " mod " << divisor;
    }
    for (int k = 0; k < 20000; ++k) {
      const uint32_t value = static_cast<uint32_t>(random());
      ASSERT_EQ(fastRemainder(value, magic, divisor), value % divisor) << value << " mod " << divisor;
      const uint64_t fraction = magic * value;
#ifdef __SIZEOF_INT128__
      const uint32_t factor = static_cast<uint32_t>(random());
      const uint64_t wide = static_cast<uint64_t>((static_cast<unsigned __int128>(fraction) * factor) >> 64);
      ASSERT_EQ(highProduct(fraction, factor), wide) << fraction << " * " << factor;
#endif
      ASSERT_EQ(static_cast<uint32_t>(highProduct(fraction, divisor)), value % divisor)
          << value << " mod " << divisor;
    }
  }
  // The largest halves: a carry out of the low product must reach the result.
  EXPECT_EQ(highProduct(UINT64_MAX, UINT32_MAX), UINT32_MAX - 1u);
  EXPECT_EQ(highProduct(0xFFFFFFFFull, UINT32_MAX), 0u);
  EXPECT_EQ(highProduct(1ull << 63, 2u), 1u);
}

// ---- Sizes ------------------------------------------------------------------------------------

TEST(TableSizes, MegabytesGiveTheMostEntriesThatFit) {
  EXPECT_EQ(sizeof(TableEntry), 12u);
  struct Case {
    uint32_t megabytes, entries;
  } cases[] = {{1, 43683}, {16, 699043}, {64, 2796195}, {256, 11184803}, {1024, 44739235},
               {32768, 1431655758}};
  for (const Case& c : cases) {
    EXPECT_EQ(tableEntriesForMegabytes(c.megabytes), c.entries) << c.megabytes << " MB";
    EXPECT_LE(tableBytes(c.entries), uint64_t{c.megabytes} << 20) << c.megabytes << " MB";
    EXPECT_GT(tableBytes(c.entries + 1), uint64_t{c.megabytes} << 20) << c.megabytes << " MB";
  }
  EXPECT_EQ(MAX_TABLE_ENTRIES, 1431655758u);
  EXPECT_EQ(tableEntriesForBytes(100), 0u);
  EXPECT_EQ(tableBytes(8001), 2u * 8008 * 12);
}

TEST(TableSizes, TypedMegabytesAreDigitsWithinTheRange) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"1", 1}, {"64", 64}, {"032768", 32768}, {"0", 0}, {"-5", 0}, {"32769", 0}, {"", 0},
      {"abc", 0}, {"64MB", 0}, {"+64", 0}, {" 64", 0}, {"99999999999999999999999", 0}};
  for (const auto& [text, megabytes] : cases) EXPECT_EQ(readTableMegabytes(text), megabytes) << text;
  EXPECT_EQ(readTableMegabytes(nullptr), 0u);
}

// The memory the allocation believes the machine has, in tests.
uint64_t memoryForTests = 0;
uint64_t testMemory() { return memoryForTests; }

class TableSizeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fixture::loadEnglish(); }
  void SetUp() override {
    ttableProbeLimit = -1;
    ttableAgeStep = 8;
    setMemoryProbe(testMemory);
  }
  void TearDown() override {
    setMemoryProbe(nullptr);
    ttableSize = 8001;
    allocateTable();
    clearTable(0);
  }
  static void storeOne() {
    hashKey = 1000;
    hashCheck = 0xABCD;
    ASSERT_EQ(storeTable(WHITE, 37, 4, 3, -100, 100, E2E4), 1);
  }
  static int probeOne() {
    hashKey = 1000;
    hashCheck = 0xABCD;
    int alpha = -100, beta = 100, score = 0;
    return probeTable(WHITE, 4, 3, alpha, beta, score);
  }
};

// Seven eighths of the memory there is may go to the table; a larger request gets the
// most that fits there, and says so in one line.
TEST_F(TableSizeTest, ARequestBeyondTheMemoryGetsTheMostThatFits) {
  memoryForTests = 16ull << 20;
  ttableSize = tableEntriesForMegabytes(64);
  const std::string told = fixture::printedBy([] {
    EXPECT_EQ(allocateTableTelling(TableNotice::Plain), TableAllocation::Smaller);
  });
  const uint32_t fitting = tableEntriesForMegabytes(14);  // 7/8 of 16 MB
  EXPECT_EQ(ttableSize, fitting);
  EXPECT_EQ(tableMemory(), tableBytes(fitting));
  EXPECT_EQ(told, "Transposition table: 64.0 MB could not be had; it holds " +
                      std::to_string(fitting) + " entries for each side to move, 14.0 MB\n");
  EXPECT_EQ(agePeriod, static_cast<int32_t>(fitting / 1024));

  // Under UCI the line is an info string; within the memory nothing is said.
  ttableSize = tableEntriesForMegabytes(64);
  const std::string uci = fixture::printedBy([] { allocateTableTelling(TableNotice::Uci); });
  EXPECT_EQ(uci.rfind("info string Transposition table: 64.0 MB could not be had", 0), 0u) << uci;
  ttableSize = tableEntriesForMegabytes(8);
  EXPECT_EQ(fixture::printedBy([] {
              EXPECT_EQ(allocateTableTelling(TableNotice::Plain), TableAllocation::AsAsked);
            }),
            "");
  EXPECT_EQ(ttableSize, tableEntriesForMegabytes(8));

  // Memory that cannot be measured sets no bound; the smallest table is always tried.
  memoryForTests = 0;
  ttableSize = tableEntriesForMegabytes(64);
  EXPECT_EQ(allocateTable(), TableAllocation::AsAsked);
  memoryForTests = 1000;
  ttableSize = SMALLEST_TABLE_ENTRIES;
  EXPECT_EQ(allocateTable(), TableAllocation::AsAsked);
  EXPECT_EQ(ttableSize, SMALLEST_TABLE_ENTRIES);
}

// A new size takes effect at once and empties the table; so does the same size again.
TEST_F(TableSizeTest, ResizingTakesEffectAtOnceAndEmptiesTheTable) {
  memoryForTests = 0;
  ttableSize = 8001;
  allocateTable();
  clearTable(0);
  storeOne();
  resizeTable(tableEntriesForMegabytes(2), TableNotice::Plain);
  EXPECT_EQ(ttableSize, tableEntriesForMegabytes(2));
  EXPECT_EQ(tableMemory(), tableBytes(tableEntriesForMegabytes(2)));
  EXPECT_EQ(probeOne(), 0);
  storeOne();
  EXPECT_EQ(probeOne(), 1);
  resizeTable(tableEntriesForMegabytes(2), TableNotice::Plain);
  EXPECT_EQ(probeOne(), 0);
  EXPECT_EQ(ageNow, ttableAgeStep + 1);

  const std::string status = fixture::printedBy(printTableSize);
  EXPECT_EQ(status, "Transposition table: 87374 entries for each side to move, 2.0 MB\n");
  resizeTable(8001, TableNotice::Plain);
  EXPECT_EQ(fixture::printedBy(printTableSize),
            "Transposition table: 8001 entries for each side to move, 0.2 MB\n");
}

// Each table holds its spare entries behind the last index, as many as a probe reads from
// any start, whatever the chain length: a probe at the last index reads them all.
TEST_F(TableSizeTest, SpareEntriesCoverTheLongestProbeWhateverTheChain) {
  memoryForTests = 0;
  for (int chain : {0, 1, 3, 7}) {
    ttableProbeLimit = chain;
    ttableSize = 8001;
    ASSERT_EQ(allocateTable(), TableAllocation::AsAsked);
    EXPECT_EQ(tableMemory(), 2u * (8001 + 7) * sizeof(TableEntry)) << "chain " << chain;
#if defined(__GLIBC__)
    for (int side : {WHITE, BLACK})
      EXPECT_GE(malloc_usable_size(transpositionTable[side]), (8001 + 7) * sizeof(TableEntry))
          << "chain " << chain;
#endif
    // The last slot's chain runs into the spares; its probe finds an entry put in the last.
    clearTable(0);
    transpositionTable[WHITE][8000 + 6].write(TableEntry{0xABCD, TABLE_EXACT, 5, 40, E2E4, 0});
    hashKey = 8000;
    hashCheck = 0xABCD;
    int alpha = -100, beta = 100, score = 0;
    EXPECT_EQ(probeTable(WHITE, 5, 2, alpha, beta, score), chain == 7 ? 1 : 0) << "chain " << chain;
  }
}

// Threads write an entry's words one after another: an entry read while another thread
// writes it, or left with the words of two stores, must not pass for the position's.
TEST_F(TableTest, AnEntryWithTheWordsOfTwoStoresIsNotFound) {
  ASSERT_EQ(storeTable(WHITE, 40, 5, 2, -100, 100, E2E4), 1);
  int alpha = -100, beta = 100, score = 0;
  ASSERT_EQ(probeTable(WHITE, 5, 2, alpha, beta, score), 1);
  // The bounds word of another store (another score and depth) under the first check word.
  TableSlot& slot = transpositionTable[WHITE][1000];
  const uint32_t bounds = slot.bounds.load();
  slot.bounds.store((bounds & 0xFFFFu) ^ (uint32_t{static_cast<uint16_t>(-300)} << 16));
  alpha = -100, beta = 100;
  EXPECT_EQ(probeTable(WHITE, 5, 2, alpha, beta, score), 0);
  EXPECT_EQ(beta, 100);
  slot.bounds.store(bounds);
  EXPECT_EQ(probeTable(WHITE, 5, 2, alpha, beta, score), 1);
}

// A move from the table is taken only when it can be a move of the side in the position.
class TableMoves : public fixture::TablesTest {};

TEST_F(TableMoves, AStoredMoveFitsOnlyWhereItCanBePlayed) {
  setupStartPosition();
  struct Case {
    int side;
    Move move;
    bool fits;
  };
  auto code = [](int from, int to) { return makeMoveCode(from, to); };
  const Case cases[] = {
      {WHITE, code(12, 28), true},  // e2e4
      {WHITE, code(12, 20), true},  // e2e3
      {WHITE, code(12, 36), false},  // e2e5
      {WHITE, code(12, 21), false},  // e2f3: no capture there
      {WHITE, code(6, 21), true},  // g1f3
      {WHITE, code(6, 22), false},  // g1g3
      {WHITE, code(5, 26), false},  // f1c4 through the pawn
      {WHITE, code(3, 11), false},  // d1d2 onto its own pawn
      {WHITE, code(4, 6), false},  // e1g1: the knight stands on g1
      {WHITE, code(4, 12), false},  // e1e2 onto its own pawn
      {WHITE, code(52, 36), false},  // e7e5: Black's pawn
      {BLACK, code(52, 36), true},  // e7e5
      {BLACK, code(57, 42), true},  // b8c6
      {BLACK, code(52, 28), false},  // e7e4
      {WHITE, code(20, 28), false},  // from an empty square
      {WHITE, 0, false},
      {WHITE, Move{0x4C1C}, false},  // e2e4 with a stray high bit
  };
  for (const Case& c : cases)
    EXPECT_EQ(tableMoveFits(c.side, c.move), c.fits) << std::hex << c.move << " side " << c.side;
}

// How full the table is: the share of used slots among the first thousand of each table.
TEST_F(TableTest, FillIsCountedPerMilleFromTheFirstSlotsOfBothTables) {
  EXPECT_EQ(tableFullPermille(), 0);
  for (uint32_t k = 0; k < 500; ++k) slot(WHITE, k).setCheck(1);
  EXPECT_EQ(tableFullPermille(), 250);
  for (uint32_t k = 0; k < 1000; ++k) slot(BLACK, k).setCheck(1);
  EXPECT_EQ(tableFullPermille(), 750);
  slot(WHITE, 1000).setCheck(1);  // beyond the sample
  EXPECT_EQ(tableFullPermille(), 750);
  ASSERT_EQ(storeTable(WHITE, 37, 4, 3, -100, 100, E2E4), 1);  // at 1000, beyond it too
  EXPECT_EQ(tableFullPermille(), 750);
  clearTable(0);
  EXPECT_EQ(tableFullPermille(), 0);
}

}  // namespace
