#pragma once
// Perft: the leaf nodes of the legal move tree to a fixed depth, the check of move generation
// and of making and unmaking moves against well-known counts.

#include <cstdint>

// The leaves depth plies (at least 1) below the position, side to move, the moves of the
// first ply generated at ply. treeFull is set when a ply filled the move tree: the count is
// then incomplete. The position is as before when it returns.
uint64_t perft(int side, int ply, int depth, bool& treeFull);
