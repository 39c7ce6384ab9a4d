#include "search/bestlines.h"

#include <algorithm>

#include "position/board.h"

int32_t multiPv = 1;
constinit thread_local int32_t lineInSearch = 1;
constinit thread_local BestLine bestLines[MAX_MULTI_PV]{};
constinit thread_local int32_t bestLinesFound = 0;

namespace {

// The root moves whose scores were final when the root search began: the search takes
// their scores as they stand and finds no line for them.
constinit thread_local Move settledMoves[MOVE_TREE_SIZE];
constinit thread_local int settledCount = 0;

}  // namespace

void noteSettledRootMoves() {
  settledCount = 0;
  for (int i = plyStart[1]; i < plyStart[2]; ++i)
    if (moveTree[i].flags & EXACT) settledMoves[settledCount++] = lineMove(moveTree[i]);
}

void keepLine(BestLine& kept, int score, const Move line[]) {
  const Move* shown = shownRootLine(line);
  kept.score = score;
  int ply = 1;
  for (; ply < ROOT_LINE_SIZE - 1 && shown[ply] != 0; ++ply) kept.moves[ply] = shown[ply];
  kept.moves[ply] = 0;
}

void forgetBestLines() {
  bestLinesFound = 0;
  for (BestLine& line : bestLines) line.moves[1] = 0;
}

const Move* shownRootLine(const Move line[]) {
  if (line[1] == 0 || line[2] != 0) return line;
  const Move* settled = settledMoves;
  if (std::find(settled, settled + settledCount, line[1]) == settled + settledCount) return line;
  for (int k = 0; k < bestLinesFound; ++k)
    if (bestLines[k].moves[1] == line[1]) return bestLines[k].moves;
  return line;
}

