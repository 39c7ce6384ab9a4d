// Move selection: the budget of one move, the book, iterative deepening with aspiration
// windows, and the move chosen with its texts and the reply to expect.

#include "search/selection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "eval/evaluate.h"
#include "eval/examine.h"
#include "position/board.h"
#include "position/legality.h"
#include "position/movegen.h"
#include "search/clock.h"
#include "search/posfile.h"
#include "search/reporter.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/ttable.h"
#include "base/catalogue.h"
#include "position/notation.h"
#include "base/settings.h"

constinit thread_local int32_t rootScore = 0;
constinit thread_local int32_t expectedRootScore = 0;
constinit thread_local int32_t previousRootScore = 0;
constinit thread_local int32_t rootAlpha = 0, rootBeta = 0;
constinit thread_local int32_t windowSlack = 0;
constinit thread_local int32_t rootRepetitions = 0;
constinit thread_local Move rootLine[ROOT_LINE_SIZE];
int32_t bookHit = 0;
constinit thread_local int32_t failLowCount = 0, failHighCount = 0;
Move predictedReply = 0x0C14;  // e2e3
void expectReply(Move reply) { predictedReply = reply; }
BookProbe bookProbe = nullptr;
void installBookProbe(BookProbe probe) { bookProbe = probe; }
int32_t depthOneSearched = 0;
int32_t searchSingleMove = 0;

