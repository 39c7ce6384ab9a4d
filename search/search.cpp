// The alpha-beta search: one node of the game tree scored for the side to move, with the
// program's extensions, null move, static cut-off, capture search, draw detection, table
// probes and the time rules that may stop it.

#include "search/search.h"

#include <cstdint>
#include <cstring>

#include "eval/evaluate.h"
#include "eval/examine.h"
#include "eval/pieces.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "search/clock.h"
#include "search/movepick.h"
#include "search/posfile.h"
#include "search/reporter.h"
#include "search/bestlines.h"
#include "search/searchstop.h"
#include "search/ttable.h"
#include "base/catalogue.h"
#include "base/settings.h"

constinit thread_local uint32_t nodeCount = 0;
constinit thread_local uint32_t nextTimeCheck = 0;
constinit thread_local int32_t plyLimit = 0;
constinit thread_local int32_t rootStage = 0;
constinit thread_local int32_t inNullSearch = 0;
constinit thread_local int32_t onPrincipalPath = 0;
constinit thread_local int32_t deepestPly = 0;
constinit thread_local const char* resultText = nullptr;

constinit thread_local int32_t expectedScore[PLY_TABLE_SIZE];
constinit thread_local int32_t recaptureSquare[PLY_TABLE_SIZE];
constinit thread_local int32_t seventhRankPush[PLY_TABLE_SIZE];

void clearRootTraces() {
  recaptureSquare[0] = 0;
  seventhRankPush[0] = 0;
}

void forgetLastSearch() {
  nodeCount = 0;
  expectedScore[1] = 12000;
  clearRootTraces();
}

