#pragma once
// Scores of the search with a fixed meaning.

#include "position/types.h"

// Scores with a fixed meaning (side to move's view).
constexpr int MATE_IN_ONE = 9999;  // 9999 - ply: the node mates at once
constexpr int MATED = -10000;  // ply - 10000: the side to move is checkmated
constexpr int NO_SCORE = -12000;  // best of a full-width node before any move is scored
constexpr int ROOT_MATE_BOUND = 9998;  // nodes give up once root best + ply exceeds it
constexpr int DRAW_FLAGS = EXACT | DRAW;  // a repetition or fifty-move draw
