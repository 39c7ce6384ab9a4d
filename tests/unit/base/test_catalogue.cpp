// The message catalogue: what a language file loads into it, and whether the shipped English
// file fills every role the rest of the program relies on (letter tables, protocol words,
// the texts front ends read, and the game-file layout the reader finds its values in).
// The loader's error paths end the process; they are tested end to end in test_startup.py.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/catalogue.h"
#include "base/settings.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

// Runs in a fresh directory, as the program would: the loader looks in the working directory.
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(work.enter("catalogue")); }
  void TearDown() override {
    // Leaves the process with the English texts, which later tests expect.
    ASSERT_EQ(chdir(work.path().c_str()), 0);
    load(shippedLanguage());
    work.leave();
  }
  void load(const std::string& content, const char* language = nullptr) {
    writeFile("velmarch.lan", content);
    loadCatalogue(language);
  }

  WorkDirectory work;
};

TEST_F(CatalogueTest, EntryLinesStoreTheirTextsOfTheChosenLanguage) {
  load(
      "! a comment line: 999:eng:{ignored}\n"
      "012:eng:{a}b}\n"          // the text runs to the last brace of the line
      "013:eng:{one\\ntwo}\n"    // \n is a newline
      "014:eng:{x\\\\ny\\qz\\}\n"  // \\n is a newline too, \q is q, a final backslash goes
      "015:eng:{first}\n"
      "015:eng:{second} trailing words after the brace\n"
      "016:eng:{}\n"
      "017:deu:{anders}\n"
      "400:deu:{another language's number is not checked}\n");
  EXPECT_STREQ(message(12), "a}b");
  EXPECT_STREQ(message(13), "one\ntwo");
  EXPECT_STREQ(message(14), "x\nyqz");
  EXPECT_STREQ(message(15), "second");
  EXPECT_STREQ(message(16), "");
  EXPECT_STREQ(message(17), "");  // not of the language chosen by the first entry
  EXPECT_STREQ(message(0), "");
  EXPECT_STREQ(message(234), "");
}

TEST_F(CatalogueTest, TheFirstEntryChoosesTheLanguageWhenNoneIsAsked) {
  load("001:deu:{ bsltdk }\n002:eng:{ PNBRQK }\n003:deu:{abcdefgh}\n");
  EXPECT_STREQ(message(1), " bsltdk ");
  EXPECT_STREQ(message(2), "");
  EXPECT_STREQ(message(3), "abcdefgh");
}

TEST_F(CatalogueTest, AnAskedLanguageTheFileDoesNotHoldIsRefusedWithTheLanguagesItHolds) {
  writeFile("velmarch.lan", "! a comment\n180:eng:{quit}\n180:deu:{ende}\n181:eng:{x}\n180:tst:{y}\n");
  for (const char* code : {"fra", "de", "", "ENG"}) {
    CatalogueProblem problem;
    EXPECT_EQ(readCatalogue(code, problem), CatalogueFault::UnknownLanguage) << code;
    EXPECT_STREQ(problem.languages, "eng deu tst") << code;
  }
  CatalogueProblem problem;
  writeFile("velmarch.lan", "! only comments\n");
  EXPECT_EQ(readCatalogue("eng", problem), CatalogueFault::UnknownLanguage);
  EXPECT_STREQ(problem.languages, "");
  EXPECT_EQ(readCatalogue(nullptr, problem), CatalogueFault::None);  // nothing asked, nothing missing
  load(shippedLanguage(), "deu");
  EXPECT_STREQ(message(216), "ende");
  load(shippedLanguage(), "eng");
  EXPECT_STREQ(message(180), "quit");
}

TEST_F(CatalogueTest, LoadingAgainReplacesEveryText) {
  load("180:eng:{quit}\n181:eng:{only once}\n");
  load("180:eng:{leave}\n");
  EXPECT_STREQ(message(180), "leave");
  EXPECT_STREQ(message(181), "");
}

TEST_F(CatalogueTest, TheSecondPlaceIsTheMiscFolderBesideTheWorkingDirectory) {
  ASSERT_EQ(mkdir("work", 0755), 0);
  ASSERT_EQ(mkdir("misc", 0755), 0);
  writeFile("misc/velmarch.lang", "180:eng:{from misc}\n");
  ASSERT_EQ(chdir("work"), 0);
  loadCatalogue(nullptr);
  ASSERT_EQ(chdir(".."), 0);
  EXPECT_STREQ(message(180), "from misc");
}

