#pragma once
// Positions as FEN text, the Forsyth-Edwards Notation: set up from it, written out as it.

#include <cstdint>
#include <string>

// The largest half-move clock a FEN sets up: counts beyond it say no more about the
// fifty-move rule, and the game record keeps the count in 16 bits.
constexpr int MAX_HALF_MOVE_CLOCK = 9999;

// The lastIrreversible that makes the fifty-move count of a position at gameLength 0 the
// given half-move clock; a clock of 0 starts as a new game does.
constexpr int32_t lastIrreversibleFor(int halfMoves) { return halfMoves > 0 ? -halfMoves : 1; }

// The move counters of a FEN's last fields, read from what follows its side field
// ("KQkq - 12 40"): true with both when castling, en passant and two numbers are there.
// The clock is held to MAX_HALF_MOVE_CLOCK, a move number 0 counts as 1.
bool readFenCounters(const std::string& afterSide, int& halfMoves, int& moveNumber);

// Sets the board from a FEN string (placement and side required; castling, en passant
// and the two counters optional). Castling rights become movedCount: 0 on the king and
// rook home squares of a right present, 10 on the home square of a rook whose right is
// absent, on a king with no right, and on every other square that does not hold its
// starting piece. The en passant field becomes epSquare; a square that follows no double
// step of the side that just moved is read over (-1), as no pawn can take there. The side
// field becomes sideToMoveOut; gameLength 0; the half-move clock h sets the fifty-move
// count (lastIrreversible -h, or 1 as in a new game for a clock of 0; at most 9999); the
// full-move number (1 when absent or 0) goes to moveNumberOut when given. Repetition
// counters, castled and squareScore are cleared. Builds the geometry, move tables and
// hash codes if nobody has yet. Returns false with a reason in error, leaving the
// position as it was, when the text is malformed, a side has not exactly one king, a pawn
// stands on rank 1 or 8, or the side not to move is in check.
bool setupFromFen(const std::string& fen, int& sideToMoveOut, std::string& error, int* moveNumberOut = nullptr);

// The FEN of the current position with the given side to move. Castling rights come
// from movedCount; the half-move clock is the fifty-move count, the full-move number
// counts on from the number of the record's first move.
std::string positionToFen(int sideToMove, int firstMoveNumber = 1);
