#pragma once
// Scores of the search with a fixed meaning.

#include "position/types.h"

// Scores with a fixed meaning (side to move's view); the mate scores are the vocabulary's.
constexpr int NO_SCORE = -12000;  // best of a full-width node before any move is scored
constexpr int ROOT_MATE_BOUND = MATE_AT_ROOT;  // nodes give up once root best + ply exceeds it
constexpr int DRAW_FLAGS = EXACT | DRAW;  // a repetition or fifty-move draw