namespace {

constexpr int EMPTY_CODE = 512;  // square code of an empty square in the repetition scan
constexpr int HISTORY_FULL = 4096;  // a history word at or above this takes no more bits
constexpr uint32_t BLACK_HISTORY = 0x4000;

inline int absolute(int v) { return v < 0 ? -v : v; }
inline int maximum(int a, int b) { return a > b ? a : b; }
inline int minimum(int a, int b) { return a < b ? a : b; }
inline Move entryMove(const TreeEntry& e) { return makeMoveCode(e.from, e.to); }
inline int drawScore() { return -contempt; }

// plyLimit comes back down when a node that raised it returns, whichever way it returns.
struct PlyLimitRaise {
  int extraPly = 0;
  ~PlyLimitRaise() { plyLimit -= extraPly; }
};

// Copies the child's continuation behind the node's move and ends the line there.
inline void takeLine(Move line[], const Move nextLine[], int ply, Move move) {
  line[ply] = move;
  int j = ply + 1;
  for (; j < LINE_SIZE - 1 && nextLine[j] != 0; ++j) line[j] = nextLine[j];
  line[j] = 0;
}

// Clock sums are formed in 64 bits: a clock may hold up to a billion centiseconds.
inline int32_t clampedTime(int64_t centiseconds) {
  return static_cast<int32_t>(centiseconds > INT32_MAX   ? INT32_MAX
                              : centiseconds < INT32_MIN ? INT32_MIN
                                                         : centiseconds);
}
inline int64_t budgetNow() { return int64_t{ResponseTime} + ExtraTime; }

// Root fail low: the move that looked best has just been refuted, so take more time
// while the clock allows it (all values in centiseconds).
void failLowResponse(int side, int best) {
  int64_t extra = ExtraTime + int64_t{AddTime} * iterationDepth;
  TCcount = 0;
  if (extra > 12 * int64_t{AddTime}) extra = 12 * int64_t{AddTime};
  if (best > 300) extra = 0;
  const int64_t limit = 2 * int64_t{timeLeft[side]} / 3;
  if (ResponseTime + extra + 5 * int64_t{AddTime} > limit) {
    TCcount = 5;
    if (ResponseTime + extra >= limit) extra = limit - ResponseTime;
  }
  ExtraTime = extraTimeWithin(extra);
  searchReporter->failLowBudget({clampedTime(budgetNow()), TCcount});
}

// Step 1: every CLOCK_CHECK_INTERVAL moves, look at the clock and at waiting input.
void lookAtClock() {
  checkSearchClock();
  if (settings.searchInterrupted) {
    settings.searchInterrupted = 0;
    settings.searchStopped = 1;
    extensionGranted = 0;
    return;
  }
  if (nodeLimit != 0 && searchedNodes() >= nodeLimit) {
    settings.searchStopped = 1;
    extensionGranted = 0;
    return;
  }
  if (searchReporter->wantsProgress()) searchReporter->clockChecked(searchProgress());
  if ((timeControlActive || MaxResponseTime != 0) && elapsedTime >= budgetNow() &&
      iterationDepth > 2) {
    if (singleMovePeriod || !timeControlActive || TCcount >= 5) {
      settings.searchStopped = 1;
      extensionGranted = 0;
    } else {
      // The budget is spent but the clock can spare another step.
      ++TCcount;
      ExtraTime = extraTimeWithin(int64_t{ExtraTime} + AddTime);
      extensionGranted = 1;
      searchReporter->budgetRenewed({clampedTime(budgetNow()), TCcount});
    }
  }
}

enum class Threat { None, Extend, ExtendAndRaise };

// Step 7, the threat test at the horizon: a run of checks by different pieces (or by a
// queen) on the moves of one side is a mating attack worth following past the horizon.
Threat threatTest(int ply) {
  const bool threat = settings.threat != 0;
  if (ply <= 4) return Threat::None;
  const int c1 = checkMark[ply - 1], c3 = checkMark[ply - 3];
  const int q1 = queenCheckSquare[ply - 1];
  if (ply < iterationDepth + 4 && c1 != 0 && c3 != 0) {
    if (c1 != c3) return Threat::Extend;
    if (!threat) return Threat::None;
    if (rootStage < 6 && q1 != 0) return Threat::Extend;
  }
  if (!threat || ply <= 6 || ply >= plyLimit - 2) return Threat::None;
  const int c5 = checkMark[ply - 5];
  if (c1 == 0 || c3 == 0 || c5 == 0) return Threat::None;
  if (ply < iterationDepth + 4) {
    if (!(c1 == c3 && c3 == c5)) return Threat::ExtendAndRaise;
  } else if (c1 != c3 && c3 != c5 && c1 != c5) {
    return Threat::ExtendAndRaise;
  }
  const int q3 = queenCheckSquare[ply - 3], q5 = queenCheckSquare[ply - 5];
  if (rootStage < 6 && q1 != 0 && q3 != 0 && q5 != 0 && q1 != q5) return Threat::ExtendAndRaise;
  return Threat::None;
}

// The move list of a node decided by a table is cut to the one stored move, so that the
// parent counts one reply.
void leaveOneMove(int ply, int score) {
  TreeEntry& entry = moveTree[plyStart[ply]];
  entry.from = static_cast<int16_t>(moveFrom(predictedMove));
  entry.to = static_cast<int16_t>(moveTo(predictedMove));
  entry.score = static_cast<int16_t>(score);
  entry.reply = 0;
  entry.flags = absolute(score) > MATE_SCORE_LIMIT ? EXACT : 0;
  plyStart[ply + 1] = plyStart[ply] + 1;
}

}  // namespace

