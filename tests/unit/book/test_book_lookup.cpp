// Book lookup and listing, on binary books written record by record: the weighted choice,
// bad moves kept out of play, the misses, the listing format and the probe chain's ends.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <fstream>
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "book/compiler.h"
#include "book/lookup.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "position/movegen.h"
#include "base/catalogue.h"
#include "position/notation.h"
#include "base/settings.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct Placed {
  int slot;
  BookRecord record;
};

class BookLookup : public BookDirectoryTest {
 protected:
  void SetUp() override {
    clearCatalogue();
    useBoardLetters();
    ASSERT_NO_FATAL_FAILURE(enterBookDirectory("lookup", "none.book", "book.dat"));
    bookSize = 101;
  }

  // A record of the current position for side to move.
  static BookRecord recordHere(int side, uint16_t move, uint16_t next, uint16_t count) {
    return {hashCheck, bookKeyHigh(hashKey, side), move, next, count};
  }

  int home() const { return int(hashKey % uint32_t(bookSize)); }

  // Writes a binary book of bookSize slots holding the records, and opens it as the program
  // does (without a text book). The board stays as it was.
  void writeBook(const std::vector<Placed>& records) {
    std::vector<uint8_t> file(BOOK_HEADER_SIZE + size_t(bookSize) * BOOK_RECORD_SIZE, 0);
    auto put = [&](size_t at, uint32_t value, int bytes) {
      for (int i = 0; i < bytes; ++i) file[at + i] = uint8_t(value >> (8 * i));
    };
    put(0, uint32_t(records.size()), 4);
    put(4, uint32_t(bookSize), 4);
    put(8, uint32_t(bookSize * BOOK_RECORD_SIZE), 4);
    for (const Placed& p : records) {
      size_t at = BOOK_HEADER_SIZE + size_t(p.slot) * BOOK_RECORD_SIZE;
      put(at, p.record.check, 4);
      put(at + 4, p.record.keyHigh, 2);
      put(at + 6, p.record.move, 2);
      put(at + 8, p.record.next, 2);
      put(at + 10, p.record.count, 2);
    }
    std::ofstream(binaryBookName, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    // loadBook puts the board back at the start; keep the position under test.
    uint32_t key = hashKey;
    std::string fen = positionToFen(opponentSide);
    loadBook();
    setupForUser(fen);
    ASSERT_EQ(hashKey, key);
  }

  static std::string listing(int side, BookListing framing = BookListing::Console) {
    return printedBy([side, framing] { listBookMoves(side, framing); });
  }

  static const TreeEntry* rootMove(const char* squares) { return moveOfPly(1, squares); }
};

TEST_F(BookLookup, ListingShowsEveryRecordOfThePositionInChainOrder) {
  int side = setupForUser(START);
  int h = home();
  writeBook({{h, recordHere(side, code("e2e4"), code("e7e5"), 5)},
             {(h + 1) % bookSize, {hashCheck ^ 1, bookKeyHigh(hashKey, side), code("a2a3") | BOOK_LAST, 0, 9}},  // another position
             {(h + 2) % bookSize, recordHere(side, code("d2d4") | BOOK_BAD | BOOK_LAST, 0, 1)},
             {(h + 3) % bookSize, recordHere(side, code("c2c4") | BOOK_LAST, 0, 1)}});  // after the newest: not reached
  EXPECT_EQ(listing(side), "\n\te4\te5\t5\n\td4?\t\t1\n\n");
  EXPECT_EQ(listing(side ^ 1), "\n");  // the same board with the other side to move
  // A front end reads a reply up to its first empty line: the moves come first.
  EXPECT_EQ(listing(side, BookListing::FrontEnd), "\te4\te5\t5\n\td4?\t\t1\n\n");
  EXPECT_EQ(listing(side ^ 1, BookListing::FrontEnd), "\n");

  // A chain that ends at an empty slot before the newest record: no closing empty line.
  writeBook({{h, recordHere(side, code("g1f3"), code("g8f6"), 2)}});
  EXPECT_EQ(listing(side), "\n\tNf3\tNf6\t2\n");
  EXPECT_EQ(listing(side, BookListing::FrontEnd), "\tNf3\tNf6\t2\n\n");  // the reply still ends

}

TEST_F(BookLookup, ChainWrapsFromTheLastSlotToTheFirst) {
  int side = setupForUser(START);
  // Find a table size that puts the start position's home slot last.
  for (bookSize = 2; bookSize < 5000; ++bookSize)
    if (hashKey % uint32_t(bookSize) == uint32_t(bookSize - 1)) break;
  ASSERT_LT(bookSize, 5000);
  writeBook({{bookSize - 1, recordHere(side, code("g1f3"), 0, 2)}, {0, recordHere(side, code("b1c3") | BOOK_LAST, 0, 3)}});
  EXPECT_EQ(listing(side), "\n\tNf3\t\t2\n\tNc3\t\t3\n\n");
}

TEST_F(BookLookup, EmptyBookListsNothingAndEveryProbeIsAMiss) {
  int side = setupForUser(START);
  writeBook({});
  EXPECT_EQ(bookMissesLeft, 0);
  EXPECT_EQ(listing(side), "");
  EXPECT_EQ(listing(side, BookListing::FrontEnd), "\n");  // a front end still gets its end
  bookMissesLeft = 8;
  generateRoot(side);
  EXPECT_EQ(probeBook(side), 0);
  EXPECT_EQ(bookMissesLeft, 7);
}

// How often each move of the root is chosen over many probes, as shares of the probes.
std::map<Move, double> choiceShares(int side, int probes) {
  std::map<Move, int> chosen;
  for (int i = 0; i < probes; ++i) {
    generateRoot(side);
    if (probeBook(side)) ++chosen[makeMoveCode(moveTree[0].from, moveTree[0].to)];
  }
  std::map<Move, double> shares;
  for (auto [move, n] : chosen) shares[move] = double(n) / probes;
  return shares;
}

TEST_F(BookLookup, ChoiceIsWeightedByTheCounts) {
  int side = setupForUser(START);
  int h = home();
  writeBook({{h, recordHere(side, code("e2e4"), code("c7c5"), 3)}, {(h + 1) % bookSize, recordHere(side, code("d2d4") | BOOK_LAST, code("g8f6"), 1)}});
  generateRoot(side);
  ASSERT_EQ(probeBook(side), 1);
  EXPECT_EQ(moveTree[0].score, 0);
  EXPECT_TRUE(moveTree[0].flags & BOOK);
  bool e4 = makeMoveCode(moveTree[0].from, moveTree[0].to) == code("e2e4");
  EXPECT_EQ(predictedReply, e4 ? code("c7c5") : code("g8f6"));
  EXPECT_EQ(bookMissesLeft, 8);

  // Probes in the same second differ too: the clock is read finer than that.
  std::map<Move, double> shares = choiceShares(side, 4000);
  EXPECT_NEAR(shares[code("e2e4")], 0.75, 0.03);
  EXPECT_NEAR(shares[code("d2d4")], 0.25, 0.03);
}

// Counts that add up beyond what one 16-bit draw reaches: every move keeps its share.
TEST_F(BookLookup, AnyTotalIsCovered) {
  int side = setupForUser(START);
  int h = home();
  writeBook({{h, recordHere(side, code("e2e4"), 0, 60000)},
             {(h + 1) % bookSize, recordHere(side, code("d2d4"), 0, 60000)},
             {(h + 2) % bookSize, recordHere(side, code("c2c4") | BOOK_LAST, 0, 3000)}});
  std::map<Move, double> shares = choiceShares(side, 6000);
  EXPECT_NEAR(shares[code("e2e4")], 60000.0 / 123000, 0.02);
  EXPECT_NEAR(shares[code("d2d4")], 60000.0 / 123000, 0.02);
  EXPECT_NEAR(shares[code("c2c4")], 3000.0 / 123000, 0.01);
}

// A record holds the squares of a move, not its promotion piece: it is played as a queen.
TEST_F(BookLookup, APromotionIsPlayedAsAQueen) {
  int side = setupForUser("rnbq1bnr/pppp2Pp/6k1/8/8/8/PPP1PPPP/RNBQKBNR w KQ - 1 5");
  writeBook({{home(), recordHere(side, code("g7h8") | BOOK_LAST, 0, 1)}});
  for (int i = 0; i < 20; ++i) {
    generateRoot(side);
    ASSERT_EQ(probeBook(side), 1);
    EXPECT_EQ(makeMoveCode(moveTree[0].from, moveTree[0].to), code("g7h8"));
    EXPECT_EQ(moveTree[0].flags & (PROMOTE | PROMOTE_PIECE), PROMOTE | QUEEN);
  }
}

TEST_F(BookLookup, BadMovesAreNeverChosen) {
  int side = setupForUser(START);
  int h = home();
  writeBook({{h, recordHere(side, code("e2e4") | BOOK_BAD, code("e7e5"), 50)},
             {(h + 1) % bookSize, recordHere(side, code("d2d4") | BOOK_LAST, code("d7d5"), 1)}});
  for (int i = 0; i < 3; ++i) {
    generateRoot(side);
    ASSERT_EQ(probeBook(side), 1);
    EXPECT_EQ(makeMoveCode(moveTree[0].from, moveTree[0].to), code("d2d4"));
    EXPECT_EQ(rootMove("e2e4")->score, EXCLUDED_SCORE);
    EXPECT_EQ(predictedReply, code("d7d5"));
  }
}

TEST_F(BookLookup, OnlyBadMovesIsAMissThatLeavesThemExcluded) {
  int side = setupForUser(START);
  int h = home();
  writeBook({{h, recordHere(side, code("e2e4") | BOOK_BAD, 0, 4)}, {(h + 1) % bookSize, recordHere(side, code("d2d4") | BOOK_BAD | BOOK_LAST, 0, 1)}});
  generateRoot(side);
  predictedReply = 0x0C14;
  EXPECT_EQ(probeBook(side), 0);
  EXPECT_EQ(bookMissesLeft, 7);
  EXPECT_EQ(rootMove("e2e4")->score, EXCLUDED_SCORE);
  EXPECT_EQ(rootMove("d2d4")->score, EXCLUDED_SCORE);
  EXPECT_GT(moveTree[0].score, EXCLUDED_SCORE);  // the best of the others leads
  EXPECT_EQ(predictedReply, 0x0C14);
  for (int i = plyStart[1]; i < plyStart[2]; ++i) EXPECT_FALSE(moveTree[i].flags & BOOK);
}

// When every root move is a bad book move, the last one found keeps its score: the side must
// still have something to play.
TEST_F(BookLookup, TheLastRootMoveIsNotExcluded) {
  int side = setupForUser("k7/8/8/8/8/8/8/K7 w - - 0 1");
  int h = home();
  writeBook({{h, recordHere(side, code("a1a2") | BOOK_BAD, 0, 1)},
             {(h + 1) % bookSize, recordHere(side, code("a1b1") | BOOK_BAD, 0, 1)},
             {(h + 2) % bookSize, recordHere(side, code("a1b2") | BOOK_BAD | BOOK_LAST, 0, 1)}});
  generateRoot(side);
  ASSERT_EQ(plyStart[2], 3);
  int16_t lastScore = rootMove("a1b2")->score;
  EXPECT_EQ(probeBook(side), 0);
  EXPECT_EQ(rootMove("a1a2")->score, EXCLUDED_SCORE);
  EXPECT_EQ(rootMove("a1b1")->score, EXCLUDED_SCORE);
  EXPECT_EQ(rootMove("a1b2")->score, lastScore);
  EXPECT_EQ(makeMoveCode(moveTree[0].from, moveTree[0].to), code("a1b2"));
}

TEST_F(BookLookup, MissesCountDown) {
  int side = setupForUser(START);
  int h = home();
  writeBook({{h, recordHere(side, code("e2e5") | BOOK_LAST, 0, 1)},  // no such move here
             {(h + 7) % bookSize, {1, 2, code("a2a3") | BOOK_LAST, 0, 1}}});
  // A record whose move is not legal here: a miss, and no move is left marked as a book move.
  generateRoot(side);
  EXPECT_EQ(probeBook(side), 0);
  EXPECT_EQ(bookMissesLeft, 7);
  for (int i = plyStart[1]; i < plyStart[2]; ++i) EXPECT_FALSE(moveTree[i].flags & BOOK);

  // A position the book does not know.
  setupForUser("rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1");
  generateRoot(BLACK);
  EXPECT_EQ(probeBook(BLACK), 0);
  EXPECT_EQ(bookMissesLeft, 6);
}

// With every slot taken and the position absent, the chain has no empty end: one round of the
// table is the end.
TEST_F(BookLookup, FullTableEndsTheChainAfterOneRound) {
  int side = setupForUser(START);
  bookSize = 7;
  std::vector<Placed> records;
  for (int i = 0; i < bookSize; ++i) records.push_back({i, {uint32_t(i + 1), 0, code("a2a3"), 0, 1}});
  writeBook(records);
  EXPECT_EQ(listing(side), "\n");
  generateRoot(side);
  EXPECT_EQ(probeBook(side), 0);
  EXPECT_EQ(bookMissesLeft, 7);
}

// A position with more records than the candidate list holds offers only its first ones.
TEST_F(BookLookup, RecordsBeyondTheCandidateListAreIgnored) {
  int side = setupForUser(START);
  bookSize = 1009;
  int h = home();
  std::vector<Placed> records;
  for (int i = 0; i < 130; ++i) {
    uint16_t move = i < 128 ? uint16_t(0x3000 + i) : (i == 128 ? code("e2e4") : code("d2d4") | BOOK_LAST);
    records.push_back({(h + i) % bookSize, recordHere(side, move, 0, i < 128 ? 0 : 1)});
  }
  writeBook(records);
  generateRoot(side);
  EXPECT_EQ(probeBook(side), 0);  // the first 128 carry no weight
  std::string list = listing(side);
  EXPECT_NE(list.find("\te4\t\t1\n\td4\t\t1\n\n"), std::string::npos);
}

}  // namespace

