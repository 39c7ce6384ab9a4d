// The readers of outside input as the fuzz targets in tests/fuzz drive them: the language
// file loader, the option reader, the time-control arguments and the book opener each
// return what went wrong instead of ending the process (their wrappers print and exit, as
// the end-to-end tests check), and a fault changes nothing it should not. Every fault the
// fuzz targets find gets its regression test here.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "book/compiler.h"
#include "position/board.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "search/clock.h"
#include "base/catalogue.h"
#include "shell/commands.h"
#include "game/gamefile.h"
#include "base/input.h"
#include "position/notation.h"
#include "game/newgame.h"
#include "game/turn.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "base/settings.h"

namespace {

std::string readAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeAll(const std::string& name, const std::string& content) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << content;
}

const std::string& shippedLanguage() {
  static const std::string text = readAll(std::string(VELMARCH_SOURCE_DIR) + "/misc/velmarch.lang");
  return text;
}

// Each test in a directory of its own, two levels down so that "../misc/velmarch.lang" names
// nothing; it leaves the process with the English texts loaded.
class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
    std::snprintf(top_, sizeof top_, "/tmp/velmarch-regressions-XXXXXX");
    ASSERT_NE(mkdtemp(top_), nullptr);
    work_ = std::string(top_) + "/work";
    ASSERT_EQ(mkdir(work_.c_str(), 0755), 0);
    ASSERT_EQ(chdir(work_.c_str()), 0);
  }
  void TearDown() override {
    writeAll("velmarch.lan", shippedLanguage());
    loadCatalogue(nullptr);
    colorName[WHITE] = message(118);
    colorName[BLACK] = message(119);
    for (const char* name : {"velmarch.lan", "velmarch.dat", "velmarch.book"}) std::remove(name);
    ASSERT_EQ(chdir(previous_), 0);
    rmdir(work_.c_str());
    rmdir(top_);
  }

  char previous_[4096];
  char top_[64];
  std::string work_;
};

// ---- The language file --------------------------------------------------------------------

TEST_F(ReaderTest, TheCatalogueReaderNamesEachFaultWithoutEndingTheProcess) {
  struct Case {
    const char* file;  // nullptr: no language file at all
    CatalogueFault fault;
    const char* line;  // the line the fault is reported with
    int messageNumber;
  };
  const Case cases[] = {
      {nullptr, CatalogueFault::NoFile, "", -1},
      {"001:eng:{ pnbrqk \n", CatalogueFault::NoClosingBrace, "", -1},
      {"001:eng:{ pnbrqk }\n\n", CatalogueFault::BadSeparators, "\n", -1},  // short: as read
      {"001:eng:{ pnbrqk }\nab\n", CatalogueFault::BadSeparators, "ab\n", -1},
      {"01:eng:{abc}\n", CatalogueFault::BadSeparators, "01:eng:{abc", -1},
      {"001-eng:{abc}\n", CatalogueFault::BadSeparators, "001-eng:{abc", -1},
      {"400:eng:{x}\n", CatalogueFault::BadNumber, "", -1},
      {"040:eng:{%d}\n", CatalogueFault::FormatMismatch, "", 40},
      {"051:eng:{%s %d}\n", CatalogueFault::FormatMismatch, "", 51},
      // A huge width or precision would print without end.
      {"083:eng:{%999999999s}\n", CatalogueFault::FormatMismatch, "", 83},
      {"051:eng:{%d %.100d}\n", CatalogueFault::FormatMismatch, "", 51},
      {"051:eng:{%-12d %5.2d}\n", CatalogueFault::None, "", -1},
      {"012:eng:{a}b}\n400:deu:{another language's number}\n", CatalogueFault::None, "", -1},
  };
  for (const Case& c : cases) {
    std::remove("velmarch.lan");
    if (c.file != nullptr) writeAll("velmarch.lan", c.file);
    CatalogueProblem problem;
    EXPECT_EQ(readCatalogue(nullptr, problem), c.fault) << (c.file ? c.file : "no file");
    EXPECT_EQ(problem.fault, c.fault);
    EXPECT_STREQ(problem.line, c.line) << (c.file ? c.file : "no file");
    EXPECT_EQ(problem.messageNumber, c.messageNumber);
  }
  EXPECT_STREQ(message(12), "a}b");
}