namespace {

constexpr int BACKGROUND_RESPONSE_TIME = 9999999;  // cs: only input ends a background search
constexpr int ORDERING_PLIES = 35;  // entries of rootLine and the killer tables cleared
// No line reaches past ply 34 and a table entry keeps depths up to 255: deeper iterations
// would only inflate the depth bonus of the scores, past 16 bits in the end.
constexpr int MAX_ITERATION_DEPTH = 255;
constexpr int RECAPTURE_BONUS = 500;  // the generator's bonus for a capture on the last destination

// The aspiration margins of the side the program plays.
int lowerMargin() { return computerSide == WHITE ? WAwindow : BAwindow; }
int upperMargin() { return computerSide == WHITE ? WBwindow : BBwindow; }

void lineToMateKillers() {
  for (int ply = 1; ply < ROOT_LINE_SIZE && ply < PLY_TABLE_SIZE && rootLine[ply] != 0; ++ply)
    mateKiller[ply] = lineSquares(rootLine[ply]);
}

// The root moves the search may choose from (the others are passed over).
int searchableRootMoves() {
  int count = 0;
  for (int i = plyStart[1]; i < plyStart[2]; ++i) count += moveTree[i].score != EXCLUDED_SCORE;
  return count;
}

// Step 2: the time for this move, in centiseconds.
void setBudget(int side, int mode) {
  if (mode == CHOOSE_BACKGROUND) {
    backgroundSearch = 1;
    budgetCeiling = INT32_MAX;  // the opponent's time: only input ends the search
    ResponseTime = BACKGROUND_RESPONSE_TIME;
    searchReporter->backgroundBudget(BACKGROUND_RESPONSE_TIME);
    return;
  }
  backgroundSearch = 0;
  budgetCeiling = INT32_MAX;
  if (timeControlActive) {
    if (movesLeft[side] < 1) movesLeft[side] = 1;
    if (singleMovePeriod) {
      ResponseTime = timeLeft[side] - 100;
      AddTime = 0;
    } else {
      ResponseTime = (timeLeft[side] / movesLeft[side]) * 2 / 3 + currentIncrement / 2;
      AddTime = ResponseTime / 5;
    }
    // Half the increment on top of a share of the clock can ask for more than the clock
    // holds; no budget may. A clock with more than the margin on it always buys a few
    // plies, and extensions may not take the time the moves after this one need.
    const int32_t spendable = spendableTime(timeLeft[side]);
    if (ResponseTime > spendable) ResponseTime = spendable;
    if (ResponseTime < MINIMUM_BUDGET) ResponseTime = std::min(MINIMUM_BUDGET, spendable);
    if (ResponseTime < 200) AddTime = 0;
    budgetCeiling =
        std::min(spendable, extensionCeiling(timeLeft[side], movesLeft[side], ResponseTime));
  } else {
    ResponseTime = timePerMoveBudget();
    AddTime = 0;
    checkClock(CLOCK_RESTART);
  }
  if (AddTime == 0) {
    TCcount = 5;
  } else {
    // The extension steps left may not carry the budget past the ceiling either.
    const int steps = std::min(((timeLeft[side] - ResponseTime) / 2) / AddTime,
                               (budgetCeiling - ResponseTime) / AddTime);
    TCcount = steps > 5 ? 0 : 5 - steps;
  }
  const int64_t maxTime = ResponseTime + int64_t{5 - TCcount} * AddTime;
  searchReporter->moveBudget(
      {ResponseTime, timeLeft[side], AddTime, static_cast<int32_t>(maxTime), TCcount});
}

// The evaluation names a checking piece by the last destination, so the root must have
// one on the board: the last game move's, or (with no game behind the position) a square
// that holds a piece.
Square rootDestination(int side) {
  return gameLength > 0 ? moveTo(gameRecord[gameLength].move) : pieceSquares[side][0];
}

// The root's legality test makes each move and takes it back, and taking a move back
// leaves its destination as the last one: every root capture is scored as a recapture
// on the square it was just tested on. The generator's shortcut test leaves no
// destination behind, so the bonus is added here. An en passant capture lands on an empty
// square and has no capture terms to add to. Scores wrap at 16 bits as the generator's do.
void orderRootCapturesAsTested() {
  for (int i = plyStart[1]; i < plyStart[2]; ++i) {
    TreeEntry& entry = moveTree[i];
    if ((entry.flags & CAPTURE) && !(entry.flags & EN_PASSANT))
      entry.score = static_cast<int16_t>(static_cast<uint16_t>(entry.score) + RECAPTURE_BONUS);
  }
}

// Step 4: a fresh search of the position.
void startFreshSearch(int side, int mode) {
  checkClock(CLOCK_RESTART);
  // A search that ended on a null move leaves no destination behind.
  if (lastDestination < 0 || lastDestination > 63) lastDestination = rootDestination(side);
  surveyPosition();
  stage = -1;
  int drawn = 0, inCheck = 0;
  const int rootEvaluation = evaluate(side, 1, 1, 0, -FULL_WINDOW, FULL_WINDOW, drawn, inCheck);
  rootStage = stage;

  std::memset(history, 0, sizeof history);
  rootScore = expectedRootScore = expectedScore[1] = expectedScore[2] = rootEvaluation;
  lastDestination = -1;
  predictedMove = 0;
  if (mode == CHOOSE_PLAY) predictedReply = 0;
  for (int ply = 0; ply < ORDERING_PLIES; ++ply) {
    rootLine[ply] = 0;
    mateKiller[ply] = killer1[ply] = killer2[ply] = 0;
  }
  forgetBestLines();
  rootAlpha = rootEvaluation - lowerMargin();
  rootBeta = rootEvaluation + upperMargin();
  rootRepetitions = 0;
  plyStart[1] = 0;
  generateLegalMoves(side, 1);
  orderRootCapturesAsTested();
  lastDestination = rootDestination(side);
  searchReporter->rootMovesGenerated(
      {side, &moveTree[plyStart[1]], plyStart[2] - plyStart[1]});

  bookHit = 0;
  if (settings.bookAllowed && bookMissesLeft != 0 && bookProbe != nullptr) {
    bookHit = bookProbe(side);
    settings.searchStopped = bookHit;
    // Time saved in the opening is spent on the first moves out of the book.
    if (timeControlActive && !singleMovePeriod && !backgroundSearch)
      ResponseTime = ResponseTime > budgetCeiling / 2 ? budgetCeiling : 2 * ResponseTime;
  }

  const int moves = plyStart[2] - plyStart[1];
  if (moves == 0) {
    // The first entry is left over from an earlier search; its flags must not speak for
    // a position without a move.
    moveTree[0] = TreeEntry{};
    settings.searchStopped = 1;
    rootScore = NO_MOVE_SCORE;
  } else if (moves == 1 && !searchSingleMove) {
    settings.searchStopped = 1;
  }
  if (settings.searchStopped) rootRepetitions = scanRepetitions();

  for (int i = plyStart[1]; i < plyStart[2]; ++i) pickBest(i, plyStart[2] - 1);

  failLowCount = failHighCount = 0;
  clearEvalCount();
  nextTimeCheck = 0;
  nodeCount = 0;
  generatedMoves = 0;
  resetSearchStatistics();

  previousRootScore = rootScore;
  windowSlack = 20;
  setIterationDepth(depth >= 1 ? (depth == 1 && depthOneSearched ? 0 : 1) : depth);
}

// One root search of the current iteration with the given window.
void searchRootOnce(int side, int alpha, int beta) {
  inNullSearch = 0;
  onPrincipalPath = 1;
  expectedScore[1] = expectedScore[2] = expectedRootScore;
  noteSettledRootMoves();
  rootScore = search(side, 1, iterationDepth, 0, alpha, beta, rootLine, rootRepetitions, 0);
  lineToMateKillers();
  keepLine(bestLines[0], rootScore, rootLine);
  bestLinesFound = 1;
}

// The further best lines of the iteration, each the best among the root moves the earlier
// lines leave: those stand first in the root list, so the search takes up the list behind
// them, with the full window. A line cut short by a stop is not kept.
void searchOtherLines(int side) {
  const int lines = std::min<int>(multiPv, searchableRootMoves());
  for (int number = 2; number <= lines && !settings.searchStopped; ++number) {
    Move line[ROOT_LINE_SIZE] = {};
    int repetitions = 0;
    inNullSearch = 0;
    onPrincipalPath = 1;
    expectedScore[1] = expectedScore[2] = expectedRootScore;
    plyStart[1] = number - 1;
    lineInSearch = number;
    noteSettledRootMoves();
    const int score = search(side, 1, iterationDepth, 0, -FULL_WINDOW, FULL_WINDOW, line, repetitions, 0);
    plyStart[1] = 0;
    lineInSearch = 1;
    if (settings.searchStopped) break;
    keepLine(bestLines[number - 1], score, line);
    bestLinesFound = number;
  }
  plyStart[1] = 0;
  lineInSearch = 1;
  // Each line was searched with a window of its own, so a later one may come out a little
  // higher: they are shown by score, behind the line of the move the search chose.
  for (int k = 2; k < bestLinesFound; ++k) {
    const BestLine held = bestLines[k];
    int j = k;
    for (; j > 1 && bestLines[j - 1].score < held.score; --j) bestLines[j] = bestLines[j - 1];
    bestLines[j] = held;
  }
}

// Step 5: one iteration of the deepening, with its window research and time decisions.
void iterate(int side) {
  setIterationDepth(iterationDepth + 1);
  deepestPly = 0;
  // A fresh search starts at depth 2: the scores of the legal-move generation stand for 1.
  if (iterationDepth == 1)
    plyLimit = iterationDepth + 5;
  else
    plyLimit = iterationDepth + (settings.threat ? 9 : 11);
  moveTree[0].score = static_cast<int16_t>(expectedRootScore);
  searchRootOnce(side, rootAlpha, rootBeta);

  // Outside the window: the same depth again with the full window. A search stopped on
  // the way has nothing to repeat; its partial result stands.
  if (rootScore < rootAlpha) {
    ++failLowCount;
    if (!settings.searchStopped) searchRootOnce(side, -FULL_WINDOW, FULL_WINDOW);
  } else if (rootScore > rootBeta && rootScore != MATE_AT_ROOT) {
    ++failHighCount;
    if (!settings.searchStopped) searchRootOnce(side, -FULL_WINDOW, FULL_WINDOW);
  }
  if (multiPv > 1 && !settings.searchStopped) searchOtherLines(side);

  if (!extensionGranted && iterationDepth < depth && iterationDepth < MAX_ITERATION_DEPTH) {
    // A falling score is worth another step of the clock.
    if (timeControlActive && iterationDepth > 1 && TCcount < 6 &&
        previousRootScore - rootScore > 40) {
      ++TCcount;
      ExtraTime = extraTimeWithin(int64_t{ExtraTime} + AddTime);
      if (backgroundSearch)
        searchReporter->backgroundBudget(ResponseTime);
      else
        searchReporter->budgetExtended({ResponseTime, MaxResponseTime, timeLeft[side], ExtraTime});
    }
  } else {
    settings.searchStopped = 1;
  }
  if (rootScore > previousRootScore + 250) ExtraTime = 0;

  checkSearchClock();
  // Another iteration takes about as long as all before it: stop past half the budget.
  const bool singleMove = plyStart[2] - plyStart[1] == 1;
  if ((moveTree[0].flags & EXACT) || rootRepetitions > 1 || singleMove ||
      (iterationDepth >= 2 && timeControlActive &&
       4 * int64_t{elapsedTime} > 2 * int64_t{ResponseTime} + ExtraTime))
    settings.searchStopped = 1;

  lineToMateKillers();
  if (!settings.searchStopped) expectedRootScore = expectedScore[1] = rootScore;

  if ((moveTree[0].flags & EXACT) || rootScore < -MATE_SCORE_LIMIT) {
    settings.searchStopped = 1;
  } else if (!settings.searchStopped) {
    const int average = (previousRootScore + rootScore) >> 1;
    previousRootScore = rootScore;
    windowSlack = (average / 12 < 0 ? -(average / 12) : average / 12) + 20;
    rootBeta = rootScore + upperMargin();
    rootAlpha = (average < rootScore ? average : rootScore) - lowerMargin() - windowSlack;
  }
  searchReporter->iterationFinished(
      {searchProgress(), 1, multiPv, rootScore, bestLines[0].moves, '.'});
  stopAtNodeLimit();
  for (int number = 2; number <= bestLinesFound; ++number) {
    const BestLine& other = bestLines[number - 1];
    searchReporter->otherLineFinished(
        {searchProgress(), number, multiPv, other.score, other.moves, '.'});
  }
}

// Number of entries of moveTree in use, found by bisection: the tree is filled from the
// front, and a new game clears it, so the used part ends at the first empty entry.
int treeFill() {
  int low = 0, high = MOVE_TREE_SIZE, mid = MOVE_TREE_SIZE / 2;
  while (low != mid) {
    if (moveTree[mid].from == 0 && moveTree[mid].to == 0)
      high = mid;
    else
      low = mid;
    mid = (low + high) / 2;
  }
  return mid;
}

}  // namespace

