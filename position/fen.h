#pragma once
// Setting up a position from FEN text (tools and tests).

#include <string>

// Sets the board from a FEN string (placement and side required; castling, en passant
// and the two counters optional, the counters ignored). Castling rights become
// movedCount: 0 on the king and rook home squares of a right present, 10 on the home
// square of a rook whose right is absent, on a king with no right, and on every other
// square that does not hold its starting piece. The en passant field becomes epSquare,
// the side field sideToMoveOut; gameLength 0, lastIrreversible 1, repetition counters,
// castled and squareScore cleared. Builds the geometry, move tables and hash codes if
// nobody has yet. Returns false with a reason in error, leaving the position as it was,
// when the text is malformed, a side has not exactly one king, a pawn stands on rank 1
// or 8, the en passant square does not follow a double step, or the side not to move
// is in check.
bool setupFromFen(const std::string& fen, int& sideToMoveOut, std::string& error);

// The FEN of the current position with the given side to move. Castling rights come
// from movedCount; the counters are derived from the game record since the setup.
std::string positionToFen(int sideToMove);