TEST_F(ReaderTest, ReleasedTextsLeaveAnEmptyCatalogueThatLoadsAgain) {
  writeAll("velmarch.lan", shippedLanguage());
  CatalogueProblem problem;
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(readCatalogue(nullptr, problem), CatalogueFault::None);
    EXPECT_STREQ(message(180), "quit");
    releaseCatalogueTexts();
    for (int k = 0; k < CATALOGUE_SIZE; ++k) ASSERT_STREQ(message(k), "") << k;
  }
}

// ---- Options and time-control arguments ---------------------------------------------------

// The start-up configuration the options write, put back after each case.
struct Configuration {
  Settings savedSettings = settings;
  std::string text = textBookName, binary = binaryBookName;
  int32_t size = bookSize, plies = bookMaxPlies, probe = ttableProbeLimit, age = ttableAgeStep;
  uint32_t table = ttableSize;
  int16_t savedHashdepth = hashdepth;
  std::string save = saveFileName, list = listFileName;
  int32_t response = MaxResponseTime, periods = tcPeriods;
  int32_t moves[3], minutes[3], seconds[3];

  Configuration() {
    std::memcpy(moves, tcMoves, sizeof moves);
    std::memcpy(minutes, tcMinutes, sizeof minutes);
    std::memcpy(seconds, tcSeconds, sizeof seconds);
  }
  ~Configuration() {
    settings = savedSettings;
    textBookName = text, binaryBookName = binary;
    bookSize = size, bookMaxPlies = plies, ttableProbeLimit = probe, ttableAgeStep = age;
    ttableSize = table;
    hashdepth = savedHashdepth;
    std::strcpy(saveFileName, save.c_str());
    std::strcpy(listFileName, list.c_str());
    MaxResponseTime = response, tcPeriods = periods;
    std::memcpy(tcMoves, moves, sizeof moves);
    std::memcpy(tcMinutes, minutes, sizeof minutes);
    std::memcpy(tcSeconds, seconds, sizeof seconds);
  }
};

struct Arguments {
  std::vector<std::string> texts;
  std::vector<char*> pointers;
  explicit Arguments(std::vector<std::string> words) : texts(std::move(words)) {
    texts.insert(texts.begin(), "velmarch");
    for (std::string& t : texts) pointers.push_back(t.data());
    pointers.push_back(nullptr);
  }
  int count() const { return static_cast<int>(texts.size()); }
  char** vector() { return pointers.data(); }
};

TEST(Options, TheOptionReaderHandsBackTheActionInsteadOfTakingIt) {
  struct Case {
    std::vector<std::string> words;
    StartAction action;
    int64_t records;  // -c
    int next;         // Play: the first time-control argument
  };
  const std::string longName(FILE_NAME_BUFFER, 'n');
  const Case cases[] = {
      {{}, StartAction::Play, 0, 1},
      {{"-t", "-Q"}, StartAction::ListPositionFile, 0, 0},
      {{"-v"}, StartAction::ShowVersion, 0, 0},
      {{"-a", "-Q"}, StartAction::RefuseOption, 0, 0},
      {{"-"}, StartAction::RefuseOption, 0, 0},
      {{"-L", "eng"}, StartAction::RefuseOption, 0, 0},
      {{"-c", "10"}, StartAction::CreatePositionFile, 1024, 0},
      {{"-c", "30"}, StartAction::CreatePositionFile, 30, 0},
      {{"-c", "-1"}, StartAction::CreatePositionFile, 1, 0},
      {{"-c"}, StartAction::RefuseOption, 0, 0},
      {{"-H"}, StartAction::Play, 0, 2},
      {{"-s", longName}, StartAction::RefuseOption, 0, 0},
      {{"-S", "0"}, StartAction::RefuseOption, 0, 0},
      {{"-a", "+h", "40", "5"}, StartAction::Play, 0, 3},
  };
  for (const Case& c : cases) {
    Configuration keep;
    Arguments arguments(c.words);
    StartOptions options;
    StartRequest request;
    const std::string what = c.words.empty() ? "no options" : c.words[0];
    EXPECT_EQ(readOptions(arguments.count(), arguments.vector(), 1, options, request), c.action)
        << what;
    EXPECT_EQ(request.action, c.action) << what;
    if (c.action == StartAction::CreatePositionFile) {
      EXPECT_EQ(request.positionRecords, c.records) << what;
    }
    if (c.action == StartAction::Play) {
      EXPECT_EQ(request.nextArgument, c.next) << what;
    }
  }
}

