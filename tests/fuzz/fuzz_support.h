#pragma once
// What every fuzz target shares: a private working directory, the program's world set up
// once (catalogue, tables, first new game), the run-time values put back before each input,
// and outside input handed to the readers the way the program meets it: as a file in the
// working directory, or as standard input.
//
// Standard output goes to /dev/null unless VELMARCH_FUZZ_VERBOSE is set in the environment
// (useful when a crash input is replayed by hand).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "book/compiler.h"
#include "position/board.h"
#include "position/geometry.h"
#include "position/movegen.h"
#include "search/clock.h"
#include "search/posfile.h"
#include "search/search.h"
#include "search/selection.h"
#include "base/catalogue.h"
#include "base/input.h"
#include "game/newgame.h"
#include "game/playmove.h"
#include "game/turn.h"
#include "shell/startup.h"
#include "base/settings.h"

namespace fuzz {

// A property the reader must keep was broken: report it as a crash.
[[noreturn]] inline void fault(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

inline void expect(bool condition, const char* what) {
  if (!condition) fault(what);
}

// The derived values of the position (piece lists, sums, hash words) agree with its board.
// Only checked with one king a side: an edited or loaded position may have none or two,
// and the piece lists are then not kept in their usual order.
inline void expectConsistent(const char* what) {
  if (hasOneKingEach() && !positionIsConsistent()) fault(what);
}

inline void writeFile(const char* name, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(name, "wb");
  if (file == nullptr) fault("cannot write a file in the working directory");
  if (size > 0 && std::fwrite(data, 1, size, file) != size) fault("short write");
  std::fclose(file);
}

inline void writeFile(const char* name, const std::string& text) {
  writeFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Standard input reads these bytes from now on, then ends. A file rather than a pipe: any
// size fits, and the clock's look for waiting input always finds some (a search stops at
// its first clock check, as it does when a front end sends a command).
inline void feedInput(const uint8_t* data, size_t size) {
  static int current = -1;
  if (current >= 0) close(current);
  writeFile("standard-input.txt", data, size);
  current = open("standard-input.txt", O_RDONLY);
  if (current < 0) fault("cannot open the input file");
  resetInput(current);
  countEndOfInputAsWaiting(true);  // at the end of the file too
}

inline void feedInput(const std::string& text) {
  feedInput(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Everything a game file keeps of the game in play.
struct GameImage {
  std::vector<int32_t> board;
  std::vector<GameEntry> record;
  int32_t values[12];

  static GameImage take() {
    GameImage g;
    for (Square s = 0; s < 64; ++s)
      g.board.insert(g.board.end(), {pieceAt[s], colorAt[s], movedCount[s]});
    g.record.assign(gameRecord + 1, gameRecord + 1 + gameLength);
    const int32_t values[12] = {gameLength,      lastIrreversible,  epSquare,
                                computerSide,    opponentSide,      castled[WHITE],
                                castled[BLACK],  timeControlActive, timeLeft[WHITE],
                                timeLeft[BLACK], movesLeft[WHITE],  movesLeft[BLACK]};
    std::memcpy(g.values, values, sizeof values);
    return g;
  }
  bool operator==(const GameImage& o) const {
    if (board != o.board || record.size() != o.record.size()) return false;
    for (size_t i = 0; i < record.size(); ++i) {
      const GameEntry &a = record[i], &b = o.record[i];
      if (a.move != b.move || a.flags != b.flags || a.score != b.score || a.depth != b.depth ||
          a.nodes != b.nodes || a.time != b.time || a.prevHashKey != b.prevHashKey ||
          a.prevHashCheck != b.prevHashCheck || a.prevEpSquare != b.prevEpSquare ||
          a.capturedPiece != b.capturedPiece || a.capturedColor != b.capturedColor)
        return false;
    }
    return std::memcmp(values, o.values, sizeof values) == 0;
  }
};

// The run-time values a reader may change, as they were once the world was set up.
struct World {
  Settings settings;
  int32_t bookMissesLeft, randomMode, depth;
  int16_t hashdepth, MoveLimit, contempt, xwndw, windows[4];
  Move predictedReply;
  int32_t moveNumbers[2], moveTimes[2][4], timeSlots[2];
  std::string textBookName, binaryBookName;
  int32_t bookSize, bookMaxPlies;
  uint32_t ttableSize;
  int32_t ttableProbeLimit, ttableAgeStep;
  char saveFileName[FILE_NAME_BUFFER], listFileName[FILE_NAME_BUFFER];
  int32_t timeControlActive, MaxResponseTime;
  int32_t tcMoves[3], tcMinutes[3], tcSeconds[3], tcIncrement[3], tcPeriods;
  int32_t moveTimeCharge;
  const char* colorName[2];

  void take() {
    settings = ::settings;
    bookMissesLeft = ::bookMissesLeft;
    randomMode = ::randomMode;
    depth = ::depth;
    hashdepth = ::hashdepth;
    MoveLimit = ::MoveLimit;
    contempt = ::contempt;
    xwndw = ::xwndw;
    windows[0] = WAwindow, windows[1] = BAwindow, windows[2] = WBwindow, windows[3] = BBwindow;
    predictedReply = ::predictedReply;
    moveNumbers[0] = userMoveNumber, moveNumbers[1] = computerMoveNumber;
    std::memcpy(moveTimes[0], opponentMoveTimes, sizeof moveTimes[0]);
    std::memcpy(moveTimes[1], computerMoveTimes, sizeof moveTimes[1]);
    timeSlots[0] = opponentTimeSlot, timeSlots[1] = computerTimeSlot;
    textBookName = ::textBookName;
    binaryBookName = ::binaryBookName;
    bookSize = ::bookSize;
    bookMaxPlies = ::bookMaxPlies;
    ttableSize = ::ttableSize;
    ttableProbeLimit = ::ttableProbeLimit;
    ttableAgeStep = ::ttableAgeStep;
    std::memcpy(saveFileName, ::saveFileName, sizeof saveFileName);
    std::memcpy(listFileName, ::listFileName, sizeof listFileName);
    timeControlActive = ::timeControlActive;
    MaxResponseTime = ::MaxResponseTime;
    for (int k = 0; k < 3; ++k) {
      tcMoves[k] = ::tcMoves[k], tcMinutes[k] = ::tcMinutes[k];
      tcSeconds[k] = ::tcSeconds[k], tcIncrement[k] = ::tcIncrement[k];
    }
    tcPeriods = ::tcPeriods;
    moveTimeCharge = ::moveTimeCharge;
    colorName[0] = ::colorName[0], colorName[1] = ::colorName[1];
  }

  void give() const {
    ::settings = settings;
    ::bookMissesLeft = bookMissesLeft;
    ::randomMode = randomMode;
    ::depth = depth;
    ::hashdepth = hashdepth;
    ::MoveLimit = MoveLimit;
    ::contempt = contempt;
    ::xwndw = xwndw;
    WAwindow = windows[0], BAwindow = windows[1], WBwindow = windows[2], BBwindow = windows[3];
    ::predictedReply = predictedReply;
    userMoveNumber = moveNumbers[0], computerMoveNumber = moveNumbers[1];
    std::memcpy(opponentMoveTimes, moveTimes[0], sizeof moveTimes[0]);
    std::memcpy(computerMoveTimes, moveTimes[1], sizeof moveTimes[1]);
    opponentTimeSlot = timeSlots[0], computerTimeSlot = timeSlots[1];
    ::textBookName = textBookName;
    ::binaryBookName = binaryBookName;
    ::bookSize = bookSize;
    ::bookMaxPlies = bookMaxPlies;
    ::ttableSize = ttableSize;
    ::ttableProbeLimit = ttableProbeLimit;
    ::ttableAgeStep = ttableAgeStep;
    std::memcpy(::saveFileName, saveFileName, sizeof saveFileName);
    std::memcpy(::listFileName, listFileName, sizeof listFileName);
    ::timeControlActive = timeControlActive;
    ::MaxResponseTime = MaxResponseTime;
    for (int k = 0; k < 3; ++k) {
      ::tcMoves[k] = tcMoves[k], ::tcMinutes[k] = tcMinutes[k];
      ::tcSeconds[k] = tcSeconds[k], ::tcIncrement[k] = tcIncrement[k];
    }
    ::tcPeriods = tcPeriods;
    ::moveTimeCharge = moveTimeCharge;
    ::colorName[0] = colorName[0], ::colorName[1] = colorName[1];
  }
};

inline World& startWorld() {
  static World world;
  return world;
}

inline std::string& workDirectory() {
  static std::string directory;
  return directory;
}

inline std::string& callerDirectory() {
  static std::string directory;
  return directory;
}

inline void removeWorkDirectory() {
  if (workDirectory().empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(workDirectory(), ignored);
}

// Once per process: a fresh working directory holding the language file, standard output
// silenced, the catalogue loaded, the tables built and the first new game played, which
// compiles the book given (nullptr for none) into a binary book and opens it.
inline void setUpWorld(const char* textBook = nullptr) {
  static bool done = false;
  if (done) return;
  done = true;

  char pattern[] = "/tmp/velmarch-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr) fault("cannot make a working directory");
  workDirectory() = pattern;
  std::atexit(removeWorkDirectory);
  const std::string source = VELMARCH_SOURCE_DIR;
  std::error_code error;
  std::filesystem::copy_file(source + "/misc/velmarch.lang", workDirectory() + "/velmarch.lan",
                             error);
  if (error) fault("cannot copy the language file");
  if (textBook != nullptr) {
    std::filesystem::copy_file(source + "/" + textBook, workDirectory() + "/velmarch.book", error);
    if (error) fault("cannot copy the text book");
  }
  char caller[4096];
  if (getcwd(caller, sizeof caller) == nullptr) fault("cannot read the working directory");
  callerDirectory() = caller;
  if (chdir(workDirectory().c_str()) != 0) fault("cannot enter the working directory");

  if (std::getenv("VELMARCH_FUZZ_VERBOSE") == nullptr) {
    int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) dup2(devNull, STDOUT_FILENO), close(devNull);
  }
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  feedInput(std::string());

  installConsoleThinking();
  installFirstGameWork();
  loadCatalogue(nullptr);
  colorName[WHITE] = message(118);
  colorName[BLACK] = message(119);
  buildMoveTables();
  buildDistanceTables();
  startNewGame();
  // The book has done its work; later runs must not find it again.
  std::remove("velmarch.book");
  startWorld().take();
  if (chdir(callerDirectory().c_str()) != 0) fault("cannot go back to the directory of the run");
}

// Each input runs in the private directory; between inputs the fuzzer reads its corpus and
// writes its findings where it was started.
struct InWorkDirectory {
  InWorkDirectory() {
    if (chdir(workDirectory().c_str()) != 0) fault("cannot enter the working directory");
  }
  ~InWorkDirectory() {
    if (chdir(callerDirectory().c_str()) != 0) fault("cannot go back to the directory of the run");
  }
};

// Before each input: no file left by an earlier input (only the language file and the binary
// book of the set-up stay), the values of the set-up world, a new game on the starting
// position, empty standard input.
inline void resetWorld() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(workDirectory(), ignored)) {
    const std::string name = entry.path().filename().string();
    if (name != "velmarch.lan" && name != "velmarch.dat")
      std::filesystem::remove_all(entry.path(), ignored);
  }
  feedInput(std::string());
  startWorld().give();
  closePositionFile();
  startNewGame();
}

}  // namespace fuzz
