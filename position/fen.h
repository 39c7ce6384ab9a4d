#pragma once
// Setting up a position from FEN text (tools and tests).

#include <string>

// Sets the board from a FEN string: castling rights become movedCount 0 on the king and
// rook home squares (10 elsewhere for moved pieces), the en passant field epSquare, the
// side field sideToMoveOut. Resets gameLength and the repetition counters. Returns false
// with a reason in error when the text is not a valid position with one king each.
bool setupFromFen(const std::string& fen, int& sideToMoveOut, std::string& error);

// The FEN of the current position with the given side to move.
std::string positionToFen(int sideToMove);
