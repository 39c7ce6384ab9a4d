#pragma once
// The program's move in the game: the move the search chose played, announced, recorded
// and charged to the clock, and the result it leaves.

#include <cstdint>

#include "position/types.h"

// The side the program resigned for (its game record full) and the record's length then;
// side NEUTRAL before any resignation. Set with gameOver, read by the game records.
struct Resignation {
  int32_t side = NEUTRAL;
  int32_t length = -1;
};
extern Resignation resignation;

// Plays the move the search chose for side (moveTree[0], see selectMove) unless there is
// none or a draw already stands, announces it, keeps it in the game with how it was found,
// charges the clock and ends the game on a mate, a draw or the move limit.
void playChosenMove(int side);

// Thinks for side and, in CHOOSE_PLAY mode, plays and announces the move. In
// CHOOSE_BACKGROUND mode it searches until input arrives and plays nothing.
void chooseMove(int side, int mode);
