#pragma once
// The clock (a monotonic clock read in centiseconds), the time-control periods, both sides'
// clocks and the bookkeeping after each move, the budget rules of the search, and the look
// for input waiting on standard input. The commands that set them are the shell's.

#include <array>
#include <cstdint>

// All times in centiseconds.
extern int32_t clockStart;
extern int32_t elapsedTime;
extern int32_t timeControlActive;
extern int32_t MaxResponseTime;
extern int32_t tcMoves[3], tcMinutes[3], tcSeconds[3], tcIncrement[3];
extern int32_t tcPeriods;
extern int32_t tcNextPeriod;
extern int32_t currentMoves, currentMinutes, currentSeconds, currentIncrement;
extern int32_t singleMovePeriod;
extern int32_t timeLeft[2];
extern int32_t movesLeft[2];
extern int32_t moveTimeCharge;
extern int32_t ResponseTime, ExtraTime, AddTime, TCcount;
// 1 when the search's "New Response" rule lent the move another step of the clock inside
// the iteration (move selection clears it and reads it at the end of the iteration).
extern constinit thread_local int32_t extensionGranted;
void clearExtensionGranted();
// 1 while the program thinks on the opponent's time: only input ends that search. Set by
// the move selection with the budget.
extern constinit thread_local int32_t backgroundSearch;
// The most the move being thought about may take, ResponseTime and ExtraTime together:
// under a time control the clock less SAFETY_MARGIN, and for an extended move no more
// than extensionCeiling allows; unbounded otherwise. Set with each budget by the move
// selection.
extern int32_t budgetCeiling;
// Moves the search may take up before it stops (0: no limit). Looked at with the clock.
extern uint32_t nodeLimit;
// 1 once a front end has sent a clock (time or otim) since the last time control was set:
// its clocks then hold each new period's time, which the program must not add again.
extern int32_t clocksFromFrontEnd;

constexpr int CLOCK_REFRESH = 0;
constexpr int CLOCK_RESTART = 1;  // refresh, check for overrun, start a new interval
constexpr int CLOCK_SEARCH = 2;
constexpr int POINT_A = 1;  // after the opponent's move
constexpr int POINT_B = 2;  // after the program's move

// Moves planned for a period without a move count, by the game's total minutes (20: longer).
constexpr std::array<int32_t, 21> estimatedMoves = {75, 75, 60, 55, 55, 55, 55, 58, 55, 56, 60,
                                                    64, 68, 72, 76, 80, 84, 88, 90, 94, 98};

// Limits of what a time control may ask for. They keep every clock, its sums over periods
// and the budget arithmetic of the search (which doubles and adds times) inside 32 bits.
constexpr int64_t MAX_PERIOD_SECONDS = 5000000;  // about 58 days for one period or one move
constexpr int64_t MAX_PERIOD_MOVES = 10000;
constexpr int64_t MAX_INCREMENT_SECONDS = 3600;
constexpr int64_t MAX_CLOCK_SETTING = MAX_PERIOD_SECONDS * 100;  // largest clock command, cs
constexpr int64_t CLOCK_LIMIT = 1000000000;  // clocks and move times are kept within ±this
// Centiseconds no budget touches: what the pipe, a front end (or a bridge between
// protocols) and a busy machine may add to a move between the program's clock and the
// front end's.
constexpr int32_t SAFETY_MARGIN = 30;
// The least budget a move gets while the clock holds more than the margin: a few plies.
constexpr int32_t MINIMUM_BUDGET = 2;
// The time per move of a control that gives no time at all (no minutes, no seconds, no
// increment): the program still answers, as quickly as a short search allows.
constexpr int32_t NO_TIME_PER_MOVE = 100;

// What a move may take from a clock showing the given centiseconds: all but the margin.
int32_t spendableTime(int32_t clock);
// The most an extended move may take with the given clock and moves to the control: two
// shares of the spendable clock split over the moves left plus one, so that every move
// left after it keeps at least one share. Never less than the budget itself.
int32_t extensionCeiling(int32_t clock, int32_t moves, int32_t budget);
// The budget of a fixed time per move: MaxResponseTime less the margin, but never more
// than a tenth of it, since a front end counts the time per move as a clock; all of it
// when exactTimePerMove is set (UCI's movetime is the time the front end wants taken).
int32_t timePerMoveBudget();
extern int32_t exactTimePerMove;
// ExtraTime as an extension asks for it, held so that the budget stays under budgetCeiling.
int32_t extraTimeWithin(int64_t extra);