namespace {

// The shipped book after a thousand starts in one directory: each start merges the text book
// it finds, so the counts, and with them the shares of the moves, must be those of the text.
class ShippedBookWeights : public BookDirectoryTest {
 protected:
  void SetUp() override {
    useBookReaderTexts();
    ASSERT_NO_FATAL_FAILURE(enterBookDirectory("weights", "none.book", "velmarch.dat"));
    textBookName = std::string(VELMARCH_SOURCE_DIR) + "/misc/velmarch.book";
    bookSize = 30000;
    bookMaxPlies = 100;
  }

  // The game lines of the text book, as their move texts without the move numbers.
  static std::vector<std::vector<std::string>> textLines() {
    std::vector<std::vector<std::string>> lines;
    for (const std::string& line : splitLines(readFile(textBookName))) {
      if (line.empty() || line[0] == '#' || line[0] == '[' || line[0] == '%') continue;
      std::istringstream words(line);
      std::vector<std::string> moves;
      for (std::string word; words >> word;)
        if (word.back() != '.') moves.push_back(word);
      if (!moves.empty()) lines.push_back(moves);
    }
    return lines;
  }

  // Shares of the move texts the lines play after the given first moves, among the moves not
  // marked as mistakes (which are never chosen).
  static std::map<std::string, double> textShares(const std::vector<std::string>& before) {
    std::map<std::string, int> counts;
    int total = 0;
    for (const std::vector<std::string>& line : textLines()) {
      if (line.size() <= before.size() || !std::equal(before.begin(), before.end(), line.begin())) continue;
      if (line[before.size()].back() == '?') continue;
      ++counts[line[before.size()]];
      ++total;
    }
    std::map<std::string, double> shares;
    for (auto [text, n] : counts) shares[text] = double(n) / total;
    return shares;
  }

