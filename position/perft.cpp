/*
 * Counts leaves by depth-first recursion, each ply's moves lying in the shared moveTree between
 * two plyStart entries.
 */
#include "position/perft.h"

#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"

uint64_t perft(int side, int ply, int depth, bool& treeFull) {
  generateLegalMoves(side, ply);
  const int start = plyStart[ply];
  const int end = plyStart[ply + 1];
  // Never cleared here, so the caller starts it false.
  if (end >= MOVE_TREE_SIZE) treeFull = true;
  // The last ply is counted without being played; depth 0 would miss this stop.
  if (depth == 1) return static_cast<uint64_t>(end - start);
  uint64_t nodes = 0;
  for (int i = start; i < end; i++) {
    const TreeEntry move = moveTree[i];
    const UndoInfo undo = makeMove(side, move);
    nodes += perft(side ^ 1, ply + 1, depth - 1, treeFull);
    // The remaining siblings were generated for the position restored here.
    unmakeMove(side, move, undo);
  }
  return nodes;
}
