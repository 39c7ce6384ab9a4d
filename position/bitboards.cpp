/*
 * Turns the move table and plain board geometry into the square sets that attack lookups index.
 * rayJump has to be filled first, and the diagonal and straight unions are joined last, from
 * finished lines.
 */
#include "position/bitboards.h"

#include "position/geometry.h"

SquareSet jumpTargets[8][64];
SquareSet lineFrom[8][64];
uint8_t lineLength[8][64];
SquareSet diagonalLines[64];
SquareSet straightLines[64];

namespace {

// Directions 0 to 3 raise the square number (by 8, 1, 9, 7) and 4 to 7 lower it; nearestOnLine
// relies on this split.
constexpr int LINE_RANK_STEP[8] = {1, 0, 1, 1, -1, 0, -1, -1};
constexpr int LINE_FILE_STEP[8] = {0, 1, 1, -1, 0, -1, -1, 1};

}  // namespace

void buildAttackSets() {
  for (int type = 0; type < 8; ++type) {
    for (int from = 0; from < 64; ++from) {
      // The walk of the attack maps: rayJump from the origin until it comes back.
      SquareSet targets = 0;
      int q = rayJump[type][from][from];
      // The step cap ends the walk even if the chain never returns to its origin.
      for (int visited = 0; q != from && visited < 64; ++visited) {
        targets |= squareBit(q);
        q = rayJump[type][from][q];
      }
      jumpTargets[type][from] = targets;
    }
  }
  for (int direction = 0; direction < 8; ++direction) {
    for (int from = 0; from < 64; ++from) {
      SquareSet line = 0;
      int rank = (from >> 3) + LINE_RANK_STEP[direction];
      int file = (from & 7) + LINE_FILE_STEP[direction];
      // Testing rank and file separately stops an eastward line at h1 instead of wrapping to a2.
      for (; rank >= 0 && rank < 8 && file >= 0 && file < 8;
           rank += LINE_RANK_STEP[direction], file += LINE_FILE_STEP[direction])
        line |= squareBit(rank * 8 + file);
      lineFrom[direction][from] = line;
      lineLength[direction][from] = static_cast<uint8_t>(__builtin_popcountll(line));
    }
  }
  for (int from = 0; from < 64; ++from) {
    diagonalLines[from] = lineFrom[2][from] | lineFrom[3][from] | lineFrom[6][from] | lineFrom[7][from];
    straightLines[from] = lineFrom[0][from] | lineFrom[1][from] | lineFrom[4][from] | lineFrom[5][from];
  }
}
