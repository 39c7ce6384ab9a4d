#pragma once
// What the thinking tells the front end. The search and the move selection never print:
// they hand every event to the installed reporter, which speaks the front end's protocol
// (the console and its protocol for graphical front ends, or the universal interface).
// Every time is in centiseconds; every score is from the side to move at the root.

#include <cstdint>

#include "position/types.h"

class SearchReporter {
 public:
  virtual ~SearchReporter() = default;

  // The position lacks a king of one side: there is no game to think about.
  virtual void kingMissing() = 0;
  // The budget of a move: the time planned, the clock, the extension step, the most the
  // move may take and the extension steps used (5: none left).
  virtual void moveBudget(int32_t responseTime, int32_t timeOnClock, int32_t addTime,
                          int32_t maxTime, int32_t tcCount) = 0;
  // The budget of a search on the opponent's time (only input ends it).
  virtual void backgroundBudget(int32_t responseTime) = 0;
  // The thinking for side begins.
  virtual void searchStarted(int side) = 0;
  // A falling score bought another step of the clock at the end of an iteration.
  virtual void budgetExtended(int32_t responseTime, int32_t maxResponseTime, int32_t timeOnClock,
                              int32_t extraTime) = 0;
  // The budget was spent inside an iteration and the clock could spare another step
  // ("new"), or the best root move was refuted and more time is taken ("fail low"):
  // the budget now, and the steps used.
  virtual void budgetRenewed(int32_t budget, int32_t tcCount) = 0;
  virtual void failLowBudget(int32_t budget, int32_t tcCount) = 0;
  // The root moves of a fresh search stand in moveTree[plyStart[1] .. plyStart[2] - 1],
  // not yet sorted nor looked up in the book. A protocol that restricts the search to some
  // of them gives the others EXCLUDED_SCORE, which the search passes over.
  virtual void rootMovesGenerated(int side) { (void)side; }
  // A new best root move inside an iteration: its score and line (line[1], line[2], ...
  // up to a 0); marker '+' above the window, '-' below it, '&' inside it. While a further
  // best line is sought (lineInSearch above 1) it is the best move of that line.
  virtual void newBestMove(int score, const Move line[], char marker) = 0;
  // An iteration is over (or was cut short): the root score and the principal variation.
  virtual void iterationFinished(int score, const Move line[]) = 0;
  // After iterationFinished, when more than one best line is asked for: the number-th best
  // line of the iteration (2, 3, ...) and its score; only lines searched to the end come.
  virtual void otherLineFinished(int number, int score, const Move line[]) {
    (void)number, (void)score, (void)line;
  }
  // The root starts on a move (a line move: squares and promotion), number counting from 1
  // in the root's order.
  virtual void rootMoveStarted(Move move, int number) { (void)move, (void)number; }
  // The search has just looked at the clock (every 4000 moves tried): elapsedTime is fresh.
  virtual void clockChecked() {}
  // The move is decided, and played unless the game is over: moveTree[0] holds it, the
  // move texts and predictedReply are set, the statistics stand in their counters.
  virtual void moveChosen() = 0;
  // The game record is full and no draw stands: side gives the game up.
  virtual void resigned(int side) = 0;
};

// The reporter the thinking speaks to: a silent one until start-up installs the console's,
// which a protocol may replace with its own. Never null.
extern SearchReporter* searchReporter;