// A monotonic clock in centiseconds (it never steps with the wall clock). It wraps around
// 2^32; intervals are taken as differences, which stay right across the wrap.
int32_t clockNow();
// For tests: clockNow reads the given source instead of the system time (nullptr: the
// system time again), so that the time rules can be driven step by step.
void setTestClock(int32_t (*source)());

// Refreshes elapsedTime and looks for input waiting (which interrupts the search); with
// CLOCK_RESTART it also stops a search past its budget and starts a new interval.
void checkClock(int mode);
// The time since the clock last started an interval, in milliseconds (elapsedTime's
// centiseconds times ten when the interval began elsewhere or the test clock runs).
int64_t elapsedMilliseconds();
void startTimeControlPeriod();
// A clock or a move time kept within ±CLOCK_LIMIT.
int32_t boundedTime(int64_t centiseconds);

// One period of a time control: moves (0: no move count), minutes, extra seconds and the
// increment per move in centiseconds, all within the limits above.
struct TimeControlPeriod {
  int32_t moves, minutes, seconds, increment;
};
// A time control of count periods (1 to 3): both clocks start empty and the first period
// begins. A period of one move makes it a fixed time per move, and a control with no time
// at all a fixed NO_TIME_PER_MOVE.
void setTimeControl(const TimeControlPeriod periods[], int count);
// A fixed time per move (0: NO_TIME_PER_MOVE), the same as a time per move on the command
// line.
void setFixedTimePerMove(int32_t centiseconds);
// The clocks as a front end gives them, in centiseconds, with the moves to the control
// when moves is not 0. The program's clock stands still; the difference to the old one is
// counted to its last move's time. The opponent's clock is running, so the start of its
// interval is moved: when its move is booked its clock comes out as the setting, less the
// time passed since.
void setProgramClock(int32_t clock, int32_t moves);
void setOpponentClockRunning(int32_t clock, int32_t moves);

// The clock of a UCI go, in milliseconds by colour.
constexpr int64_t CLOCK_NOT_GIVEN = INT64_MIN;
struct GoClock {
  int64_t time[2] = {CLOCK_NOT_GIVEN, CLOCK_NOT_GIVEN}, increment[2] = {0, 0};
  int64_t movesToGo = 0;  // 0: none given
  int64_t moveTime = -1;  // -1: none given
  int64_t nodes = 0;  // the most moves the search may take up, 0: no limit
  bool untimed = false;  // infinite or a depth limit: only that (or stop) ends the search
};
// A go that gives no limit the program can use (not the clock of the side to move, no
// movetime, depth, nodes nor infinite) is searched for this fixed time, in centiseconds.
constexpr int32_t UNBOUNDED_GO_TIME = 100;
// The clock for the search a go asks of `side`, set as the graphical front ends' protocol
// sets it with its level, time and otim commands: the clock as it says (to the
// centisecond), the increment, and the moves to the next control, or for a game without
// one the moves planned by the game's length as its first go showed it. movetime is taken
// whole. The move's interval starts now.
void setGoClock(const GoClock& go, int side);
// The next go's clock is that of a game's first move.
void forgetGameClock();
// Outside a go's search: no node limit, and a time per move is a front end's clock again.
void clearGoLimits();
void adjustMovesLeft(int point);
void bookOpponentMove();
// Under a time control: the program's move just played is charged to side's clock (its
// time, the margin a move costs and the charge set for the game), the increment added and
// the move counted; a move taken back gives its mover the move again.
void bookProgramMove(int side);
void giveBackMove(int mover);
// The clocks as a saved game holds them, by colour; both clocks empty.
void restoreClocks(const int32_t time[2], const int32_t moves[2]);
void emptyClocks();
