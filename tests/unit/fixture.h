#pragma once
// Set-up the unit tests share: the tables, positions from FEN, the evaluation at the root,
// the moves of a ply, the shipped language file, a working directory of a test's own,
// standard input fed from a pipe, and captured standard output.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "book/compiler.h"
#include "eval/evaluate.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "position/movegen.h"
#include "search/clock.h"
#include "search/selection.h"
#include "base/catalogue.h"
#include "base/input.h"
#include "game/newgame.h"
#include "game/turn.h"
#include "shell/startup.h"
#include "base/settings.h"

// The build names the source tree; a bare syntax check of a test may not.
#ifndef VELMARCH_SOURCE_DIR
#define VELMARCH_SOURCE_DIR "."
#endif

namespace fixture {

// Every test program thinks as the program does at start: through the console's reporter,
// with the opening book to ask; its first new game opens the book and the table.
inline const bool consoleThinkingInstalled = (installConsoleThinking(), installFirstGameWork(), true);

// ---- Squares, moves and positions ---------------------------------------------------------

// The square of a name such as "e4" (a1 is 0, h8 is 63).
constexpr int sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// The move code of four coordinate characters such as "e2e4".
constexpr Move code(const char* squares) { return makeMoveCode(sq(squares), sq(squares + 2)); }

// A tree entry for the move between the squares ("e2e4") with the flags, nothing else set.
inline TreeEntry entryOf(const char* squares, int flags = 0) {
  TreeEntry e{};
  e.from = static_cast<int16_t>(sq(squares));
  e.to = static_cast<int16_t>(sq(squares + 2));
  e.flags = static_cast<uint16_t>(flags);
  return e;
}

// Geometry, the move tables and the hash codes of seed 1, which every run of the program
// uses (the book and the position file store hash words).
inline void buildTables() {
  buildDistanceTables();
  buildMoveTables();
  buildHashCodes(1);
}

// Sets up the FEN position and returns the side to move; a refused text fails the test.
inline int setupFen(const std::string& fen) {
  int side = WHITE;
  std::string error;
  if (!setupFromFen(fen, side, error)) ADD_FAILURE() << fen << ": " << error;
  return side;
}

// The same with the tree empty below ply 1, for generating the root moves.
inline int setupAtRoot(const std::string& fen) {
  const int side = setupFen(fen);
  plyStart[1] = 0;
  return side;
}

// The same with the user to move: opponentSide is the side to move, computerSide the other.
inline int setupForUser(const std::string& fen) {
  const int side = setupFen(fen);
  opponentSide = side;
  computerSide = side ^ 1;
  beginRecord(side);
  return side;
}

// ---- The move tree ------------------------------------------------------------------------

// The moves the generator left for the ply.
inline std::vector<TreeEntry> movesOfPly(int ply) {
  return std::vector<TreeEntry>(moveTree + plyStart[ply], moveTree + plyStart[ply + 1]);
}

// The generated move of the ply between the squares ("e2e4"), or nullptr.
inline const TreeEntry* moveOfPly(int ply, const char* squares) {
  for (int i = plyStart[ply]; i < plyStart[ply + 1]; ++i)
    if (makeMoveCode(moveTree[i].from, moveTree[i].to) == code(squares)) return &moveTree[i];
  return nullptr;
}

// The legal moves of the side at the root, from the start of the tree.
inline void generateRoot(int side) {
  plyStart[1] = 0;
  generateLegalMoves(side, 1);
}

// ---- Files and directories ----------------------------------------------------------------

inline std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

inline void writeFile(const std::string& name, const std::string& content) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << content;
}

