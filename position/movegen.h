#pragma once
// Move generation into the move tree; the legality tests are in legality.h.

#include <cstdint>

#include "position/types.h"

// Move-ordering memory. The search and the transposition table write it; generation reads
// it for the ordering scores.
extern constinit thread_local Move hashMove;  // stored best move of this position; generation resets it to 0
extern constinit thread_local Move predictedMove;  // move expected best at this node
extern constinit thread_local Move mateKiller[PLY_TABLE_SIZE];
extern constinit thread_local Move killer1[PLY_TABLE_SIZE];
extern constinit thread_local Move killer2[PLY_TABLE_SIZE];
extern constinit thread_local uint32_t history[32768];  // bit set of depths; index code, + 0x4000 for BLACK
extern constinit thread_local int32_t generatedMoves;  // running total of generated moves
void clearGeneratedCount();

// Each sets plyStart[ply+1] and appends the ply's moves behind the previous plies, adds
// their number to generatedMoves and sets hashMove to 0. When the tree is full the rest
// of the ply is dropped (plyStart[ply+1] stops at MOVE_TREE_SIZE); a ply outside
// 0 .. PLY_TABLE_SIZE-2 generates nothing and leaves plyStart alone. An en passant
// capture is generated only for the opponent's fresh double step (epSquare on the
// mover's sixth rank with the enemy pawn in front of it).
void generateMoves(int side, int ply);  // pseudo-legal, with ordering scores
void generateLegalMoves(int side, int ply);  // legal only, same order and scores
void generateCaptures(int side, int ply);  // captures and promotions, cheap scores

// Appends one move (four for a promotion) at plyStart[ply+1] and advances it.
void addMove(int ply, int from, int to, int flags, int otherSide);
