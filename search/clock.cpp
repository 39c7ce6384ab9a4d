#include "search/clock.h"

#include <algorithm>
#include <chrono>

#include "eval/evaluate.h"
#include "position/board.h"
#include "base/input.h"
#include "base/settings.h"

int32_t clockStart = 0;
int32_t elapsedTime = 0;
int32_t timeControlActive = 1;
int32_t MaxResponseTime = 0;
int32_t tcMoves[3] = {40, 0, 0}, tcMinutes[3] = {5, 0, 0}, tcSeconds[3] = {}, tcIncrement[3] = {};
int32_t tcPeriods = 1;
int32_t tcNextPeriod = 0;
int32_t currentMoves = 0, currentMinutes = 0, currentSeconds = 0, currentIncrement = 0;
int32_t singleMovePeriod = 0;
int32_t timeLeft[2] = {};
int32_t movesLeft[2] = {};
int32_t moveTimeCharge = 0;
int32_t ResponseTime = 0, ExtraTime = 0, AddTime = 0, TCcount = 0;
int32_t budgetCeiling = INT32_MAX;
uint32_t nodeLimit = 0;
int32_t clocksFromFrontEnd = 0;
int32_t exactTimePerMove = 0;
constinit thread_local int32_t extensionGranted = 0;
void clearExtensionGranted() { extensionGranted = 0; }
constinit thread_local int32_t backgroundSearch = 0;