// The lines of the text without their newlines; a last line without one counts too.
inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A fresh directory under /tmp that the test works in. Leaving it (or destroying the
// record) enters the earlier working directory again and removes the directory with all it
// holds. Only the process that made it removes it: the child of a death test, which ends by
// exit(), removes the directories it made itself and leaves its parent's alone.
class WorkDirectory {
 public:
  WorkDirectory() = default;
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;
  ~WorkDirectory() { leave(); }

  // Makes /tmp/velmarch-TAG-XXXXXX and enters it.
  void enter(const char* tag) {
    leave();
    std::string pattern = std::string("/tmp/velmarch-") + tag + "-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
    previous_ = std::filesystem::current_path();
    path_ = pattern;
    owner_ = getpid();
    entered().push_back(this);
    std::filesystem::current_path(path_);
  }

  void leave() {
    if (path_.empty()) return;
    std::vector<WorkDirectory*>& list = entered();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (owner_ == getpid()) {
      std::error_code ignored;
      std::filesystem::current_path(previous_, ignored);
      std::filesystem::remove_all(path_, ignored);
    }
    path_.clear();
  }

  const std::string& path() const { return path_; }

 private:
  // The directories not yet left; whatever is left when the process calls exit() goes then.
  static std::vector<WorkDirectory*>& entered() {
    static std::vector<WorkDirectory*>* list = [] {
      std::atexit([] {
        while (!list->empty()) list->back()->leave();
      });
      return new std::vector<WorkDirectory*>;
    }();
    return *list;
  }

  std::filesystem::path previous_;
  std::string path_;
  pid_t owner_ = -1;
};

// ---- Standard input and output ------------------------------------------------------------

// Standard input for the next reads: the text, then the end of input.
inline void feedInput(const std::string& text) {
  static int current = -1;
  if (current >= 0) close(current);
  current = -1;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(ends[1]);
  current = ends[0];
  resetInput(current);
  countEndOfInputAsWaiting(true);  // once the text is read, every search stops at once
}

// Standard input that stays open and empty: nothing is ever waiting.
inline void feedNothing() {
  static int ends[2] = {-1, -1};
  if (ends[0] < 0) {
    ASSERT_EQ(pipe(ends), 0);
  }
  resetInput(ends[0]);
}

// Runs f with standard output captured; returns what it printed.
template <typename F>
std::string printedBy(F&& f) {
  fflush(stdout);
  testing::internal::CaptureStdout();
  f();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// ---- The language file --------------------------------------------------------------------

// The shipped language file of the source tree.
inline std::string shippedLanguage() {
  return readFile(std::string(VELMARCH_SOURCE_DIR) + "/misc/velmarch.lang");
}

// Puts the shipped language file into the working directory, where the loader looks first.
inline void installLanguageFile() { writeFile("velmarch.lan", shippedLanguage()); }

// Loads the shipped English texts, by way of a passing directory; the working directory
// stays as it was.
inline void loadEnglish() {
  WorkDirectory passing;
  ASSERT_NO_FATAL_FAILURE(passing.enter("language"));
  installLanguageFile();
  loadCatalogue(nullptr);
}

// A suite's start as the program starts: in a working directory of its own holding the
// language file, the English texts loaded and standard output unbuffered.
inline void startInOwnDirectory(WorkDirectory& work, const char* tag) {
  ASSERT_NO_FATAL_FAILURE(work.enter(tag));
  installLanguageFile();
  setvbuf(stdout, nullptr, _IONBF, 0);
  loadCatalogue(nullptr);
}

// Empties every text, so that a test sees only those it sets.
inline void clearCatalogue() {
  for (auto& text : catalogue) text = "";
}

// The letter tables set directly, so that a test does not depend on the language file.
inline void useBoardLetters() {
  catalogue[1] = " pnbrqk";
  catalogue[2] = " PNBRQK";
  catalogue[3] = "abcdefgh";
  catalogue[4] = "12345678";
}

// The letter tables and the four castling words.
inline void useEnglishLetters() {
  useBoardLetters();
  catalogue[5] = "o-o";
  catalogue[6] = "o-o-o";
  catalogue[7] = "O-O";
  catalogue[8] = "O-O-O";
}

// The letters and the two messages the book reader prints, the catalogue emptied first.
inline void useBookReaderTexts() {
  clearCatalogue();
  useEnglishLetters();
  catalogue[75] = "Illegal move: %s\n";
  catalogue[77] = "King in check";
  catalogue[304] = "bookfile %s is full (%ld records): merging stopped\n";
  catalogue[305] = "book move %s is an underpromotion: the rest of the line is not stored\n";
  catalogue[306] = "book line longer than %d plies\n";
}

// ---- A game ------------------------------------------------------------------------------

// A new game, as the new-game command makes it: the starting position, White (the user) to
// move, the program playing Black.
inline void newGame() { startNewGame(); }

// ---- Test fixtures ------------------------------------------------------------------------

// A suite that needs the tables.
class TablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { buildTables(); }
};

// A suite that evaluates positions at the root, the program playing Black without noise.
class RootEvaluationTest : public TablesTest {
 protected:
  void SetUp() override {
    computerSide = BLACK;
    opponentSide = WHITE;
    randomMode = 0;
  }
  // Sets the position up and evaluates it as the root of a search; drawn and inCheck hold
  // what the evaluation reported.
  int32_t rootScore(const char* fen) { return evaluateAtRoot(setupFen(fen), drawn, inCheck); }

  int drawn = 0;
  int inCheck = 0;
};

// A suite that plays games as the program does, in a working directory of its own (see
// startInOwnDirectory) with a clock of 40 moves in 5 minutes; every test begins a new game
// with no input waiting.
class GameTest : public ::testing::Test {
 protected:
  static void startSuite(const char* tag) {
    ASSERT_NO_FATAL_FAILURE(startInOwnDirectory(work, tag));
    timeControlActive = 1;
    tcMoves[0] = 40;
    tcMinutes[0] = 5;
    tcPeriods = 1;
    buildTables();
    feedInput("");
    startNewGame();
  }
  static void TearDownTestSuite() { work.leave(); }

  void SetUp() override {
    feedInput("");
    newGame();
  }

  static inline WorkDirectory work;
};

// A book test in a fresh working directory, so that the fallback "velmarch.book" is not
// found elsewhere, with both books named inside it; the book is closed at the end.
class BookDirectoryTest : public TablesTest {
 protected:
  void enterBookDirectory(const char* tag, const char* textBook, const char* binaryBook) {
    ASSERT_NO_FATAL_FAILURE(work.enter(tag));
    dir = work.path();
    textBookName = dir + "/" + textBook;
    binaryBookName = dir + "/" + binaryBook;
  }
  void TearDown() override {
    if (bookFile >= 0) close(bookFile);
    bookFile = -1;
    work.leave();
  }

  WorkDirectory work;
  std::string dir;
};

// The clock as it read the given number of centiseconds ago (it wraps like the clock).
inline int32_t ago(int32_t centiseconds) {
  return static_cast<int32_t>(static_cast<uint32_t>(clockNow()) - static_cast<uint32_t>(centiseconds));
}

// A fresh clock: one period of 40 moves in 5 minutes set but not started, no clocks nor
// move times, no input waiting, the program playing Black.
inline void freshClock() {
  feedNothing();
  for (int k = 0; k < 3; ++k) tcMoves[k] = tcMinutes[k] = tcSeconds[k] = tcIncrement[k] = 0;
  tcMoves[0] = 40;
  tcMinutes[0] = 5;
  tcPeriods = 1;
  tcNextPeriod = 0;
  currentMoves = currentMinutes = currentSeconds = currentIncrement = 0;
  timeLeft[WHITE] = timeLeft[BLACK] = 0;
  movesLeft[WHITE] = movesLeft[BLACK] = 0;
  MaxResponseTime = 0;
  timeControlActive = 1;
  ResponseTime = ExtraTime = 0;
  iterationDepth = 0;
  settings.searchStopped = 0;
  settings.searchInterrupted = 0;
  settings.computerPlaysBoth = 0;
  settings.suddenDeath = 0;
  computerSide = BLACK;
  opponentSide = WHITE;
  computerTimeSlot = opponentTimeSlot = 0;
  for (int i = 0; i < 4; ++i) computerMoveTimes[i] = opponentMoveTimes[i] = 0;
  gameLength = 0;
  clockStart = clockNow();
}

}  // namespace fixture