int pickBest(int first, int last) {
  // The entry taken is the first one holding the highest score after entry first (9999
  // passed over), if that score beats entry first's. The highest score is found with two
  // independent running maxima, then its first holder. 9999 is passed over only where it
  // is the highest score of all, which is rare: the plain maximum serves otherwise.
  constexpr int NONE = INT32_MIN;
  int highEven = NONE, highOdd = NONE;
  int j = first + 1;
  for (; j + 1 <= last; j += 2) {
    highEven = maximum(highEven, static_cast<int>(moveTree[j].score));
    highOdd = maximum(highOdd, static_cast<int>(moveTree[j + 1].score));
  }
  if (j <= last) highEven = maximum(highEven, static_cast<int>(moveTree[j].score));
  int high = maximum(highEven, highOdd);
  if (high == MATE_IN_ONE) {
    high = NONE;
    for (int k = first + 1; k <= last; ++k)
      if (moveTree[k].score != MATE_IN_ONE) high = maximum(high, static_cast<int>(moveTree[k].score));
  }
  if (high <= moveTree[first].score) return 0;
  int found = first + 1;
  while (moveTree[found].score != high) ++found;
  const TreeEntry held = moveTree[first];
  moveTree[first] = moveTree[found];
  moveTree[found] = held;
  return 1;
}

int scanRepetitions() {
  // Walking back over reversible moves, differ[s] is the current code of square s minus
  // its code at that earlier time; when no square differs after an even number of moves,
  // the same position stood there with the same side to move.
  auto code = [](int s) {
    return colorAt[s] == NEUTRAL ? EMPTY_CODE : 256 * colorAt[s] + pieceAt[s];
  };
  int differ[64] = {};
  int differing = 0;
  int count = 0;
  const int newest = minimum(gameLength, GAME_RECORD_SIZE - 1);
  const int oldest = maximum(lastIrreversible + 1, 1);
  int walked = 0;
  for (int n = newest; n >= oldest; --n) {
    const Move move = gameRecord[n].move;
    const int f = moveFrom(move), t = moveTo(move);
    if (differ[f] != 0) --differing;
    if (differ[t] != 0) --differing;
    differ[f] = code(f) - code(t) + differ[t];
    differ[t] = code(t) - EMPTY_CODE;
    if (differ[f] != 0) ++differing;
    if (differ[t] != 0) ++differing;
    ++walked;
    if (differing == 0 && walked % 2 == 0) ++count;
  }
  return count;
}

void checkSearchClock() {
  checkClock(CLOCK_SEARCH);
  nextTimeCheck = nodeCount + CLOCK_CHECK_INTERVAL;
  // A limit of moves (of all threads) is looked at with the clock, so the check comes no
  // later than the program's thread alone would reach it.
  const uint64_t searched = searchedNodes();
  if (nodeLimit != 0 && nodeLimit > searched && nodeCount + (nodeLimit - searched) - 1 < nextTimeCheck)
    nextTimeCheck = static_cast<uint32_t>(nodeCount + (nodeLimit - searched) - 1);
}

void stopAtNodeLimit() {
  if (nodeLimit != 0 && searchedNodes() >= nodeLimit) settings.searchStopped = 1;
}

uint64_t searchedNodes() { return nodeCount + helperNodesPublished(); }

uint32_t reportedNodes() {
  const uint64_t searched = searchedNodes();
  return searched < UINT32_MAX ? static_cast<uint32_t>(searched) : UINT32_MAX;
}

SearchProgress searchProgress() {
  return {iterationDepth, deepestPly > 1 ? deepestPly - 1 : 0, reportedNodes(), elapsedTime,
          elapsedMilliseconds(), tableFullPermille()};
}

