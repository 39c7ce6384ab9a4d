#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "book/compiler.h"
#include "book/lookup.h"
#include "eval/evaluate.h"
#include "game/newgame.h"
#include "position/board.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "position/movegen.h"
#include "search/clock.h"
#include "search/posfile.h"
#include "search/reporter.h"
#include "search/search.h"
#include "search/selection.h"
#include "search/threads.h"
#include "search/ttable.h"
#include "base/catalogue.h"
#include "shell/commands.h"
#include "shell/consolereporter.h"
#include "shell/mainloop.h"
#include "shell/signals.h"
#include "shell/tablesize.h"
#include "shell/timecontrol.h"
#include "base/datafolder.h"
#include "base/settings.h"
#include "shell/uci.h"

namespace {

constexpr long long NUMBER_CEILING = 1000000000000LL;  // more digits only mark a huge number

// A decimal number at the start of text, the way atoi reads it, but saturating instead of
// overflowing. end is set behind the digits.
long long leadingNumber(const char* text, const char** end = nullptr) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (value < NUMBER_CEILING) value = value * 10 + (*p - '0');
  if (end != nullptr) *end = p;
  return negative ? -value : value;
}

long long clamp(long long value, long long low, long long high) {
  return value < low ? low : value > high ? high : value;
}

int32_t int32Value(const char* text) {
  return static_cast<int32_t>(clamp(leadingNumber(text), -1000000000LL, 1000000000LL));
}

int16_t int16Value(const char* text) {
  return static_cast<int16_t>(clamp(leadingNumber(text), INT16_MIN, INT16_MAX));
}

// A wrong pair prints the text as a format (with no line end of its own), a wrong count (or
// a value out of range) as a line.
[[noreturn]] void refuseTimeArguments(TimeArgumentsFault fault) {
  if (fault == TimeArgumentsFault::WrongPair) {
    printMessage(220);
  } else {
    std::printf("%s\n", message(220));
  }
  std::exit(1);
}

// A name cut to fit would be another file's name.
bool copyName(char* buffer, const char* name) {
  if (std::strlen(name) >= static_cast<size_t>(FILE_NAME_BUFFER)) return false;
  std::strcpy(buffer, name);
  return true;
}

// minutes[:seconds] or a plain number, from the start of text; false for a negative or
// too large time.
bool readMinutesAndSeconds(const char* text, long long& minutes, long long& seconds,
                           bool& withColon) {
  const char* end = nullptr;
  minutes = leadingNumber(text, &end);
  withColon = *end == ':';
  seconds = withColon ? leadingNumber(end + 1) : 0;
  return minutes >= 0 && seconds >= 0 && minutes <= MAX_PERIOD_SECONDS &&
         seconds <= MAX_PERIOD_SECONDS && 60 * minutes + seconds <= MAX_PERIOD_SECONDS;
}

bool uciFromStart = false;  // -u: a smaller table is told as an info string

// The first game's own work: a time control asked for when none is set, the opening book
// opened (or compiled) and the transposition table allocated.
void openBookAndTable() {
  // Neither a clock nor a time per move: ask for a time control.
  if (!timeControlActive && MaxResponseTime == 0) readTimeControl(message(169));
  loadBook();
  if (allocateTableTelling(uciFromStart ? TableNotice::Uci : TableNotice::Plain) == TableAllocation::None) {
    std::fflush(stdout);
    std::perror("can't alloc ttable");
    std::exit(1);
  }
}

// The usage text: every option, the two protocols and where the files are found.
constexpr int USAGE_MESSAGES[] = {295, 296, 297, 298, 299, 383, 307, 308, 309};

void printUsage(FILE* stream) {
  for (const int k : USAGE_MESSAGES) std::fputs(message(k), stream);
}

}  // namespace

