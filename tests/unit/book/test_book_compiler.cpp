// The book compiler: the records a text book leaves in the binary book, byte for byte, the
// text grammar (read by comparing books written two ways), the diagnostics, and the faults
// of damaged or full binary books.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "book/compiler.h"
#include "book/textbook.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "base/catalogue.h"
#include "base/settings.h"
#include "tests/unit/fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace fixture;

struct HashWords {
  uint32_t key;
  uint32_t check;
};

// Hash words of a position, found without the book code.
HashWords wordsOf(const std::string& fen) {
  setupFen(fen);
  return {hashKey, hashCheck};
}

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
const char* const AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// The 12 bytes of a record as the file must hold them.
std::vector<uint8_t> recordBytes(uint32_t check, uint16_t keyHigh, uint16_t move, uint16_t next, uint16_t count) {
  return {uint8_t(check), uint8_t(check >> 8), uint8_t(check >> 16), uint8_t(check >> 24),
          uint8_t(keyHigh), uint8_t(keyHigh >> 8), uint8_t(move), uint8_t(move >> 8),
          uint8_t(next), uint8_t(next >> 8), uint8_t(count), uint8_t(count >> 8)};
}

class BookCompiler : public BookDirectoryTest {
 protected:
  void SetUp() override {
    useBookReaderTexts();
    ASSERT_NO_FATAL_FAILURE(enterBookDirectory("book", "lines.book", "lines.dat"));
    bookSize = 1009;
    bookMaxPlies = 100;
  }

  // Merges the text into the binary book (kept from earlier calls unless fresh) and returns
  // what the compiler printed.
  std::string compile(const std::string& text, bool fresh = true) {
    if (fresh) fs::remove(binaryBookName);
    writeFile(textBookName, text);
    return printedBy(loadBook);
  }

