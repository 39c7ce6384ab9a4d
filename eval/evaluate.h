#pragma once
// The static evaluation: full, lazy or bare-king, with the king-capture and check tests.

#include <cstdint>

#include "position/types.h"

constexpr int LAZY_MARGIN = 30;
constexpr int LAZY_MARGIN_EXTENDED = 25;

extern constinit thread_local int32_t positionalScore[PLY_TABLE_SIZE];  // score minus material balance, by ply
void resetPositionalScore();  // a new game: no positional score is known yet
extern constinit thread_local int32_t evalCount;  // full evaluations in this search
void clearEvalCount();
extern constinit thread_local int32_t pieceScore[2];

// The depth of the iteration the search is in, set by the search (0: the next search starts
// afresh); the nodes of its last ply are evaluated in full.
extern constinit thread_local int32_t iterationDepth;
void setIterationDepth(int32_t plies);
// Nothing of the last search may be continued: the next one starts afresh.
inline void forgetIterations() { setIterationDepth(0); }
// Written by the evaluation for the node at each ply, read by the search's extensions:
extern constinit thread_local int32_t checkMark[PLY_TABLE_SIZE];  // 0, or 1 + slot of the checking piece
extern constinit thread_local int32_t queenCheckSquare[PLY_TABLE_SIZE];

using PieceScorer = int32_t (*)(int square, int sideToMove);
extern const PieceScorer pieceScorers[7];

// Score of the position for side, the side to move. drawn is set when the bare-king
// rules found a dead draw; inCheck when side is in check.
int32_t evaluate(int side, int ply, int depth, int extensions, int alpha, int beta, int& drawn,
                 int& inCheck);
int32_t computePositionScore(int side);  // needs both attack maps current

// Scores the current position as the first search after a new game would at its root:
// stage forgotten, surveyPosition, stage forgotten again, evaluate at ply 1 with depth 1
// and the window -9999..9999. For the tools and the tests.
int32_t evaluateAtRoot(int side, int& drawn, int& inCheck);
