#pragma once
// Whose turn it is. The game record begins with the side to move of its first position
// (White after a new game, the side to move of a loaded position or game; the editor keeps
// the side that was to move) and the full-move number there; each move of the record hands
// the turn to the other side. No command lets the side that has just moved move again.

#include <cstdint>

// The side whose turn it is on the board.
int sideOnMove();

// The side to move before the record's first move.
int firstMover();
// The number of the record's first move: 1 after a new game, the full-move number of a
// loaded set-up position. Game records count their moves on from it.
int firstMoveNumber();

// A record that begins in a position with that side to move at that full-move number: a
// new game, the loaders, the editor and UCI's positions begin one; gameLength says how far
// the record goes.
void beginRecord(int32_t side, int32_t moveNumber = 1);