SearchStatistics searchStatistics() {
  return {generatedMoves, reportedNodes(), treeFill(), evalCount, elapsedTime, failLowCount,
          failHighCount, tableStores, tableHits, tableCollisions, fileHits, fileStores};
}

void resetSearchStatistics() {
  clearTableStatistics();
  clearFileStatistics();
}

void thinkAt(int side, int mode) {
  if (iterationDepth <= 0) startFreshSearch(side, mode);
  const HelperSearch helpers(side, expectedRootScore);
  while (!settings.searchStopped) iterate(side);
}

bool selectMove(int side, int mode) {
  // Without one king a side there is no game to think about.
  if (!hasOneKingEach()) {
    searchReporter->kingMissing();
    settings.computerPlaysBoth = 0;
    return false;
  }

  // 1.-3. Start, budget, header.
  settings.searchStopped = 0;
  settings.searchInterrupted = 0;
  extensionGranted = 0;
  positionalDelta = 0;
  setBudget(side, mode);
  searchReporter->searchStarted({side, gameLength / 2 + 1, ResponseTime, timeLeft[side]});
  ExtraTime = 0;

  // 4.-5. The search, fresh or continued.
  thinkAt(side, mode);

  // 6. A background search only prepares the next move.
  if (mode == CHOOSE_BACKGROUND) return false;

  // 7. Positions without a move.
  TreeEntry& chosen = moveTree[0];
  if (rootScore == NO_MOVE_SCORE && !squareAttacked(pieceSquares[side][0], side ^ 1)) {
    chosen.flags |= DRAW;
    resultText = message(87);
  }

  // 8.-9. The reply to expect, and the texts of the move.
  if (!bookHit) predictedReply = bestLines[0].moves[1] != 0 ? lineSquares(bestLines[0].moves[2]) : 0;
  moveToText(chosen.from, chosen.to, chosen.flags);
  return true;
}

void recountRootRepetitions() { rootRepetitions = scanRepetitions(); }