  std::vector<uint8_t> binary() const {
    std::ifstream in(binaryBookName, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  // The header and the slots, without the fingerprint of the text behind them.
  std::vector<uint8_t> records() const {
    std::vector<uint8_t> file = binary();
    file.resize(std::min(file.size(), size_t(BOOK_HEADER_SIZE + bookSize * BOOK_RECORD_SIZE)));
    return file;
  }

  // Slot i of the binary book as bytes.
  std::vector<uint8_t> slot(const std::vector<uint8_t>& file, int i) const {
    size_t at = BOOK_HEADER_SIZE + size_t(i) * BOOK_RECORD_SIZE;
    return std::vector<uint8_t>(file.begin() + at, file.begin() + at + BOOK_RECORD_SIZE);
  }

  int homeSlot(const HashWords& w) const { return int(w.key % uint32_t(bookSize)); }

  int usedSlots(const std::vector<uint8_t>& file) const {
    int n = 0;
    for (int i = 0; i < bookSize; ++i) n += le16(file, BOOK_HEADER_SIZE + i * BOOK_RECORD_SIZE + 6) != 0;
    return n;
  }

  static uint16_t keyHighOf(const HashWords& w, int side) { return uint16_t(((w.key >> 16) & 0xfffe) | side); }
};

TEST_F(BookCompiler, OneLineGivesThreeRecordsByteForByte) {
  HashWords start = wordsOf(START), e4 = wordsOf(AFTER_E4), e5 = wordsOf(AFTER_E4_E5);
  ASSERT_EQ(start.key, 0xF9CB36BAu);
  ASSERT_EQ(start.check, 0x8CFB676Fu);
  ASSERT_TRUE(homeSlot(start) != homeSlot(e4) && homeSlot(e4) != homeSlot(e5) && homeSlot(start) != homeSlot(e5));

  std::string out = compile("e2e4 e7e5 g1f3\n");
  EXPECT_EQ(out, "creating bookfile " + binaryBookName + "  12108 1009\n");
  std::vector<uint8_t> file = binary();
  // The slots, then the tag and fingerprint of the merged text.
  ASSERT_EQ(file.size(), size_t(BOOK_HEADER_SIZE + 1010 * BOOK_RECORD_SIZE));
  EXPECT_EQ(std::string(file.end() - 12, file.end() - 8), "VMTB");
  EXPECT_EQ(le32(file, 0), 3u);
  EXPECT_EQ(le32(file, 4), 1009u);
  EXPECT_EQ(le32(file, 8), 12108u);
  EXPECT_EQ(slot(file, homeSlot(start)), recordBytes(start.check, keyHighOf(start, WHITE), 0x4000 | code("e2e4"), code("e7e5"), 1));
  EXPECT_EQ(slot(file, homeSlot(e4)), recordBytes(e4.check, keyHighOf(e4, BLACK), 0x4000 | code("e7e5"), code("g1f3"), 1));
  EXPECT_EQ(slot(file, homeSlot(e5)), recordBytes(e5.check, keyHighOf(e5, WHITE), 0x4000 | code("g1f3"), 0, 1));
  EXPECT_EQ(usedSlots(file), 3);

  // Open for the lookup, board back at the start, the book on.
  EXPECT_GE(bookFile, 0);
  EXPECT_EQ(bookUsed, 3);
  EXPECT_EQ(bookSlots, 1009);
  EXPECT_EQ(bookMissesLeft, 8);
  EXPECT_EQ(gameLength, 0);
  EXPECT_EQ(hashKey, start.key);
  EXPECT_EQ(opponentSide, WHITE);
  EXPECT_EQ(computerSide, BLACK);
}

TEST_F(BookCompiler, RepeatedLinesCountAndNewMovesTakeTheLastMark) {
  HashWords start = wordsOf(START), e4 = wordsOf(AFTER_E4);
  compile("e2e4 e7e5 g1f3\n#again\ne2e4 e7e5 g1f3\n#queen's pawn\nd2d4\n");
  std::vector<uint8_t> file = binary();
  EXPECT_EQ(le32(file, 0), 4u);
  int home = homeSlot(start);
  EXPECT_EQ(slot(file, home), recordBytes(start.check, keyHighOf(start, WHITE), code("e2e4"), code("e7e5"), 2));
  // d2d4 is the start position's newest record, next along its probe chain.
  int d4Slot = (home + 1) % bookSize;
  ASSERT_NE(d4Slot, homeSlot(e4));
  EXPECT_EQ(slot(file, d4Slot), recordBytes(start.check, keyHighOf(start, WHITE), 0x4000 | code("d2d4"), 0, 1));
  EXPECT_EQ(le16(slot(file, homeSlot(e4)), 10), 2);

  // The next start finds the text as it was merged and leaves the counts alone, however often.
  for (int start = 0; start < 3; ++start) {
    compile("e2e4 e7e5 g1f3\n#again\ne2e4 e7e5 g1f3\n#queen's pawn\nd2d4\n", false);
    EXPECT_TRUE(binary() == file);
  }

  // A text that changed is merged again, the old lines with the new.
  compile("e2e4 e7e5 g1f3\n#again\ne2e4 e7e5 g1f3\n#queen's pawn\nd2d4\n#\nc2c4\n", false);
  file = binary();
  EXPECT_EQ(le32(file, 0), 5u);
  EXPECT_EQ(le16(slot(file, home), 10), 4);
  EXPECT_EQ(le16(slot(file, d4Slot), 10), 2);

  // So is the same text merged with another ply limit, which stores other records.
  bookMaxPlies = 1;
  compile("e2e4 e7e5 g1f3\n#again\ne2e4 e7e5 g1f3\n#queen's pawn\nd2d4\n#\nc2c4\n", false);
  EXPECT_EQ(le16(slot(binary(), home), 10), 6);
}

TEST_F(BookCompiler, QuestionMarkMarksTheMoveBadForGood) {
  HashWords start = wordsOf(START), e4 = wordsOf(AFTER_E4);
  std::string out = compile("e2e4? e7e5\n#\ne2e4 c7c5\n");
  EXPECT_EQ(out.find("matches"), std::string::npos) << out;
  std::vector<uint8_t> file = binary();
  EXPECT_EQ(slot(file, homeSlot(start)), recordBytes(start.check, keyHighOf(start, WHITE), 0xC000 | code("e2e4"), code("c7c5"), 2));
  EXPECT_EQ(le16(slot(file, homeSlot(e4)), 6), code("e7e5"));  // e5 was read after the "?"
}

TEST_F(BookCompiler, OnlyTheFirstPliesAreStored) {
  HashWords e4 = wordsOf(AFTER_E4);
  bookMaxPlies = 2;
  compile("e2e4 e7e5 g1f3 b8c6\n");
  std::vector<uint8_t> file = binary();
  EXPECT_EQ(le32(file, 0), 2u);
  EXPECT_EQ(usedSlots(file), 2);
  EXPECT_EQ(slot(file, homeSlot(e4)), recordBytes(e4.check, keyHighOf(e4, BLACK), 0x4000 | code("e7e5"), code("g1f3"), 1));
}

// Each text must compile to exactly the binary book of its plain coordinate form.
TEST_F(BookCompiler, TextFormsGiveTheSameBookAsCoordinates) {
  struct Case {
    const char* text;
    const char* coordinates;
  };
  const Case cases[] = {
      {"1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n", "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6\n"},
      {"1.e4 e5 2.Nf3 0-1\n", "e2e4 e7e5 g1f3\n"},
      {"1. e4 e5 2. Nf3 1/2-1/2\n#\n1. d4 2-1/2\n#\n1. c4 draw\n#\n1. f4 Draw\n",
       "e2e4 e7e5 g1f3\n#\nd2d4\n#\nc2c4\n#\nf2f4\n"},
      {"e4 (the king's pawn (a comment)) e5 {open\ngame} Nf3\n", "e2e4 e7e5 g1f3\n"},
      {"e4 e5 Ng1f3 Nb8c6 Bf1c4 Bf8c5 O-O Ng8f6 d3 O-O\n", "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1 g8f6 d2d3 e8g8\n"},
      {"e4 e5 Nf3 Nc6 Bc4 Bc5 0-0 Nf6 d3 0-0\n", "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1 g8f6 d2d3 e8g8\n"},
      {"e4 e5 Nf3 Nc6 Bc4 Bc5 o-o Nf6 d3 OO\n", "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1 g8f6 d2d3 e8g8\n"},
      {"d4 d5 Nc3 Nc6 Bf4 Bf5 Qd2 Qd7 O-O-O 0-0-0\n", "d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7 e1c1 e8c8\n"},
      {"d4 d5 Nc3 Nc6 Bf4 Bf5 Qd2 Qd7 OOO o-o-o\n", "d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7 e1c1 e8c8\n"},
      {"e4! d5! exd5 Qxd5 Nc3 Qa5+ d4\n", "e2e4 d7d5 e4d5 d8d5 b1c3 d5a5 d2d4\n"},
      {"e4 d5 ed5 Qd5 Nc3 Qa5 d4\n", "e2e4 d7d5 e4d5 d8d5 b1c3 d5a5 d2d4\n"},
      {"1.e4 e5 2.Nf3Nc6 3.Bb5\n", "e2e4 e7e5 g1f3 b8c6 f1b5\n"},
      {"1. e4 e5\n2. Nf3 Nc6\n", "e2e4 e7e5 g1f3 b8c6\n"},
      {"e4\r\ne5\r\n#windows\r\nd4\r\n", "e2e4 e7e5\n#\nd2d4\n"},
      // Move numbers of two digits and more are numbers, not moves.
      {"1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nc3 Nc6 6. Nb1 Nb8 7. Nc3 Nc6 8. Nb1 Nb8 "
       "9. e4 e5 10. Nf3 Nc6 11. Bb5 a6 12. Ba4 Nf6 100. O-O\n",
       "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 b1c3 b8c6 c3b1 c6b8 b1c3 b8c6 c3b1 c6b8 "
       "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1\n"},
      // A comment to the end of the line does not end the game; brackets in it are text.
      {"1. e4 e5 ; the open game\n2. Nf3 Nc6\n", "e2e4 e7e5 g1f3 b8c6\n"},
      {"e2e4 e7e5 ; Nf3 (is not read\nd2d4 )\n", "e2e4 e7e5 d2d4\n"},
      {"; a first line of comment\ne4 e5\n#\nd4\n", "e2e4 e7e5\n#\nd2d4\n"},
      {"[Event \"x\"]\n[Site \"y\"]\n1. e4 e5 *\n[Event]\n1. d4\n", "e2e4 e7e5\n#\nd2d4\n"},
      {"% a line that starts a new game line\ne4 e5\n%\nd4\n", "e2e4 e7e5\n#\nd2d4\n"},
      {"e4 e5\n   # indented titles end the line too\nd4\n", "e2e4 e7e5\n#\nd2d4\n"},
      {"e4 e5 d4 ed4 c3 dc3 Bc4? cb2 Bb2\n", "e2e4 e7e5 d2d4 e5d4 c2c3 d4c3 f1c4? c3b2 c1b2\n"},
      {"d4 e5 de5 f6 ef6 Kf7 fg7 Kg6 gh8=Q\n", "d2d4 e7e5 d4e5 f7f6 e5f6 e8f7 f6g7 f7g6 g7h8q\n"},
  };
  for (const Case& c : cases) {
    std::string plainOut = compile(c.coordinates);
    std::vector<uint8_t> expected = records();
    std::string out = compile(c.text);
    EXPECT_EQ(out, plainOut) << c.text;
    EXPECT_TRUE(records() == expected) << c.text;
  }
}

// A book is read in the notation it is written in: under German letters the English book
// (the shipped one is English) and a German one give the records of the coordinates.
TEST_F(BookCompiler, EnglishLettersReadUnderAnotherLanguage) {
  const char* const coordinates = "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 d1e2 d7d6\n";
  std::string plainOut = compile(coordinates);
  std::vector<uint8_t> expected = records();
  catalogue[1] = " bsltdk";
  catalogue[2] = " BSLTDK";
  catalogue[7] = "0-0";
  catalogue[8] = "0-0-0";
  for (const char* text : {"1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Qe2 d6\n",
                           "1. e4 e5 2. Sf3 Sc6 3. Lb5 a6 4. La4 Sf6 5. 0-0 Le7 6. De2 d6\n",
                           "1. e4 e5 2. Sf3 Nc6 3. Lb5 a6 4. Ba4 Sf6 5. O-O Be7 6. Qe2 d6\n"}) {
    EXPECT_EQ(compile(text), plainOut) << text;
    EXPECT_TRUE(records() == expected) << text;
  }
}

TEST_F(BookCompiler, UnreadableMoveReportsAndSkipsToTheNextTitle) {
  HashWords e4 = wordsOf(AFTER_E4);
  std::string out = compile("[Event \"A\"]\n[Round \"1\"]\ne4 e5 Ke3 Nc6\nd4 d5\n#next\nc4\n");
  EXPECT_NE(out.find("Illegal move: Ke3\n"
                     "matches = 0\n"
                     "inout move is :Ke3:move number 2 side white\n"
                     "legal moves are \n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("g1f3 Nf3 N1f3 Ngf3 Ng1f3\n"), std::string::npos);
  EXPECT_NE(out.find("e1e2 Ke2 K1e2 Kee2 Ke1e2\n"), std::string::npos);
  EXPECT_NE(out.find("\n current board is\n"
                     " R N B Q K B N R\n"
                     " P P P P - P P P\n"
                     " - - - - - - - -\n"
                     " - - - - P - - -\n"
                     " - - - - p - - -\n"
                     " - - - - - - - -\n"
                     " p p p p - p p p\n"
                     " r n b q k b n r\n"
                     "\n\n"
                     "[Event \"A\"][Round \"1\"] \n"),
            std::string::npos)
      << out;
  // The moves before the fault stay, the rest of the line up to the title is skipped.
  std::vector<uint8_t> file = binary();
  EXPECT_EQ(le32(file, 0), 3u);  // e4, e5 and c4
  EXPECT_EQ(le16(slot(file, homeSlot(e4)), 8), 0);  // e5 has no next: Ke3 was not stored
}

// A record keeps only the squares of a move and the lookup promotes to a queen, so a line with
// an underpromotion is stored up to the move before it, with a word on why.
TEST_F(BookCompiler, UnderpromotionEndsTheStoredLine) {
  for (const char* promotion : {"gh8=N", "g7h8n", "gxh8=R+", "gh8=b"}) {
    std::string line = std::string("[Knight]\nd4 e5 de5 f6 ef6 Kf7 fg7 Kg6 ") + promotion + " Qe8\n#next\nc4\n";
    std::string out = compile(line);
    std::string token = promotion;
    token.erase(std::remove_if(token.begin(), token.end(), [](char c) { return c == '=' || c == 'x' || c == '+'; }), token.end());
    token.back() = char(std::tolower(token.back()));
    EXPECT_EQ(out, "creating bookfile " + binaryBookName + "  12108 1009\n"
                   "book move " + token + " is an underpromotion: the rest of the line is not stored\n"
                   "[Knight] \n") << promotion;
    EXPECT_EQ(bookUsed, 9) << promotion;  // eight plies and c4
  }
  HashWords queen = wordsOf("rnbq1bnr/pppp2Pp/6k1/8/8/8/PPP1PPPP/RNBQKBNR w KQ - 1 5");
  compile("d4 e5 de5 f6 ef6 Kf7 fg7 Kg6 gh8=Q\n");
  EXPECT_EQ(le16(slot(binary(), homeSlot(queen)), 6), 0x4000 | code("g7h8"));
}

TEST_F(BookCompiler, EdgesOfTheText) {
  struct Case {
    const char* text;
    int used;
  };
  const Case cases[] = {
      {"e2e4 e7e5", 1},  // a move text right at the end of the file is not used
      {"e2e4 e7e5 (an unclosed comment", 2},
      {"#only a title", 0},
      {"", 0},
      {"e4 e5\n#title without a line end", 2},
  };
  for (const Case& c : cases) {
    std::string out = compile(c.text);
    EXPECT_EQ(out.find("matches"), std::string::npos) << c.text << out;
    EXPECT_EQ(bookUsed, c.used) << c.text;
    EXPECT_EQ(bookMissesLeft, c.used ? 8 : 0) << c.text;
  }
}

// An empty token (an "x" standing alone) matches the empty file form of every pawn move; it
// must not be taken for one of them.
TEST_F(BookCompiler, EmptyTokenNamesNoMove) {
  std::string out = compile("e4 x e5\n");
  EXPECT_NE(out.find("matches = 0\ninout move is ::move number 1 side black\n"), std::string::npos) << out;
  EXPECT_EQ(bookUsed, 1);
}

TEST_F(BookCompiler, LongTitlesAndTokensAreCutNotOverrun) {
  std::string title = "#" + std::string(5000, 't');
  std::string token = "e" + std::string(5000, '4');
  std::string out = compile(title + "\ne4 " + token + "\n");
  EXPECT_NE(out.find("Illegal move: e" + std::string(BOOK_TOKEN_SIZE - 2, '4') + "\n"), std::string::npos);
  EXPECT_NE(out.find("\n#" + std::string(BOOK_TITLE_SIZE - 2, 't') + " \n"), std::string::npos);
  EXPECT_EQ(bookUsed, 1);
}

// The game record holds MAX_GAME_MOVES moves: a longer line is cut there instead of running
// past it.
TEST_F(BookCompiler, LinesLongerThanTheGameRecordAreCut) {
  std::string shuffle;
  for (int i = 0; i < MAX_GAME_MOVES / 4 + 10; ++i) shuffle += "Nf3 Nf6 Ng1 Ng8 ";
  std::string out = compile(shuffle + "\n#next\ne4\n");
  const std::string cut = "book line longer than " + std::to_string(MAX_GAME_MOVES) + " plies\n";
  EXPECT_NE(out.find(cut), std::string::npos) << out.substr(0, 200);
  EXPECT_EQ(bookUsed, 5);  // four knight moves and e4, which starts from the start position again
  EXPECT_EQ(gameLength, 0);
}

TEST_F(BookCompiler, FullTableStopsTheMergeAndKeepsWhatWasStored) {
  bookSize = 3;
  std::string out = compile("e2e4 e7e5 g1f3 b8c6 f1b5 a7a6\n");
  EXPECT_NE(out.find("is full (3 records): merging stopped\n"), std::string::npos) << out;
  std::vector<uint8_t> file = binary();
  EXPECT_EQ(le32(file, 0), 3u);
  EXPECT_EQ(usedSlots(file), 3);
  EXPECT_EQ(bookUsed, 3);
  EXPECT_EQ(bookMissesLeft, 8);
  EXPECT_EQ(gameLength, 0);
  // The newest record still learnt its next move before the merge stopped.
  HashWords e5 = wordsOf(AFTER_E4_E5);
  bool found = false;
  for (int i = 0; i < 3; ++i)
    if (le32(slot(file, i), 0) == e5.check) found = le16(slot(file, i), 8) == code("b8c6");
  EXPECT_TRUE(found);

  // A new move for a known position finds no slot: the position keeps its newest mark.
  HashWords start = wordsOf(START);
  out = compile("e2e4 e7e5 g1f3\n#\nd2d4\n");
  EXPECT_NE(out.find("merging stopped"), std::string::npos);
  file = binary();
  int marked = 0;
  for (int i = 0; i < 3; ++i)
    if (le32(slot(file, i), 0) == start.check) marked = le16(slot(file, i), 6);
  EXPECT_EQ(marked, 0x4000 | code("e2e4"));
}

// A count that wrapped round would turn the most played move into the rarest.
TEST_F(BookCompiler, CountsStopAtTheirMaximum) {
  HashWords start = wordsOf(START);
  compile("e2e4\n");
  {
    std::fstream f(binaryBookName, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(BOOK_HEADER_SIZE + homeSlot(start) * BOOK_RECORD_SIZE + 10);
    f.put(char(0xfe)).put(char(0xff));
  }
  compile("e2e4\n#again\n", false);
  EXPECT_EQ(le16(slot(binary(), homeSlot(start)), 10), 0xffff);
  compile("e2e4\n#and again\n", false);
  EXPECT_EQ(le16(slot(binary(), homeSlot(start)), 10), 0xffff);
}

TEST_F(BookCompiler, WithoutATextBookTheBinaryBookIsOnlyOpened) {
  compile("e2e4 e7e5\n");
  std::vector<uint8_t> before = binary();
  fs::remove(textBookName);
  EXPECT_EQ(printedBy(loadBook), "");
  EXPECT_TRUE(binary() == before);
  EXPECT_GE(bookFile, 0);
  EXPECT_EQ(bookUsed, 2);
  EXPECT_EQ(bookMissesLeft, 8);

  // Neither book: the book is off.
  fs::remove(binaryBookName);
  loadBook();
  EXPECT_LT(bookFile, 0);
  EXPECT_EQ(bookUsed, 0);
  EXPECT_EQ(bookMissesLeft, 0);
  EXPECT_FALSE(fs::exists(binaryBookName));
}

TEST_F(BookCompiler, FallsBackToTheBookInTheWorkingDirectory) {
  std::ofstream(dir + "/velmarch.book") << "d2d4\n";
  textBookName = dir + "/missing.book";
  fs::remove(binaryBookName);
  printedBy(loadBook);
  EXPECT_EQ(bookUsed, 1);
}

// The merge leaves no trace of its lines in the game a new game starts from.
TEST_F(BookCompiler, TheBoardIsBackAtTheStart) {
  HashWords start = wordsOf(START);
  compile("e4 e5 Nf3 Nc6 Bc4 Bc5 O-O Nf6 Re1\n");
  EXPECT_EQ(hashKey, start.key);
  EXPECT_EQ(hashCheck, start.check);
  EXPECT_EQ(gameLength, 0);
  EXPECT_EQ(lastIrreversible, 1);
  EXPECT_EQ(castled[WHITE], 0);
  EXPECT_EQ(epSquare, -1);
  for (int s = 0; s < 64; ++s) EXPECT_EQ(movedCount[s], 0);
  for (int side = 0; side < 2; ++side)
    for (int k = 0; k < 256; ++k) EXPECT_EQ(repetitionCount[side][k], 0);
  EXPECT_EQ(opponentSide, WHITE);
}

// Headers that would divide by zero or disagree with themselves end the program.
TEST_F(BookCompiler, BadHeadersEndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    std::vector<uint8_t> header;
  };
  const Case cases[] = {
      {"no slots", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"negative count", {0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 12, 0, 0, 0}},
      {"size not slots times 12", {0, 0, 0, 0, 2, 0, 0, 0, 12, 0, 0, 0}},
      {"short header", {0, 0, 0, 0, 1, 0, 0, 0}},
  };
  for (bool withText : {true, false}) {
    for (const Case& c : cases) {
      if (withText)
        std::ofstream(textBookName) << "e2e4\n";
      else
        fs::remove(textBookName);
      std::ofstream out(binaryBookName, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(c.header.data()), std::streamsize(c.header.size()));
      std::vector<uint8_t> record(BOOK_RECORD_SIZE, 0);
      out.write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
      out.close();
      EXPECT_EXIT(loadBook(), testing::ExitedWithCode(1), "") << c.what;
    }
  }
}

// The book the program ships must compile without a single message, in the real language.
TEST_F(BookCompiler, ShippedBookCompilesWithoutAMessage) {
  installLanguageFile();
  for (auto& text : catalogue) text = nullptr;  // the loader frees what it replaces
  loadCatalogue(nullptr);
  static const char* loadedTexts[CATALOGUE_SIZE];  // kept reachable after the next SetUp
  std::copy(std::begin(catalogue), std::end(catalogue), loadedTexts);
  textBookName = std::string(VELMARCH_SOURCE_DIR) + "/misc/velmarch.book";
  bookSize = 30000;
  fs::remove(binaryBookName);
  std::string out = printedBy(loadBook);
  EXPECT_EQ(out, "creating bookfile " + binaryBookName + "  360000 30000\n");
  EXPECT_GT(bookUsed, 1000);
  EXPECT_EQ(bookMissesLeft, 8);
}

}  // namespace
