#include "position/geometry.h"

#include <array>
#include <cstdlib>

#include "position/board.h"

int8_t distance[64][64];
int8_t taxiDistance[64][64];
constinit thread_local int16_t moveBias[16384];
uint8_t rayStep[8][64][64];
uint8_t rayJump[8][64][64];
SquareSet jumpTargets[8][64];
SquareSet lineFrom[8][64];
uint8_t lineLength[8][64];
SquareSet diagonalLines[64];
SquareSet straightLines[64];

namespace {

// A 10 x 12 board around the real one: stepping off the edge lands on -1, so the
// walks below need no coordinate arithmetic. Drawn with rank 8 on top.
constexpr std::array<int8_t, 120> mailbox = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
    -1, 0,  1,  2,  3,  4,  5,  6,  7,  -1,  // rank 1 (mailbox row 2)
    -1, 8,  9,  10, 11, 12, 13, 14, 15, -1,  //
    -1, 16, 17, 18, 19, 20, 21, 22, 23, -1,  //
    -1, 24, 25, 26, 27, 28, 29, 30, 31, -1,  //
    -1, 32, 33, 34, 35, 36, 37, 38, 39, -1,  //
    -1, 40, 41, 42, 43, 44, 45, 46, 47, -1,  //
    -1, 48, 49, 50, 51, 52, 53, 54, 55, -1,  //
    -1, 56, 57, 58, 59, 60, 61, 62, 63, -1,  // rank 8
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Mailbox offsets per move-table type, in the order the walks visit the rays.
// Pawn types: the push first, then the capture toward the lower file for White
// (toward the higher file for Black), then the other capture.
constexpr int8_t directionDelta[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},            // NO_PIECE
    {10, 9, 11, 0, 0, 0, 0, 0},          // PAWN
    {8, -8, 12, -12, 19, -19, 21, -21},  // KNIGHT
    {9, 11, -9, -11, 0, 0, 0, 0},        // BISHOP
    {1, 10, -1, -10, 0, 0, 0, 0},        // ROOK
    {1, 10, -1, -10, 9, 11, -9, -11},    // QUEEN
    {1, 10, -1, -10, 9, 11, -9, -11},    // KING
    {-10, -9, -11, 0, 0, 0, 0, 0}};      // BLACK_PAWN

constexpr int8_t maxSteps[8] = {0, 2, 1, 7, 7, 7, 1, 2};

constexpr int LINE_RANK_STEP[8] = {1, 0, 1, 1, -1, 0, -1, -1};
constexpr int LINE_FILE_STEP[8] = {0, 1, 1, -1, 0, -1, -1, 1};

constexpr int mailboxIndex(int square) { return 21 + (square >> 3) * 10 + (square & 7); }

}  // namespace

void buildDistanceTables() {
  for (int a = 0; a < 64; a++) {
    for (int b = 0; b < 64; b++) {
      int dr = std::abs((a >> 3) - (b >> 3));
      int df = std::abs((a & 7) - (b & 7));
      taxiDistance[a][b] = static_cast<int8_t>(dr + df);
      distance[a][b] = static_cast<int8_t>(dr > df ? dr : df);
    }
  }
  // A move toward the four centre squares scores positive, away from them negative.
  int centre[64];
  for (int s = 0; s < 64; s++) {
    int best = 99;
    for (int c : {27, 28, 35, 36}) best = taxiDistance[s][c] < best ? taxiDistance[s][c] : best;
    centre[s] = best;
  }
  for (int from = 0; from < 64; from++) {
    for (int to = 0; to < 64; to++) {
      int16_t bias = static_cast<int16_t>(centre[from] - centre[to]);
      moveBias[from << 8 | to] = bias;
      moveBias[from << 8 | to | 0x80] = bias;
    }
  }
}

void buildMoveTables() {
  for (int t = 0; t < 8; t++)
    for (int f = 0; f < 64; f++)
      for (int q = 0; q < 64; q++) rayStep[t][f][q] = rayJump[t][f][q] = static_cast<uint8_t>(f);

  for (int t = 1; t < 8; t++) {
    const bool pawnType = t == PAWN || t == BLACK_PAWN;
    for (int f = 0; f < 64; f++) {
      int steps[8][8];
      int count[8];
      for (int d = 0; d < 8; d++) {
        steps[d][0] = f;
        count[d] = 0;
        int delta = directionDelta[t][d];
        if (delta == 0) continue;
        // Only the push of a pawn on its start rank may take a second step.
        int limit = maxSteps[t];
        if (pawnType && !(d == 0 && initialPieces[f] == PAWN)) limit = 1;
        int index = mailboxIndex(f);
        for (int k = 0; k < limit; k++) {
          index += delta;
          int square = mailbox[index];
          if (square < 0) break;
          steps[d][count[d]++] = square;
        }
      }

      // Rays that reach a square first, in table order, then the empty ones.
      int order[8];
      int used = 0;
      for (int d = 0; d < 8; d++)
        if (count[d] > 0) order[used++] = d;
      for (int d = 0; d < 8; d++)
        if (count[d] == 0) order[used++] = d;

      if (pawnType) {
        int prev = f;
        for (int k = 0; k < count[0]; k++) {
          rayStep[t][f][prev] = static_cast<uint8_t>(steps[0][k]);
          prev = steps[0][k];
        }
        // On an edge file the second assignment overwrites the first, leaving the one
        // capture square first and pointing back to the origin.
        rayJump[t][f][f] = static_cast<uint8_t>(steps[1][0]);
        rayJump[t][f][steps[1][0]] = static_cast<uint8_t>(steps[2][0]);
        continue;
      }

      rayJump[t][f][f] = static_cast<uint8_t>(steps[order[0]][0]);
      int prev = f;
      for (int position = 0; position < 8; position++) {
        int d = order[position];
        for (int k = 0; k < count[d]; k++) {
          int square = steps[d][k];
          rayStep[t][f][prev] = static_cast<uint8_t>(square);
          prev = square;
          if (position < 7) rayJump[t][f][square] = static_cast<uint8_t>(steps[order[position + 1]][0]);
        }
      }
    }
  }
  buildAttackSets();  // the bit-set forms of the tables above
}

void buildAttackSets() {
  for (int type = 0; type < 8; ++type) {
    for (int from = 0; from < 64; ++from) {
      // The walk of the attack maps: rayJump from the origin until it comes back.
      SquareSet targets = 0;
      int q = rayJump[type][from][from];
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