TEST(Options, ValuesAreReadIntoTheConfiguration) {
  Configuration keep;
  Arguments arguments(
      {"-a", "+h", "-x60", "-T", "100", "-r", "12", "-s", "game.txt", "-b", "lines.txt"});
  StartOptions options;
  StartRequest request;
  ASSERT_EQ(readOptions(arguments.count(), arguments.vector(), 1, options, request),
            StartAction::Play);
  EXPECT_EQ(options.noPonder, 0);
  EXPECT_EQ(options.useHash, 1);
  EXPECT_TRUE(options.windowGiven);
  EXPECT_EQ(options.window, 60);
  EXPECT_EQ(ttableSize, 8001u);
  EXPECT_EQ(ttableProbeLimit, 7);
  EXPECT_STREQ(saveFileName, "game.txt");
  EXPECT_EQ(textBookName, "lines.txt");
}

TEST(Options, TimeArgumentsWithAFaultChangeNothing) {
  struct Case {
    std::vector<std::string> words;
    TimeArgumentsFault fault;
  };
  const Case cases[] = {
      {{"40", "5", "20", "0"}, TimeArgumentsFault::WrongPair},
      {{"40", "5", "0", "10"}, TimeArgumentsFault::WrongPair},
      {{"40", "5", "20"}, TimeArgumentsFault::WrongCount},
      {{"1", "2", "3", "4", "5", "6", "7", "8"}, TimeArgumentsFault::WrongCount},
      {{"40", "5", "20", "-3"}, TimeArgumentsFault::WrongCount},
      {{"-1:00"}, TimeArgumentsFault::WrongCount},
  };
  for (const Case& c : cases) {
    Configuration keep;
    tcMoves[0] = 9, tcMinutes[0] = 9, tcMoves[1] = 7, tcMinutes[1] = 8, tcPeriods = 1,
    MaxResponseTime = 0;
    Arguments arguments(c.words);
    EXPECT_EQ(readTimeArguments(arguments.count() - 1, arguments.vector() + 1), c.fault)
        << c.words.size();
    EXPECT_EQ(tcMoves[0], 9);
    EXPECT_EQ(tcMinutes[0], 9);
    EXPECT_EQ(tcMoves[1], 7);
    EXPECT_EQ(tcMinutes[1], 8);
    EXPECT_EQ(tcPeriods, 1);
    EXPECT_EQ(MaxResponseTime, 0);
  }
}

TEST(Options, TimeArgumentsThatFitSetTheClock) {
  Configuration keep;
  Arguments perMove({"2:30"});
  ASSERT_EQ(readTimeArguments(1, perMove.vector() + 1), TimeArgumentsFault::None);
  EXPECT_EQ(MaxResponseTime, 2 * 6000 + 30 * 100);
  EXPECT_EQ(tcMoves[0], 0);

  Arguments periods({"40", "5", "20", "10:30"});
  ASSERT_EQ(readTimeArguments(4, periods.vector() + 1), TimeArgumentsFault::None);
  EXPECT_EQ(tcPeriods, 2);
  EXPECT_EQ(tcMoves[1], 20);
  EXPECT_EQ(tcMinutes[1], 10);
  EXPECT_EQ(tcSeconds[1], 30);
}

// ---- The binary book ----------------------------------------------------------------------