StartAction readOptions(int argc, char** argv, int first, StartOptions& options,
                        StartRequest& request) {
  request = StartRequest{};
  auto act = [&request](StartAction action) { return request.action = action; };
  int i = first;
  while (i < argc && (argv[i][0] == '-' || argv[i][0] == '+')) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-?") == 0)
      return act(StartAction::ShowUsage);
    const int32_t on = argument[0] == '+';
    const char letter = argument[1];
    // Switches.
    switch (letter) {
      case 'D': settings.optionD = on; ++i; continue;
      case 'E': options.threat = on; options.threatGiven = true; ++i; continue;
      case 'F': settings.optionF = on; ++i; continue;
      case 'N': settings.optionN = on; ++i; continue;
      case 'V': settings.optionV = on; ++i; continue;
      case 'a': options.noPonder = on; ++i; continue;
      case 'e': options.evalSwitch = on; options.evalGiven = true; ++i; continue;
      case 'h': options.useHash = on; ++i; continue;
      case 'p': options.pvs = on; options.pvsGiven = true; ++i; continue;
      case 'x':
        options.window = int16Value(argument + 2);
        options.windowGiven = true;
        ++i;
        continue;
      case 'u': options.uci = true; ++i; continue;
      case 't': return act(StartAction::ListPositionFile);
      case 'v': return act(StartAction::ShowVersion);
      default:
        break;
    }
    if (std::strchr("ABHMPSTbcjlrs", letter) == nullptr || letter == '\0')
      return act(StartAction::RefuseOption);
    // Value options: without a value, option processing ends; -c without its count would
    // start a game nobody asked for, so it is refused.
    if (i + 1 >= argc) {
      if (letter == 'c') return act(StartAction::RefuseOption);
      request.nextArgument = argc;
      return act(StartAction::Play);
    }
    const char* value = argv[i + 1];
    i += 2;
    switch (letter) {
      case 'A': ttableAgeStep = int32Value(value); break;
      case 'B': binaryBookName = value; break;
      case 'H': hashdepth = int16Value(value); break;
      case 'P': bookMaxPlies = int32Value(value); break;
      case 'S': {
        // The book file holds 12 bytes a slot, its size counted in 32 bits.
        const long long slots = leadingNumber(value);
        if (slots < 1 || slots > INT32_MAX / BOOK_RECORD_SIZE)
          return act(StartAction::RefuseOption);
        bookSize = static_cast<int32_t>(slots);
        break;
      }
      case 'M': {
        const uint32_t megabytes = readTableMegabytes(value);
        if (megabytes == 0) return act(StartAction::RefuseOption);
        ttableSize = tableEntriesForMegabytes(megabytes);
        break;
      }
      case 'T': {
        const long long entries = leadingNumber(value);
        if (entries < 0 || entries > MAX_TABLE_ENTRIES) return act(StartAction::RefuseOption);
        ttableSize = entries < SMALLEST_TABLE_ENTRIES ? SMALLEST_TABLE_ENTRIES
                                                      : static_cast<uint32_t>(entries);
        break;
      }
      case 'b': textBookName = value; break;
      case 'j': {
        const long long count = leadingNumber(value);
        if (count < MIN_SEARCH_THREADS || count > MAX_SEARCH_THREADS) return act(StartAction::RefuseOption);
        setSearchThreads(static_cast<int>(count));
        break;
      }
      case 'c': {
        const long long n = leadingNumber(value);
        request.positionRecords = n < 0 ? 1 : n < 24 ? int64_t{1} << n : n;
        return act(StartAction::CreatePositionFile);
      }
      case 'l':
        if (!copyName(listFileName, value)) return act(StartAction::RefuseOption);
        break;
      case 'r':
        ttableProbeLimit = static_cast<int32_t>(clamp(leadingNumber(value), -1000000000LL, 7));
        break;
      case 's':
        if (!copyName(saveFileName, value)) return act(StartAction::RefuseOption);
        break;
      default: break;
    }
  }
  request.nextArgument = i;
  return act(StartAction::Play);
}