int32_t search(int side, int ply, int depth, int extensions, int alpha, int beta, Move line[],
               int& repetitions, int nullChild) {
  const int other = side ^ 1;
  repetitions = 0;
  if (ply > deepestPly) deepestPly = ply;

  // 1. Clock check.
  if (!inNullSearch && nodeCount > nextTimeCheck) {
    if (helperThread) {
      nextTimeCheck = nodeCount + HELPER_CHECK_INTERVAL;
      helperCheck(nodeCount);
    } else
      lookAtClock();
  }

  // 2. Evaluate.
  if (ply == 1) positionalDelta = 0;
  int drawn = 0, inCheck = 0;
  int score = evaluate(side, ply, depth, extensions, alpha, beta, drawn, inCheck);

  // 3. A dead draw by the bare-king rules.
  if (ply > 1 && drawn) return 0;

  // 4. The side to move can take the enemy king: the last move was illegal.
  if (score > MATE_SCORE_LIMIT) {
    line[ply] = 0;
    return score;
  }

  // 5. Deep enough, or the root has a mate no deeper line can beat. The game record must
  //    keep room for one more move.
  if (ply >= MAX_SEARCH_PLY || moveTree[plyStart[1]].score + ply > ROOT_MATE_BOUND ||
      gameLength >= GAME_RECORD_SIZE - 1)
    return score;

  // 6. Repetition scan, when the counters allow one.
  if (gameLength >= lastIrreversible + 3 && repetitionCount[side][hashKey & 0xFF] > 0) {
    repetitions = scanRepetitions();
    if (repetitions == 1) score = drawScore();
    if (repetitions > 1 && ply > 1) {
      line[ply] = 0;
      return drawScore();
    }
  }

  // 7. Extensions.
  PlyLimitRaise raise;
  if (depth > 0) {
    if (inCheck) {
      if (settings.threat) {
        if (rootStage < 6 && depth + ply < plyLimit - 2) ++depth;
      } else if (depth < 2) {
        depth = 2;
      }
    } else if (ply > 1 && seventhRankPush[ply - 1] != 0 && depth + ply < plyLimit - 2) {
      ++depth;  // a pawn about to promote
    } else if (settings.recaptureExtension && ply > 2 && recaptureSquare[ply - 1] != 0 &&
               recaptureSquare[ply - 1] == recaptureSquare[ply - 2] && ply < iterationDepth + 2) {
      ++depth;  // a recapture restores the balance and should not fall off the horizon
    }
  } else {
    bool testThreat = true;
    if (score >= alpha) {
      if (inCheck || (ply > 1 && seventhRankPush[ply - 1] != 0 && ply < plyLimit - 4) ||
          (enPrise[side] > 1 && extensions == 0 && ply % 2 == 0)) {
        depth = 1;
        ++extensions;
        testThreat = false;
      } else if (score > alpha) {
        testThreat = false;
      }
    }
    if (testThreat) {
      const Threat threat = threatTest(ply);
      if (threat != Threat::None) {
        depth = 1;
        ++extensions;
      }
      if (threat == Threat::ExtendAndRaise && plyLimit < iterationDepth + 15) {
        plyLimit += 2;
        raise.extraPly = 2;
      }
    }
  }

  // 8. Stand pat below the horizon.
  if (depth < 1 && score > beta) return score;

  // 9. Past the ply limit only captures count; near the horizon a big lead stands.
  if (ply > plyLimit) {
    depth = 0;
  } else if ((depth == 1 || depth == 2) && !inCheck && score > beta + 50 * depth &&
             pieceMaterial[side] > 1100 && enPrise[side] == 0) {
    return score;
  }

  // 10. Table probes.
  if (settings.useHash && ply > 1 && repetitions == 0) {
    int found = probeTable(side, depth, ply, alpha, beta, score);
    const bool fromTable = found == 1;
    if (found != 1 && !helperThread && positionFile != nullptr && depth > hashdepth && gameLength < MoveLimit)
      found = probeFile(side, depth, ply, alpha, beta, score);
    if (found == 1 && (beta == EXACT_MARKER || alpha > beta)) {
      const int value = beta == EXACT_MARKER ? score : alpha;
      // The stored move goes into the line and the node's list: it must be a move here. An
      // entry of another position, or one written by two threads at once, may name any
      // squares. (Elsewhere the stored move only orders the moves the generator makes.)
      if (!tableMoveFits(side, predictedMove)) predictedMove = 0;
      line[ply] = predictedMove;
      line[ply + 1] = 0;
      if (fromTable && value == ply + MATED) line[ply] = 0;
      leaveOneMove(ply, value);
      return value;
    }
  }

  // 11. Moves: only captures below the horizon. The root list is prepared by move
  //     selection and is never generated here.
  bool capturesOnly = false;
  if (ply > 1) {
    if (depth <= 0 && !inCheck && (!backgroundSearch || ply >= iterationDepth + 2)) {
      generateCaptures(side, ply);
      capturesOnly = true;
    } else {
      generateMoves(side, ply);
    }
    // A full tree may have cut the list short: no safe verdict on mate can be drawn from
    // it, so the node stands on its static score.
    if (plyStart[ply + 1] >= MOVE_TREE_SIZE) return score;
  }
  const int firstMove = plyStart[ply];
  const int endMove = plyStart[ply + 1];

  // 12. No move: mate, or the static score.
  if (endMove <= firstMove) return inCheck ? ply + MATED : score;

  // 13. The best score so far: none yet in a full-width node, the static score below the
  // horizon, which a capture must beat.
  int best = depth > 0 ? NO_SCORE : score;
  const int savedPath = onPrincipalPath;
  Move nextLine[LINE_SIZE];
  int childRepetitions = 0;

  // 14. Null move: if passing still holds beta, a real move will too.
  if (nullChild == 0 && savedPath == 0 && ply > 1 && depth > 1 && !inCheck &&
      pieceMaterial[side] > 1100) {
    expectedScore[ply + 1] = score;
    makeNullMove();
    nextLine[ply + 1] = 0;
    recaptureSquare[ply] = 0;
    seventhRankPush[ply] = 0;
    const Move savedPredicted = predictedMove;
    predictedMove = 0;
    inNullSearch = 1;
    const int v = -search(other, ply + 1, maximum(depth - 3, 0), extensions, -beta, 1 - beta,
                          nextLine, childRepetitions, 1);
    inNullSearch = 0;
    unmakeNullMove();
    predictedMove = savedPredicted;
    if (v > beta) return v;
    // Passing gets mated although the position stands well: a threat to look at deeper.
    if (depth <= 3 && score > beta && v < -MATE_SCORE_LIMIT) ++depth;
  }

  // 15. The move loop.
  if (best > alpha) alpha = best;
  int bestIndex = firstMove;
  int bestReplies = 0;
  for (int i = firstMove; i < endMove; ++i) {
    if (best > beta || best == MATE_IN_ONE - ply) break;
    ++nodeCount;
    if (ply > 1) {
      if (i == firstMove)
        pickFirstMove(i, endMove - 1);
      else
        pickNextMove(i, endMove - 1);
    }
    onPrincipalPath = savedPath == 1 && i == bestIndex;
    TreeEntry& entry = moveTree[i];
    if (ply == 1) {
      if (entry.score == EXCLUDED_SCORE) continue;
      if (!helperThread && searchReporter->wantsProgress())
        searchReporter->rootMoveStarted({searchProgress(), lineMove(entry), i + 1});
    }
    nextLine[ply + 1] = 0;

    if (!(entry.flags & EXACT)) {
      const UndoInfo undo = makeMove(side, entry);
      recaptureSquare[ply] = (entry.flags & CAPTURE) ? lastDestination + 1 : 0;
      seventhRankPush[ply] = entry.flags & PAWN_ADVANCE;
      expectedScore[ply + 1] = entry.score;
      predictedMove = static_cast<uint16_t>(entry.reply);
      const int d = maximum(depth - 1, 0);
      int value;
      if (!settings.pvs || depth <= 0 || i == bestIndex) {
        value =
            -search(other, ply + 1, d, extensions, -beta, -alpha, nextLine, childRepetitions, 0);
      } else {
        value = -search(other, ply + 1, d, extensions, -alpha - 1, -alpha, nextLine,
                        childRepetitions, 0);
        if (value >= best && alpha <= value && value <= beta)
          value =
              -search(other, ply + 1, d, extensions, -beta, -value, nextLine, childRepetitions, 0);
      }
      if (*searchStop) {
        // The reply was cut short: its value is no score and must not mark the move, since
        // a search continued from here trusts the moves marked EXACT.
        unmakeMove(side, entry, undo);
        onPrincipalPath = savedPath;
        return best == NO_SCORE ? expectedScore[ply] : best;
      }
      // The opponent's choice at odd plies: more replies means more room for error.
      entry.replyCount =
          ply % 2 == 1 ? static_cast<int16_t>(plyStart[ply + 2] - plyStart[ply + 1]) : 0;

      int moveScore = static_cast<int16_t>(value);
      if (absolute(moveScore) > MATE_SCORE_LIMIT) {
        entry.flags |= EXACT;
      } else if (childRepetitions == 1) {
        moveScore /= 2;  // a position seen before is half-way to a draw
      }
      if (moveScore == MATE_IN_ONE - ply && checkMark[ply + 1] == 0) {
        // Every reply loses the king, yet the king is not in check: stalemate.
        entry.flags |= DRAW;
        moveScore = drawScore();
      }
      if (childRepetitions >= 2 || fiftyMovesBehind()) {
        entry.flags |= DRAW_FLAGS;
        resultText = message(58);
        moveScore = drawScore();
      }
      entry.score = static_cast<int16_t>(moveScore);
      entry.reply = static_cast<int16_t>(lineSquares(nextLine[ply + 1]));
      unmakeMove(side, entry, undo);
    }

    if (*searchStop) {
      onPrincipalPath = savedPath;
      return best == NO_SCORE ? expectedScore[ply] : best;
    }

    if (entry.score > best || (entry.score == best && entry.replyCount > bestReplies)) {
      bestReplies = entry.replyCount;
      // Among equal scores the deeper search is worth a little more.
      if (depth > 0 && entry.score > alpha && !(entry.flags & EXACT))
        entry.score = static_cast<int16_t>(entry.score + depth);
      bestIndex = i;
      best = entry.score;
      if (best > alpha) alpha = best;
      takeLine(line, nextLine, ply, lineMove(entry));

      if (ply == 1) {
        // The root keeps its best move first; a helper keeps it and goes on.
        if (i > firstMove) {
          const TreeEntry moved = moveTree[i];
          std::memmove(&moveTree[firstMove + 1], &moveTree[firstMove],
                       sizeof(TreeEntry) * static_cast<size_t>(i - firstMove));
          moveTree[firstMove] = moved;
          bestIndex = firstMove;
        }
        if (helperThread) continue;
        checkSearchClock();
        if (iterationDepth > 2) {
          const char marker = best > beta ? '+' : best < alpha ? '-' : '&';
          searchReporter->newBestMove(
              {searchProgress(), lineInSearch, multiPv, best, shownRootLine(line), marker});
          stopAtNodeLimit();
        }
        if (!backgroundSearch && iterationDepth > 2 && best < alpha) {
          // Only a clock can lend time: with a fixed time per move there is none to lend.
          if (timeControlActive) failLowResponse(side, best);
          return best;
        }
      }
    }
  }

  // 16. After the loop.
  if (best == ply + MATED) line[ply] = 0;
  onPrincipalPath = savedPath;
  const TreeEntry& chosen = moveTree[bestIndex];
  const Move m = entryMove(chosen);
  if (settings.useHash && !capturesOnly && repetitions == 0 && best == alpha) {
    if (storeTable(side, best, depth, ply, alpha, beta, m) && !helperThread && positionFile != nullptr &&
        depth > hashdepth && gameLength < MoveLimit)
      storeFile(side, best, depth, ply, alpha, beta, chosen.from, chosen.to);
  }
  if (depth > 0) {
    uint32_t& word = history[m + (side == BLACK ? BLACK_HISTORY : 0)];
    if (word < HISTORY_FULL) word |= 1u << (depth & 31);
    if (best > beta && moveTo(m) != moveTo(gameRecord[gameLength].move) && killer1[ply] != m) {
      killer2[ply] = killer1[ply];
      killer1[ply] = m;
    }
    mateKiller[ply] = best > MATE_SCORE_LIMIT ? m : 0;
  }
  return best;
}