namespace {

int32_t bounded(int64_t value, int64_t limit) {
  return static_cast<int32_t>(value < -limit ? -limit : value > limit ? limit : value);
}

// Interval arithmetic modulo 2^32, the way clockNow wraps.
int32_t wrappedDifference(int32_t later, int32_t earlier) {
  return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

int32_t wrappedSum(int32_t time, int32_t delta) {
  return static_cast<int32_t>(static_cast<uint32_t>(time) + static_cast<uint32_t>(delta));
}

int64_t sumOf(const int32_t (&times)[4]) {
  return static_cast<int64_t>(times[0]) + times[1] + times[2] + times[3];
}

// Plans more moves when the program is behind on the clock or has been spending more
// per move than its opponent, fewer when it is well ahead.
void correctMovesLeft(int side, int32_t own, int32_t other) {
  const int32_t o = own / 100, t = other / 100;  // seconds
  const int64_t mine = sumOf(computerMoveTimes) / 400, theirs = sumOf(opponentMoveTimes) / 400;
  int e = o < t ? 2 : 0;
  if (static_cast<int64_t>(t) - o > 60 || (o < t && o < 120)) e += 1;
  if (static_cast<int64_t>(o) - t > 60 && mine < theirs) e -= 1;
  if (mine > theirs)
    e += 2;
  else if (o > t && mine < theirs)
    e = -1;
  if (static_cast<int64_t>(o) > static_cast<int64_t>(t) + 60) e = -1;
  const int64_t planned = static_cast<int64_t>(movesLeft[side]) + e;
  movesLeft[side] = planned < 15 ? 15 : bounded(planned, CLOCK_LIMIT);
}

int32_t (*testClock)() = nullptr;

int64_t systemMilliseconds() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

// The millisecond at which the clock last started an interval, and the clockStart it set
// then. While clockStart is still that value, an interval is measured from the millisecond:
// a difference of two centisecond readings may be up to 10 ms short, and a fixed time of
// 100 ms would end after 91.
int64_t intervalStartMs = 0;
int32_t intervalStartCs = 0;
bool intervalStartKnown = false;

// Starts the next period; its time goes on both clocks when addTime is set.
void startPeriod(bool addTime) {
  timeControlActive = 0;
  settings.suddenDeath = 0;
  movesLeft[WHITE] = movesLeft[BLACK] = 0;
  if (tcPeriods > 0) {
    if (tcNextPeriod >= 0 && tcNextPeriod < tcPeriods && tcNextPeriod < 3) {
      currentMoves = tcMoves[tcNextPeriod];
      currentMinutes = tcMinutes[tcNextPeriod];
      currentSeconds = tcSeconds[tcNextPeriod];
      currentIncrement = tcIncrement[tcNextPeriod];
      ++tcNextPeriod;
    }
    // A period with an increment but no time of its own is an increment game: the clock
    // starts empty and each move brings its increment.
    if (currentMinutes + currentSeconds != 0 || currentIncrement != 0) {
      timeControlActive = 1;
      if (currentMoves == 0) {
        // A game without a move count is planned over a number of moves that grows with
        // its length; 40 moves' worth of increment counts as part of the time.
        int32_t total = (currentSeconds + 60 * currentMinutes + 40 * (currentIncrement / 100)) / 60;
        total = total < 0 ? 0 : total > 20 ? 20 : total;
        currentMoves = estimatedMoves[total];
        settings.suddenDeath = 1;
      }
      movesLeft[WHITE] = movesLeft[BLACK] = currentMoves;
      // Time not spent in a period carries into the next.
      const int64_t periodTime = (60 * static_cast<int64_t>(currentMinutes) + currentSeconds) * 100;
      if (addTime)
        for (int side : {WHITE, BLACK}) timeLeft[side] = boundedTime(timeLeft[side] + periodTime);
    }
  }
  singleMovePeriod = currentMoves == 1;
  elapsedTime = 0;
  checkClock(CLOCK_RESTART);
}

// A period that ends during the game: a front end that sends the clocks has put the new
// period's time on them already.
void startNextPeriod() { startPeriod(!clocksFromFrontEnd); }

int64_t gameClock = -1;  // ms on the program's clock at its first go of a game

void takeGoClock(const GoClock& go, int side) {
  exactTimePerMove = 1;
  nodeLimit = static_cast<uint32_t>(go.nodes);
  timeControlActive = 0;
  MaxResponseTime = 0;
  singleMovePeriod = 0;
  settings.suddenDeath = 0;
  currentIncrement = 0;
  if (go.moveTime >= 0) {
    MaxResponseTime = static_cast<int32_t>(std::max<int64_t>(go.moveTime / 10, 1));
    return;
  }
  // With a limit of depth or nodes, or infinite, only that limit (or stop) ends the search.
  if (go.untimed || go.nodes > 0) return;
  // Without the clock of the side to move (the other side's alone, an increment alone, a
  // clock that is no number) there is nothing to plan with: a short fixed time, not a
  // search without end.
  if (go.time[side] == CLOCK_NOT_GIVEN) {
    MaxResponseTime = UNBOUNDED_GO_TIME;
    return;
  }
  // A clock already run out (a front end may say so) is taken as the least clock there is.
  auto clockOf = [](int64_t milliseconds) {
    return static_cast<int32_t>(std::max<int64_t>(milliseconds / 10, 10));
  };
  timeControlActive = 1;
  timeLeft[side] = clockOf(go.time[side]);
  timeLeft[side ^ 1] =
      go.time[side ^ 1] != CLOCK_NOT_GIVEN ? clockOf(go.time[side ^ 1]) : timeLeft[side];
  currentIncrement = static_cast<int32_t>(go.increment[side] / 10);
  if (go.movesToGo > 0) {
    movesLeft[side] = static_cast<int32_t>(go.movesToGo);
  } else {
    settings.suddenDeath = 1;
    if (gameClock < 0 || gameLength < 2) gameClock = std::max<int64_t>(go.time[side], 0);
    const int64_t minutes = (gameClock / 1000 + 40 * (go.increment[side] / 1000)) / 60;
    const int planned = estimatedMoves[std::clamp<int64_t>(minutes, 0, 20)] - gameLength / 2;
    movesLeft[side] = std::max(planned, 15);
  }
  movesLeft[side ^ 1] = movesLeft[side];
}

}  // namespace

int32_t spendableTime(int32_t clock) { return clock > SAFETY_MARGIN ? clock - SAFETY_MARGIN : 0; }

int32_t timePerMoveBudget() {
  if (exactTimePerMove || MaxResponseTime <= 0) return MaxResponseTime;
  const int32_t tenth = MaxResponseTime / 10;
  return MaxResponseTime - (tenth < SAFETY_MARGIN ? tenth : SAFETY_MARGIN);
}

int32_t extensionCeiling(int32_t clock, int32_t moves, int32_t budget) {
  const int64_t share = 2 * int64_t{spendableTime(clock)} / (int64_t{moves < 1 ? 1 : moves} + 1);
  return bounded(share > budget ? share : budget, INT32_MAX);
}

int32_t extraTimeWithin(int64_t extra) {
  const int64_t room = int64_t{budgetCeiling} - ResponseTime;
  return bounded(extra < room ? extra : room, INT32_MAX);
}

void setTestClock(int32_t (*source)()) { testClock = source; }

int32_t clockNow() {
  if (testClock != nullptr) return testClock();
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(systemMilliseconds() / 10)));
}