TEST_F(CatalogueTest, LoadingSetsTheStartValuesOfTheSwitchesNoOptionChanges) {
  settings.showThinking = 1;
  settings.materialDraw = 0;
  settings.statusSwitch = 0;
  settings.bookAllowed = 0;
  settings.useHash = 0;  // an option's switch: left alone
  load("180:eng:{quit}\n");
  EXPECT_EQ(settings.showThinking, 0);
  EXPECT_EQ(settings.materialDraw, 1);
  EXPECT_EQ(settings.statusSwitch, 1);
  EXPECT_EQ(settings.bookAllowed, 1);
  EXPECT_EQ(settings.useHash, 0);
  settings.useHash = 1;
}

TEST_F(CatalogueTest, PrintMessageFormatsTheText) {
  load("072:eng:{Hint: %s\\n}\n051:eng:{depth %d, %d s %%\\n}\n");
  testing::internal::CaptureStdout();
  printMessage(72, "e2e4");
  printMessage(51, 12, 5);
  printMessage(40);  // empty: prints nothing
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Hint: e2e4\ndepth 12, 5 s %\n");
}

// ---- The shipped English file -------------------------------------------------------------

// Each language of the shipped file: English, the first and default, and German.
class ShippedFileTest : public CatalogueTest, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    load(shippedLanguage(), GetParam());
  }
  bool english() const { return std::strcmp(GetParam(), "eng") == 0; }
};

INSTANTIATE_TEST_SUITE_P(Languages, ShippedFileTest, testing::Values("eng", "deu"));

// The printf conversions of a text, in order ("%%" is none).
std::vector<std::string> conversionsOf(const std::string& text) {
  std::vector<std::string> found;
  for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at)) {
    size_t end = at + 1;
    while (end < text.size() && std::strchr("-+ #0123456789.lh", text[end]) != nullptr) ++end;
    if (end < text.size() && text[end] != '%') found.push_back(text.substr(at, end + 1 - at));
    at = end + 1;
  }
  return found;
}

TEST_F(CatalogueTest, TheGermanTextsFillEveryEnglishRoleWithTheSameConversions) {
  writeFile("velmarch.lan", shippedLanguage());
  CatalogueProblem problem;
  ASSERT_EQ(readCatalogue("eng", problem), CatalogueFault::None);
  std::vector<std::string> english(catalogue, catalogue + CATALOGUE_SIZE);
  ASSERT_EQ(readCatalogue("deu", problem), CatalogueFault::None) << "message " << problem.messageNumber;
  for (int k = 0; k < CATALOGUE_SIZE; ++k) {
    const std::string german = message(k);
    EXPECT_EQ(german.empty(), english[k].empty()) << "message " << k;
    EXPECT_EQ(conversionsOf(german), conversionsOf(english[k])) << "message " << k << ": " << german;
    EXPECT_EQ(std::count(german.begin(), german.end(), '\n'), std::count(english[k].begin(), english[k].end(), '\n'))
        << "message " << k << " has another number of lines";
  }
  for (int k : {1, 2, 3, 4, 193}) EXPECT_EQ(std::strlen(message(k)), english[k].size()) << "message " << k;
  EXPECT_STREQ(message(118), "Weiß");
  EXPECT_STREQ(message(119), "Schwarz");
}

TEST_P(ShippedFileTest, LetterTablesAreLongEnough) {
  EXPECT_GE(std::strlen(message(1)), 8u);
  EXPECT_GE(std::strlen(message(2)), 8u);
  EXPECT_EQ(std::string(message(1)).substr(1, 6), english() ? "pnbrqk" : "bsltdk");
  EXPECT_EQ(std::string(message(2)).substr(1, 6), english() ? "PNBRQK" : "BSLTDK");
  EXPECT_STREQ(message(3), "abcdefgh");
  EXPECT_STREQ(message(4), "12345678");
  for (int k = 5; k <= 8; ++k) EXPECT_LE(std::strlen(message(k)), 6u) << "message " << k;
}

TEST_P(ShippedFileTest, FileWordsKeepTheirShapes) {
  // Castling in game files: o at position 0 (short) and at position 4 (long).
  EXPECT_EQ(message(5)[0], 'o');
  EXPECT_LT(std::strlen(message(5)), 5u);
  EXPECT_EQ(message(6)[4], 'o');
  EXPECT_EQ(message(141)[0], 'c');
  EXPECT_NE(message(74)[0], 'c');
  EXPECT_NE(message(214)[0], message(215)[0]);
  EXPECT_NE(message(118)[0], message(119)[0]);
  // The editor's command characters: clear, colour, end; none of them a piece letter.
  EXPECT_EQ(message(28)[0], '#');
  EXPECT_EQ(message(136)[0], 'c');
  EXPECT_EQ(message(29)[0], '.');
  const std::string letters = std::string(message(1) + 1) + (message(2) + 1) + "o";
  for (int k : {28, 29, 136}) EXPECT_EQ(letters.find(message(k)[0]), std::string::npos) << "message " << k;
  for (int k : {137, 205}) EXPECT_GT(std::strlen(message(k)), 0u);
}