TimeArgumentsFault readTimeArguments(int count, char** arguments) {
  if (count == 0) return TimeArgumentsFault::None;
  if (count == 1) {
    long long first = 0, second = 0;
    bool withColon = false;
    readMinutesAndSeconds(arguments[0], first, second, withColon);
    // A plain number is seconds; m:s is minutes and seconds. One limit for both forms.
    const long long seconds = withColon ? 60 * first + second : first;
    if (first < 0 || second < 0 || seconds > MAX_PERIOD_SECONDS)
      return TimeArgumentsFault::WrongCount;
    MaxResponseTime = static_cast<int32_t>(seconds * 100);
    tcMoves[0] = tcMinutes[0] = tcSeconds[0] = tcIncrement[0] = 0;
    return TimeArgumentsFault::None;
  }
  if (count > 6 || count % 2 != 0) return TimeArgumentsFault::WrongCount;
  // Every pair is read and checked before anything changes.
  long long moves[3] = {}, minutes[3] = {}, seconds[3] = {};
  for (int k = 0; k < count / 2; ++k) {
    moves[k] = leadingNumber(arguments[2 * k]);
    bool withColon = false;
    const bool fits =
        readMinutesAndSeconds(arguments[2 * k + 1], minutes[k], seconds[k], withColon) &&
        moves[k] >= 0 && moves[k] <= MAX_PERIOD_MOVES;
    if (!fits) return TimeArgumentsFault::WrongCount;
    if (k > 0 && (moves[k] == 0 || (minutes[k] == 0 && seconds[k] == 0)))
      return TimeArgumentsFault::WrongPair;
  }
  for (int k = 0; k < count / 2; ++k) {
    tcMoves[k] = static_cast<int32_t>(moves[k]);
    tcMinutes[k] = static_cast<int32_t>(minutes[k]);
    tcSeconds[k] = static_cast<int32_t>(seconds[k]);
    tcIncrement[k] = 0;
  }
  tcPeriods = count / 2;
  return TimeArgumentsFault::None;
}

void installConsoleThinking() {
  installSearchReporter(consoleSearchReporter());
  installBookProbe(probeBook);
}

void installFirstGameWork() { setFirstGameWork(openBookAndTable); }

int runProgram(int argc, char** argv) {
  installConsoleThinking();
  installFirstGameWork();
  // 1. The seconds clock seeds the random generator.
  startTime = static_cast<int32_t>(std::time(nullptr));
  seedRandom(static_cast<uint32_t>(startTime));
  ttableSize = tableEntriesForMegabytes(DEFAULT_TABLE_MEGABYTES);
  ttableProbeLimit = -1;

  // 2.-4. The language, then the catalogue in it.
  int next = 1;
  const char* language = nullptr;
  if (argc >= 3 && std::strncmp(argv[1], "-L", 2) == 0) {
    language = argv[2];
    next = 3;
  }
  loadCatalogue(language);
  colorName[WHITE] = message(118);
  colorName[BLACK] = message(119);

  // 5. Options.
  StartOptions options;
  StartRequest request;
  switch (readOptions(argc, argv, next, options, request)) {
    case StartAction::Play:
      break;
    case StartAction::CreatePositionFile:
      createPositionFile(request.positionRecords);
      std::exit(0);
    case StartAction::ListPositionFile:
      listPositionFile();
      std::exit(0);
    case StartAction::ShowVersion:
      printErrorMessage(102, VERSION_STRING, PATCH_LEVEL);
      std::exit(1);
    case StartAction::ShowUsage:
      printUsage(stdout);
      std::exit(0);
    case StartAction::RefuseOption:
      printErrorMessage(113);
      printUsage(stderr);
      std::exit(1);
  }
  next = request.nextArgument;
  // A damaged binary book stops the program at a console, where the user can delete it; a
  // front end would only see the program die.
  stopOnDamagedBook = !options.uci && isatty(STDIN_FILENO);
  uciFromStart = options.uci;
  settings.useHash = options.useHash;
  settings.noPonder = options.noPonder;

  // 6.-7. The termination signal, the default time control, then the time-control arguments.
  MaxResponseTime = 0;
  installTerminationHandler();
  // A front end that was told sigint=1 may interrupt before the first command is read;
  // the default action would end the program.
  installInterruptHandler();
  tcMoves[0] = 40;
  tcMinutes[0] = 5;
  tcSeconds[0] = 0;
  tcIncrement[0] = 0;
  tcPeriods = 1;
  timeControlActive = 1;
  const TimeArgumentsFault timeFault = readTimeArguments(argc - next, argv + next);
  if (timeFault != TimeArgumentsFault::None) refuseTimeArguments(timeFault);

  // 8. Every line reaches a front end on a pipe at once.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  resetMoveNumbers();
  if (!options.uci) printMessage(43);  // a UCI front end expects only its protocol's lines

  // 9.-10. Tables, then the first game.
  buildMoveTables();
  buildDistanceTables();
  startNewGame();

  // 11. The options the new game has overwritten.
  keepStartSwitches(options);
  applyStartSwitches();

  // 12.-13. The position file, then play.
  openPositionFile();
  if (!settings.quitRequested && options.uci) runUci(false);
  // A front end whose first line is uci speaks that protocol for the rest of the run.
  watchForUciHandshake();
  if (!settings.quitRequested) runMainLoop();
  closePositionFile();
  exitProgram();
}