  // Shares of the book's choices, by their move texts, over many probes.
  static std::map<std::string, double> probedShares(int side, int probes) {
    std::map<std::string, int> counts;
    for (int i = 0; i < probes; ++i) {
      generateRoot(side);
      if (!probeBook(side)) continue;
      moveToText(moveTree[0].from, moveTree[0].to, 0);
      ++counts[shortText];
    }
    std::map<std::string, double> shares;
    for (auto [text, n] : counts) shares[text] = double(n) / probes;
    return shares;
  }

  static void expectShares(const std::map<std::string, double>& text, const std::map<std::string, double>& probed) {
    for (auto [move, share] : text) {
      auto found = probed.find(move);
      EXPECT_NEAR(found == probed.end() ? 0.0 : found->second, share, 0.02) << move;
    }
    for (auto [move, share] : probed) EXPECT_TRUE(text.count(move)) << move << " is not in the text";
  }
};

}  // namespace

TEST_F(ShippedBookWeights, ThousandStartsKeepTheSharesOfTheText) {
  std::string first = printedBy(loadBook);
  ASSERT_NE(first.find("creating bookfile"), std::string::npos);
  int used = bookUsed;
  std::string listed = printedBy([] { listBookMoves(WHITE); });
  for (int start = 1; start < 1000; ++start) ASSERT_EQ(printedBy(loadBook), "") << start;
  EXPECT_EQ(bookUsed, used);
  EXPECT_EQ(printedBy([] { listBookMoves(WHITE); }), listed);

  std::map<std::string, double> atStart = textShares({});
  ASSERT_GE(atStart.size(), 4u);
  expectShares(atStart, probedShares(WHITE, 20000));

  std::map<std::string, double> afterE4 = textShares({"e4"});
  ASSERT_GE(afterE4.size(), 6u);
  setupForUser("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  expectShares(afterE4, probedShares(BLACK, 20000));
}