TEST_P(ShippedFileTest, ProtocolWordsAreThoseAFrontEndSends) {
  const std::vector<std::pair<int, const char*>> words = {
      {231, "protover"}, {178, "post"},  {19, "nopost"},    {152, "easy"},     {229, "hard"},
      {182, "random"},   {197, "time"},  {228, "otim"},     {201, "undo"},     {184, "remove"},
      {172, "new"},      {162, "go"},    {157, "force"},    {203, "white"},    {133, "black"},
      {169, "level"},    {180, "quit"},  {191, "edit"},     {151, "depth"},    {168, "hint"},
      {22, "bk"},        {129, "xboard"}, {232, "accepted"}, {233, "rejected"}, {186, "result"},
      {145, "computer"}, {193, "?"}, {243, "memory"}};
  for (const auto& [k, word] : words) EXPECT_STREQ(message(k), word) << "message " << k;
}

TEST_P(ShippedFileTest, CommandWordsAreSingleDistinctWordsThatAreNoMoves) {
  const std::vector<int> commands = {131, 129, 180, 216, 178, 19,  191, 154, 190, 156, 162, 166, 221,
                                     157, 134, 172, 171, 169, 217, 165, 227, 226, 197, 228, 33,  39,
                                     183, 168, 22,  135, 185, 195, 203, 133, 201, 184, 160, 207, 189,
                                     151, 164, 182, 229, 231, 232, 233, 152, 143, 209, 186, 145, 193,
                                     243};
  std::vector<std::string> seen;
  for (int k : commands) {
    const std::string word = message(k);
    EXPECT_FALSE(word.empty()) << "message " << k;
    EXPECT_EQ(word.find_first_of(" \t\n"), std::string::npos) << "message " << k;
    for (const std::string& other : seen) EXPECT_NE(word, other) << "message " << k;
    for (const char* fixed : {"threat", "null", "pvs", "noscore", "eval", "deepnull", "verydeep"})
      EXPECT_NE(word, fixed) << "message " << k;
    // Coordinates or a short move form (a file letter then a rank digit somewhere).
    const bool looksLikeMove = word.size() >= 2 && word.size() <= 5 &&
                               std::strchr("abcdefgh", word[word.size() - 2]) != nullptr &&
                               std::strchr("12345678", word[word.size() - 1]) != nullptr;
    EXPECT_FALSE(looksLikeMove) << "message " << k;
    // A pawn's capture by files (ed, or edq with a promotion letter).
    const bool pawnCapture = (word.size() == 2 || word.size() == 3) && word[0] >= 'a' && word[0] <= 'h' &&
                             word[1] >= 'a' && word[1] <= 'h' && std::abs(word[0] - word[1]) == 1;
    EXPECT_FALSE(pawnCapture) << "message " << k;
    seen.push_back(word);
  }
}

TEST_P(ShippedFileTest, TextsAFrontEndReadsSayWhatTheyMean) {
  EXPECT_EQ(std::string(message(72)), "Hint: %s\n");
  const std::string illegal = message(75);
  EXPECT_EQ(illegal.rfind("Illegal move", 0), 0u);
  EXPECT_EQ(illegal.substr(illegal.size() - 5), ": %s\n");
  EXPECT_EQ(std::string(message(77)).rfind("Illegal move", 0), 0u);
  EXPECT_EQ(std::string(message(9)).rfind("Error", 0), 0u);
  EXPECT_EQ(std::strchr(message(9), '\n'), nullptr);  // printed as a line

  // The program's move is announced as "N. ... move"; the line after it must not read as
  // another move: neither "move X" nor a second word "...".
  char after[128];
  std::snprintf(after, sizeof after, message(83), "e2e4");
  std::istringstream words(after);
  std::string first, second;
  words >> first >> second;
  EXPECT_NE(first, "move");
  EXPECT_NE(second, "...");
  EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(first[0]))) << after;

  // Only a text that announces a result may begin with a result word: the draw, the colour
  // names (in "... mates!") and the ways a game ends.
  const std::vector<int> announcements = {57, 54, 118, 119, 58, 80, 87, 88, 224};
  for (int k = 0; k < CATALOGUE_SIZE; ++k) {
    if (std::find(announcements.begin(), announcements.end(), k) != announcements.end()) continue;
    const std::string text = message(k);
    for (const char* result : {"White", "Black", "Draw", "draw", "checkmate", "Checkmate", "resign",
                               "Resign", "1-0", "0-1", "1/2", "stalemate", "Stalemate", "Weiß", "Schwarz",
                               "Remis", "remis", "Matt", "matt", "Patt", "patt", "aufgegeben"})
      EXPECT_NE(text.rfind(result, 0), 0u) << "message " << k << ": " << text;
  }
  EXPECT_EQ(std::string(message(57)).rfind("1/2-1/2", 0), 0u);
}

