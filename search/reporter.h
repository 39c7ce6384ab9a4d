#pragma once
// What the thinking tells the front end. The search and the move selection never print:
// they hand every event to the installed reporter, with a record of what the event
// reports, and the reporter speaks the front end's protocol (the console and its protocol
// for graphical front ends, or the universal interface). A reporter reads nothing of the
// search but its records and never looks at the clock: the search looks first.
// Every time is in centiseconds unless its name says otherwise; every score is from the
// side to move at the root.

#include <cstdint>

#include "position/types.h"

// The budget of a move: the time planned, the clock, the extension step, the most the
// move may take and the extension steps used (5: none left).
struct MoveBudget {
  int32_t responseTime, timeOnClock, addTime, maxTime, tcCount;
};

// A falling score bought another step of the clock at the end of an iteration.
struct BudgetExtension {
  int32_t responseTime, maxResponseTime, timeOnClock, extraTime;
};

// A step of the budget taken inside an iteration: the budget now, and the steps used.
struct BudgetStep {
  int32_t budget, tcCount;
};

// The thinking for side begins, at the game's move moveNumber, with the budget planned and
// the side's clock.
struct SearchStart {
  int side;
  int moveNumber;
  int32_t responseTime, timeOnClock;
};

// The root moves of a fresh search, not yet sorted nor looked up in the book. A protocol
// that restricts the search to some of them gives the others EXCLUDED_SCORE, which the
// search passes over.
struct RootMoves {
  int side;
  TreeEntry* moves;
  int count;
};

// Where the search stands when it reports.
struct SearchProgress {
  int depth;             // of the iteration
  int selectiveDepth;    // plies of the longest line looked at in the iteration
  uint32_t nodes;        // moves taken up
  int32_t elapsed;       // the time of the move at the search's last look at the clock
  int64_t milliseconds;  // the time of the move, read for this report
  int hashFull;          // permille of the transposition table in use
};

// A best line of the root: its score, the line (line[1], line[2], ... up to a 0) and how
// the score stands: marker '+' above the window, '-' below it, '&' inside it, '.' for the
// line of a finished iteration.
struct LineReport {
  SearchProgress progress;
  int number;  // 1: the principal variation; 2, 3, ...: the further best lines
  int lines;   // best lines asked for
  int score;
  const Move* line;
  char marker;
};

// The root starts on a move (a line move: squares and promotion), number counting from 1
// in the root's order.
struct RootMoveReport {
  SearchProgress progress;
  Move move;
  int number;
};

// What the search of a move did.
struct SearchStatistics {
  int32_t generatedMoves;
  uint32_t nodes;
  int32_t treeFill;  // entries of the move tree in use
  int32_t evaluations;
  int32_t elapsed;
  int32_t failLows, failHighs;
  int32_t tableStores, tableHits, tableCollisions;
  int32_t fileHits, fileStores;
};

// The move is decided, and played unless the game is over.
struct ChosenMove {
  const char* text;  // the move played in coordinates; empty when none was played
  int score;         // the score the move is announced with
  bool draw;         // the move draws, or the game stands drawn
  bool gameOver;
  bool kingCaptured;
  // The colour the program moved for and the other one: the winner of a mate is named by
  // them (when the program moves for the user's side they are the user's roles).
  int side, opponent;
  SearchStatistics statistics;
};

class SearchReporter {
 public:
  virtual ~SearchReporter() = default;

  // The position lacks a king of one side: there is no game to think about.
  virtual void kingMissing() = 0;
  virtual void moveBudget(const MoveBudget& budget) = 0;
  // The budget of a search on the opponent's time (only input ends it).
  virtual void backgroundBudget(int32_t responseTime) = 0;
  virtual void searchStarted(const SearchStart& start) = 0;
  virtual void budgetExtended(const BudgetExtension& extension) = 0;
  // The budget was spent inside an iteration and the clock could spare another step
  // ("new"), or the best root move was refuted and more time is taken ("fail low").
  virtual void budgetRenewed(const BudgetStep& step) = 0;
  virtual void failLowBudget(const BudgetStep& step) = 0;
  virtual void rootMovesGenerated(const RootMoves& root) { (void)root; }
  // A new best root move inside an iteration. While a further best line is sought
  // (number above 1) it is the best move of that line.
  virtual void newBestMove(const LineReport& report) = 0;
  // An iteration is over (or was cut short): the root score and the principal variation.
  virtual void iterationFinished(const LineReport& report) = 0;
  // After iterationFinished, when more than one best line is asked for: the further best
  // lines of the iteration (number 2, 3, ...); only lines searched to the end come.
  virtual void otherLineFinished(const LineReport& report) { (void)report; }
  // Whether rootMoveStarted and clockChecked are wanted: their record looks at the table's
  // fill and the clock, work that a reporter which ignores them is spared.
  virtual bool wantsProgress() const { return false; }
  virtual void rootMoveStarted(const RootMoveReport& report) { (void)report; }
  // The search has just looked at the clock (every CLOCK_CHECK_INTERVAL moves tried).
  virtual void clockChecked(const SearchProgress& progress) { (void)progress; }
  virtual void moveChosen(const ChosenMove& move) = 0;
  // The game record is full and no draw stands: side gives the game up.
  virtual void resigned(int side) = 0;
};

// The reporter the thinking speaks to: a silent one until start-up installs the console's,
// which a protocol may replace with its own. Never null.
extern SearchReporter* searchReporter;
void installSearchReporter(SearchReporter& reporter);