int64_t elapsedMilliseconds() {
  if (testClock == nullptr && intervalStartKnown && clockStart == intervalStartCs) {
    const int64_t milliseconds = systemMilliseconds() - intervalStartMs;
    return milliseconds < 0 ? 0 : milliseconds;
  }
  return int64_t{elapsedTime} * 10;
}

void checkClock(int mode) {
  // Thinking on the opponent's time waits for the opponent: once the input has ended none
  // can come, and the program goes on to end as at quit.
  if (inputWaiting() || (backgroundSearch && inputClosed())) {
    if (!settings.searchStopped) settings.searchInterrupted = 1;
    settings.computerPlaysBoth = 0;
  }
  int32_t since = 0;
  if (testClock == nullptr && intervalStartKnown && clockStart == intervalStartCs) {
    const int64_t milliseconds = systemMilliseconds() - intervalStartMs;
    since = static_cast<int32_t>(milliseconds / 10 > INT32_MAX ? INT32_MAX : milliseconds / 10);
  } else {
    since = wrappedDifference(clockNow(), clockStart);
  }
  elapsedTime = since < 0 ? 0 : since;
  if (mode == CLOCK_RESTART) {
    if (elapsedTime > static_cast<int64_t>(ResponseTime) + ExtraTime && iterationDepth > 2)
      settings.searchStopped = 1;
    if (testClock == nullptr) {
      intervalStartMs = systemMilliseconds();
      clockStart = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(intervalStartMs / 10)));
      intervalStartCs = clockStart;
      intervalStartKnown = true;
    } else {
      clockStart = clockNow();
    }
  }
}

void startTimeControlPeriod() { startPeriod(true); }

int32_t boundedTime(int64_t centiseconds) { return bounded(centiseconds, CLOCK_LIMIT); }

void setTimeControl(const TimeControlPeriod periods[], int count) {
  tcNextPeriod = 0;
  tcPeriods = count;
  for (int k = 0; k < count; ++k) {
    tcMoves[k] = periods[k].moves;
    tcMinutes[k] = periods[k].minutes;
    tcSeconds[k] = periods[k].seconds;
    tcIncrement[k] = periods[k].increment;
  }
  timeLeft[WHITE] = timeLeft[BLACK] = 0;
  clocksFromFrontEnd = 0;
  startTimeControlPeriod();
  if (currentMoves == 1) {
    // One move per period is a fixed time per move.
    timeControlActive = 0;
    MaxResponseTime = (60 * currentMinutes + currentSeconds) * 100;
  }
  // No time at all still bounds each move: unlimited thinking would lose on any clock.
  if (!timeControlActive && MaxResponseTime <= 0) MaxResponseTime = NO_TIME_PER_MOVE;
}