// ---- The game-file layout, read the way the game-file reader reads it ----------------------

// Word and column reading over one line; only the space counts as a blank.
struct Reader {
  std::string line;
  size_t at = 0;
  explicit Reader(std::string text, size_t column = 0) : line(std::move(text)), at(column) {}
  void skipBlanks() {
    while (at < line.size() && line[at] == ' ') ++at;
  }
  void skipWord() {
    while (at < line.size() && line[at] != ' ') ++at;
    skipBlanks();
  }
  long number() const { return at < line.size() ? std::strtol(line.c_str() + at, nullptr, 10) : -99999; }
  char here() const { return at < line.size() ? line[at] : '\0'; }
};

TEST_P(ShippedFileTest, GameFileHeaderPutsEveryValueWhereTheReaderLooks) {
  char buffer[512];
  struct Case {
    int computer;
    long irreversible, ep, active, charge, whiteClock, whiteMoves, blackClock, blackMoves;
    bool whiteCastled, blackCastled;
  };
  const Case cases[] = {
      {1, 1, -1, 1, 0, 30000, 40, 29500, 39, false, true},
      {0, 137, 43, 0, 250, -1234, 1, 123456789, 55, true, false},
  };
  for (const Case& c : cases) {
    const char* computerRole = message(141);
    const char* userRole = message(74);
    std::snprintf(buffer, sizeof buffer, message(37), c.computer == 1 ? computerRole : userRole,
                  c.computer == 0 ? computerRole : userRole, static_cast<int>(c.irreversible),
                  static_cast<int>(c.ep));
    ASSERT_EQ(splitLines(buffer).size(), 1u);
    Reader first(splitLines(buffer)[0]);
    first.skipBlanks();
    first.skipWord();  // word 2: Black's role
    EXPECT_EQ(first.here() == 'c', c.computer == 1);
    for (int i = 2; i < 5; ++i) first.skipWord();
    EXPECT_EQ(first.number(), c.irreversible);
    first.skipWord();
    first.skipWord();
    EXPECT_EQ(first.number(), c.ep);

    std::snprintf(buffer, sizeof buffer, message(42), message(c.whiteCastled ? 214 : 215),
                  message(c.blackCastled ? 214 : 215));
    ASSERT_EQ(splitLines(buffer).size(), 1u);
    Reader second(splitLines(buffer)[0], 14);
    EXPECT_EQ(second.here() == message(214)[0], c.whiteCastled);
    second.skipWord();
    second.skipWord();
    EXPECT_EQ(second.here() == message(214)[0], c.blackCastled);

    std::snprintf(buffer, sizeof buffer, message(111), static_cast<int>(c.active), static_cast<int>(c.charge));
    ASSERT_EQ(splitLines(buffer).size(), 1u);
    Reader third(splitLines(buffer)[0], 11);
    third.skipBlanks();
    EXPECT_EQ(third.number(), c.active);
    third.skipWord();
    third.at += 14;
    third.skipBlanks();
    EXPECT_EQ(third.number(), c.charge);

    std::snprintf(buffer, sizeof buffer, message(117), c.whiteClock, static_cast<int>(c.whiteMoves),
                  c.blackClock, static_cast<int>(c.blackMoves));
    const std::vector<std::string> clocks = splitLines(buffer);
    ASSERT_EQ(clocks.size(), 3u);
    const long expected[2][2] = {{c.whiteClock, c.whiteMoves}, {c.blackClock, c.blackMoves}};
    for (int side = 0; side < 2; ++side) {
      Reader clock(clocks[side], 11);
      clock.skipBlanks();
      EXPECT_EQ(clock.number(), expected[side][0]);
      clock.skipWord();
      clock.skipWord();
      EXPECT_EQ(clock.number(), expected[side][1]);
    }
  }
  EXPECT_EQ(splitLines(message(126)).size(), 2u);
  EXPECT_EQ(std::string(message(126)).back(), '\n');
}

}  // namespace
