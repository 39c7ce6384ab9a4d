#pragma once
// The alpha-beta search with its extensions, pruning, draw detection and table probes.

#include <cstdint>

#include "position/types.h"

// Search-wide state. Move selection resets it at the start of each search.
extern constinit thread_local uint32_t nodeCount;  // moves taken up in any node's move loop
extern constinit thread_local uint32_t nextTimeCheck;  // clock is consulted when nodeCount exceeds it
extern constinit thread_local int32_t plyLimit;
extern constinit thread_local int32_t rootStage;
extern constinit thread_local int32_t backgroundSearch;
extern constinit thread_local int32_t inNullSearch;
extern constinit thread_local int32_t onPrincipalPath;
extern constinit thread_local int32_t deepestPly;  // the highest ply a node reached; move selection resets it

// Per-ply records, indexed by ply.
extern constinit thread_local int32_t expectedScore[PLY_TABLE_SIZE];
extern constinit thread_local int32_t recaptureSquare[PLY_TABLE_SIZE];  // 1 + destination of a capture, else 0
extern constinit thread_local int32_t seventhRankPush[PLY_TABLE_SIZE];  // PAWN_ADVANCE flag of the move
// iterationDepth, and the check records the evaluation writes for each ply, are declared
// with the evaluation (eval/evaluate.h), which reads and writes them.

// Line arrays hold move codes indexed by ply and end with a 0. A move of a line that
// promotes carries the new piece above its squares (lineMove); the squares are the move
// code (lineSquares), which is what the search remembers of a line.
constexpr int LINE_SIZE = 36;
constexpr int LINE_PROMOTION_SHIFT = 16;
constexpr Move lineSquares(Move m) { return m & 0x3f3f; }
constexpr int linePromotion(Move m) { return (m >> LINE_PROMOTION_SHIFT) & PROMOTE_PIECE; }
inline Move lineMove(const TreeEntry& e) {
  const Move squares = makeMoveCode(e.from, e.to);
  return (e.flags & PROMOTE) ? squares | (e.flags & PROMOTE_PIECE) << LINE_PROMOTION_SHIFT : squares;
}

// Scores with a fixed meaning (side to move's view).
constexpr int MATE_IN_ONE = 9999;  // 9999 - ply: the node mates at once
constexpr int MATED = -10000;  // ply - 10000: the side to move is checkmated
constexpr int NO_SCORE = -12000;  // best of a full-width node before any move is scored
constexpr int ROOT_MATE_BOUND = 9998;  // nodes give up once root best + ply exceeds it
constexpr int DRAW_FLAGS = EXACT | DRAW;  // a repetition or fifty-move draw

// Score of the current position for side to move at ply, searched depth plies deep within
// (alpha, beta). Writes the best line from line[ply] on; repetitions receives the earlier
// occurrences of the position when the repetition scan ran. Needs the root list of ply 1
// prepared by move selection: moveTree[plyStart[1]] .. moveTree[plyStart[2] - 1], the
// root's best move kept first (plyStart[1] is 0 but while a further best line is sought
// among the moves the earlier lines leave).
int32_t search(int side, int ply, int depth, int extensions, int alpha, int beta, Move line[],
               int& repetitions, int nullChild);

// Swaps into entry first the first later entry (up to last) that scores higher than it
// and every earlier candidate, passing over scores of exactly 9999. 1 when it swapped.
int pickBest(int first, int last);
// Earlier occurrences of the current position since the last irreversible move,
// found by walking the game record (no counter filter).
int scanRepetitions();