TEST_F(ReaderTest, ABinaryBookOfBadFormatIsReportedToTheCaller) {
  writeAll("velmarch.lan", shippedLanguage());
  loadCatalogue(nullptr);
  buildMoveTables();
  buildDistanceTables();
  buildHashCodes(1);
  const std::string savedName = binaryBookName, savedText = textBookName;
  binaryBookName = "velmarch.dat";
  textBookName.clear();

  const std::string header12 = std::string("\0\0\0\0\2\0\0\0\30\0\0\0", 12);
  const std::string twoSlots = header12 + std::string(24, '\0');
  struct Case {
    std::string file;
    bool sound;
  };
  const Case cases[] = {
      {std::string("\1\0\0\0\2\0\0\0\30\0\0", 11), false},    // short header
      {std::string("\1\0\0\0\2\0\0\0\31\0\0\0", 12), false},  // bytes not slots x 12
      {std::string(12, '\0'), false},                         // no slots
      {twoSlots, true},
  };
  for (const Case& c : cases) {
    writeAll("velmarch.dat", c.file);
    EXPECT_EQ(openBook(), c.sound) << c.file.size();
    // With the text book the bad file is met while merging, before anything is written.
    writeAll("velmarch.book", "1. e4 e5\n");
    EXPECT_EQ(openBook(), c.sound) << c.file.size();
    if (!c.sound) {
      EXPECT_EQ(readAll("velmarch.dat"), c.file);
    }
    std::remove("velmarch.book");
  }
  if (bookFile >= 0) close(bookFile);
  bookFile = -1;
  bookUsed = 0;
  binaryBookName = savedName;
  textBookName = savedText;
  setupStartPosition();
}

// ---- Typed commands ------------------------------------------------------------------------

// Standard input reads text, then ends.
void feedInput(const std::string& text) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(ends[1]);
  resetInput(ends[0]);
}

// fuzz_commands: once a game had ended (here by a full game record), every "both" still made
// the program move for the user's side. The main loop never answered, so each further word
// moved the same side again: White played on alone until it took Black's king, and the
// record ran on toward its end.
// A game the user has typed in force mode to a full record, ending with no draw standing on
// the board (a draw there would be claimed without a move): the program, told to move, can
// only resign, and the rest of the session follows.
void playToAFullRecord(const std::string& rest) {
  writeAll("velmarch.lan", shippedLanguage());
  loadCatalogue(nullptr);
  buildMoveTables();
  buildDistanceTables();
  startNewGame();
  std::string session = "force\n";
  for (int i = 0; i < (MAX_GAME_MOVES - 8) / 4; ++i) session += "Nf3\nNf6\nNg1\nNg8\n";
  session += "e4\ne5\nNf3\nNf6\nNg1\nNg8\nNf3\nNf6\n";
  feedInput(session + "force\ngo\n" + rest + "quit\n");
  runMainLoop();
  resetInput(0);
}

TEST_F(ReaderTest, BothSidesPlaysNoMoveInAFinishedGame) {
  playToAFullRecord("both\nboth\nboth\n");
  EXPECT_EQ(gameLength, MAX_GAME_MOVES);
  EXPECT_TRUE(settings.gameOver);
  startNewGame();
}

// ---- Faults found in files of other parts ------------------------------------------------

// A full game record saves and loads again, and the program makes no move past it: a game
// loaded at the old limit got one more move, and that save never loaded again.
TEST_F(ReaderTest, AFullGameRecordLoadsAgainAndTakesNoFurtherMove) {
  playToAFullRecord("");
  ASSERT_EQ(gameLength, MAX_GAME_MOVES);
  ASSERT_TRUE(saveGameAs("long.gam"));
  startNewGame();
  loadGameFrom("long.gam");
  EXPECT_EQ(gameLength, MAX_GAME_MOVES);

  // Told to move on the loaded game, the program resigns; the game still saves and loads.
  feedInput("go\nquit\n");
  runMainLoop();
  resetInput(0);
  EXPECT_EQ(gameLength, MAX_GAME_MOVES);
  ASSERT_TRUE(saveGameAs("long.gam"));
  startNewGame();
  loadGameFrom("long.gam");
  std::remove("long.gam");
  EXPECT_EQ(gameLength, MAX_GAME_MOVES);
  startNewGame();
}

}  // namespace
