#pragma once
// Endings against a bare king, including the rules for king and pawn against king.

#include <cstdint>

int32_t scoreBareKing(int side);
int32_t kingDistance(int f1, int r1, int f2, int r2);
// Coordinates are 1-based and normalised: pawn on files 1..4, moving toward rank 8.
bool kpkStrongToMove(int PF, int PR, int SF, int SR, int WF, int WR);
bool kpkWeakToMove(int PF, int PR, int SF, int SR, int WF, int WR);
