// The time commands: the time control (with its prompt), a fixed time per move, and the
// clocks a front end sends before each move.

#include "shell/timecontrol.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/catalogue.h"
#include "base/input.h"
#include "position/board.h"
#include "search/clock.h"

namespace {

// The clocks the time and otim commands gave in this pass of the command loop, by role
// (the program's, the opponent's); -1 when none came. A side command after them hands
// each clock to the colour that role then plays.
int32_t givenOwnClock = -1, givenOpponentClock = -1;

constexpr int64_t NUMBER_CEILING = 1000000000000LL;  // digits beyond this only mark "huge"

// Reads the numbers of a time-control or clock text. Numbers are decimal with an optional
// minus; a word that is no number reads as 0 (and is passed over).
struct TimeScanner {
  const char* at;

  char peek() const { return *at; }
  bool atEnd() const { return *at == '\0'; }
  void skipSpaces() {
    while (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n') ++at;
  }
  void skipWord() {
    while (*at != '\0' && *at != ' ' && *at != '\t') ++at;
  }
  int64_t number() {
    const char* start = at;
    bool negative = *at == '-';
    if (negative) ++at;
    if (*at < '0' || *at > '9') {
      at = start;
      while (*at != '\0' && std::strchr(" \t\r\n:+", *at) == nullptr) ++at;
      return 0;
    }
    int64_t value = 0;
    for (; *at >= '0' && *at <= '9'; ++at)
      if (value < NUMBER_CEILING) value = value * 10 + (*at - '0');
    return negative ? -value : value;
  }
  // Seconds with an optional fraction ("0.1", "2", ".5"), in centiseconds; digits past
  // the hundredths are passed over. A minus gives a negative time.
  int64_t centiseconds() {
    const bool negative = *at == '-';
    const char* start = at;
    if (negative) ++at;
    if (*at == '.' && at[1] >= '0' && at[1] <= '9') {
      // no whole seconds
    } else if (*at < '0' || *at > '9') {
      at = start;
      return number();
    }
    int64_t whole = 0;
    for (; *at >= '0' && *at <= '9'; ++at)
      if (whole < NUMBER_CEILING) whole = whole * 10 + (*at - '0');
    int64_t hundredths = 0;
    if (*at == '.') {
      ++at;
      for (int place = 0; *at >= '0' && *at <= '9'; ++at, ++place)
        if (place < 2) hundredths += (*at - '0') * (place == 0 ? 10 : 1);
    }
    const int64_t value = whole * 100 + hundredths;
    return negative ? -value : value;
  }
};

struct Period {
  int64_t moves = 0, minutes = 0, seconds = 0, increment = 0;  // increment in centiseconds
};

bool periodFits(const Period& p) {
  return p.moves >= 0 && p.minutes >= 0 && p.seconds >= 0 && p.increment >= 0 &&
         p.moves <= MAX_PERIOD_MOVES && p.minutes <= MAX_PERIOD_SECONDS &&
         p.seconds <= MAX_PERIOD_SECONDS && 60 * p.minutes + p.seconds <= MAX_PERIOD_SECONDS &&
         p.increment <= MAX_INCREMENT_SECONDS * 100;
}

// One period text: "M:S [I]", "N M[:S] [I]" or "N". Sets more when a '+' asks for a
// further period. False when a number is negative or too large.
bool parsePeriod(const char* text, Period& period, bool& more) {
  period = Period{};
  TimeScanner scan{text};
  scan.skipSpaces();
  const int64_t first = scan.number();
  auto endsHere = [&scan] { return scan.atEnd() || scan.peek() == '+'; };
  auto readIncrement = [&] {
    scan.skipSpaces();
    if (!endsHere()) period.increment = scan.centiseconds();
  };
  if (scan.peek() == ':') {
    scan.at++;
    period.minutes = first;
    if (!endsHere() && scan.peek() != ' ' && scan.peek() != '\t') period.seconds = scan.number();
    readIncrement();
  } else {
    scan.skipSpaces();
    if (endsHere()) {
      period.minutes = first;
    } else {
      period.moves = first;
      period.minutes = scan.number();
      if (scan.peek() == ':') {
        scan.at++;
        if (!endsHere() && scan.peek() != ' ' && scan.peek() != '\t') period.seconds = scan.number();
      }
      readIncrement();
    }
  }
  scan.skipSpaces();
  while (!endsHere()) {  // whatever else the line holds is not part of the period
    scan.skipWord();
    scan.skipSpaces();
  }
  more = scan.peek() == '+';
  return periodFits(period);
}

bool isBlankText(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
  return *text == '\0';
}

// The period text of a time-control line: what follows the first time-control word.
const char* periodText(const char* text) {
  for (int k : {169, 217}) {
    const char* word = message(k);
    const char* found = std::strstr(text, word);
    if (found != nullptr) return found + std::strlen(word);
  }
  return "";
}

void refuseTimeControl() { std::printf("%s\n", message(220)); }

// The time of a clock command in centiseconds ("T" or "M:S") and its optional move count.
// False when the text asks for more than any clock can hold or for a negative move count.
bool parseClockCommand(const char* text, int64_t& time, int64_t& moves) {
  TimeScanner scan{text};
  scan.skipSpaces();
  scan.skipWord();  // the command word
  scan.skipSpaces();
  time = scan.number();
  if (scan.peek() == ':') {
    scan.at++;
    const int64_t seconds = scan.number();
    time = (60 * time + seconds) * 100;
  }
  scan.skipSpaces();
  moves = scan.atEnd() ? 0 : scan.number();
  return time <= MAX_CLOCK_SETTING && moves >= 0 && moves <= MAX_PERIOD_MOVES;
}

// The clock a clock command sets: what it says (the margin of every budget covers the
// front end's lag), and never below 10 cs.
int32_t clockSetting(int64_t time) { return static_cast<int32_t>(time < 10 ? 10 : time); }

}  // namespace

void readTimeControl(const char* text) {
  const char* rest = periodText(text);
  char line[LINE_BUFFER];
  if (isBlankText(rest)) {
    printMessage(61);
    readLine(line, sizeof line);
    rest = line;
  }
  // Every period is read and checked before anything changes.
  Period periods[3];
  int count = 0;
  for (;;) {
    bool more = false;
    if (!parsePeriod(rest, periods[count], more)) {
      refuseTimeControl();
      return;
    }
    ++count;
    if (!more || count == 3) break;
    printMessage(61);
    readLine(line, sizeof line);
    rest = line;
  }
  TimeControlPeriod control[3];
  for (int k = 0; k < count; ++k)
    control[k] = {static_cast<int32_t>(periods[k].moves), static_cast<int32_t>(periods[k].minutes),
                  static_cast<int32_t>(periods[k].seconds), static_cast<int32_t>(periods[k].increment)};
  setTimeControl(control, count);
}

void setOwnClock(const char* text) {
  int64_t time = 0, moves = 0;
  if (!parseClockCommand(text, time, moves)) {
    refuseTimeControl();
    return;
  }
  const int32_t setting = clockSetting(time);
  setProgramClock(setting, static_cast<int32_t>(moves));
  givenOwnClock = setting;
}

void setOpponentClock(const char* text) {
  int64_t time = 0, moves = 0;
  if (!parseClockCommand(text, time, moves)) {
    refuseTimeControl();
    return;
  }
  const int32_t setting = clockSetting(time);
  setOpponentClockRunning(setting, static_cast<int32_t>(moves));
  givenOpponentClock = setting;
}

void setTimePerMove(const char* text) {
  TimeScanner scan{text};
  scan.skipSpaces();
  scan.skipWord();  // the command word
  scan.skipSpaces();
  const int64_t perMove = scan.centiseconds();
  if (perMove < 0 || perMove > MAX_PERIOD_SECONDS * 100) {
    refuseTimeControl();
    return;
  }
  setFixedTimePerMove(static_cast<int32_t>(perMove));
}

void forgetGivenClocks() { givenOwnClock = givenOpponentClock = -1; }

void giveClocksToSides() {
  // The program moves next: both clocks stand still at what the commands said.
  if (givenOwnClock >= 0) timeLeft[computerSide] = givenOwnClock;
  if (givenOpponentClock >= 0) timeLeft[opponentSide] = givenOpponentClock;
}