void setFixedTimePerMove(int32_t centiseconds) {
  // A single period of nothing: no time control, as a time per move on the command line.
  tcPeriods = 1;
  tcNextPeriod = 0;
  tcMoves[0] = tcMinutes[0] = tcSeconds[0] = tcIncrement[0] = 0;
  timeLeft[WHITE] = timeLeft[BLACK] = 0;
  clocksFromFrontEnd = 0;
  startTimeControlPeriod();
  MaxResponseTime = centiseconds > 0 ? centiseconds : NO_TIME_PER_MOVE;
}

void setProgramClock(int32_t clock, int32_t moves) {
  int32_t& lastTime = computerMoveTimes[static_cast<uint32_t>(computerTimeSlot) % 4];
  lastTime = boundedTime(static_cast<int64_t>(lastTime) + timeLeft[computerSide] - clock);
  timeLeft[computerSide] = clock;
  clocksFromFrontEnd = 1;
  if (moves != 0) movesLeft[computerSide] = moves;
}

void setOpponentClockRunning(int32_t clock, int32_t moves) {
  // The opponent's clock is running: move the start of its interval so that booking its
  // move leaves the clock at the setting, less the time that passes from now on.
  checkClock(CLOCK_REFRESH);
  const int32_t shift = boundedTime(static_cast<int64_t>(elapsedTime) - timeLeft[opponentSide] + clock);
  elapsedTime = boundedTime(static_cast<int64_t>(elapsedTime) - shift);
  clockStart = wrappedSum(clockStart, shift);
  clocksFromFrontEnd = 1;
  if (moves != 0) movesLeft[opponentSide] = moves;
}

void adjustMovesLeft(int point) {
  if (point == POINT_A) {
    if (settings.suddenDeath || currentIncrement != 0) {
      if (gameLength >= 8) correctMovesLeft(computerSide, timeLeft[computerSide], timeLeft[BLACK]);
    } else if (movesLeft[BLACK] == 0 && timeControlActive) {
      startNextPeriod();
    }
  } else if (point == POINT_B) {
    if (settings.suddenDeath) {
      if (gameLength >= 8) correctMovesLeft(BLACK, timeLeft[BLACK], timeLeft[opponentSide]);
    } else if (movesLeft[BLACK] == 0 && timeControlActive) {
      startNextPeriod();
    }
  }
}

void bookOpponentMove() {
  checkClock(CLOCK_RESTART);
  if (gameLength >= 0 && gameLength < GAME_RECORD_SIZE)
    gameRecord[gameLength].time = static_cast<int32_t>((static_cast<int64_t>(elapsedTime) + 50) / 100);
  if (timeControlActive) {
    timeLeft[opponentSide] =
        boundedTime(static_cast<int64_t>(timeLeft[opponentSide]) + currentIncrement - elapsedTime);
    opponentMoveTimes[static_cast<uint32_t>(opponentTimeSlot) % 4] = elapsedTime;
    movesLeft[opponentSide] -= 1;
  }
}

void setGoClock(const GoClock& go, int side) {
  takeGoClock(go, side);
  clockStart = clockNow();
  elapsedTime = 0;
}

void forgetGameClock() { gameClock = -1; }

void clearGoLimits() {
  exactTimePerMove = 0;
  nodeLimit = 0;
}

void bookProgramMove(int side) {
  if (!timeControlActive) return;
  const int used = elapsedTime + 45 + moveTimeCharge;
  timeLeft[side] -= used;
  computerMoveTimes[computerTimeSlot & 3] = used;
  timeLeft[side] += currentIncrement;
  movesLeft[side] -= 1;
}

void giveBackMove(int mover) {
  if (timeControlActive && currentMoves > 1) ++movesLeft[mover];
}

void restoreClocks(const int32_t time[2], const int32_t moves[2]) {
  for (int side = WHITE; side <= BLACK; ++side) {
    timeLeft[side] = time[side];
    movesLeft[side] = moves[side];
  }
}

void emptyClocks() { timeLeft[WHITE] = timeLeft[BLACK] = 0; }
