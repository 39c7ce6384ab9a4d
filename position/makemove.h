#pragma once
// Making and unmaking moves with every derived value kept exact.

#include <cstdint>

#include "position/types.h"

// What makeMove hands back for the matching unmakeMove (eight bytes: it travels in one
// register).
struct UndoInfo {
  int16_t capturedPiece;
  int16_t capturedColor;
  int16_t fromScore;  // squareScore of the two squares before the move
  int16_t toScore;
};

constexpr int CASTLE_TEST = 0;
constexpr int CASTLE_MAKE = 1;
constexpr int CASTLE_UNDO = 2;
constexpr int LIST_REMOVE = 1;  // editPieceList and enPassantCapture: remove
constexpr int LIST_RESTORE = 2;  // any other value puts back

// Debug builds check positionIsConsistent() after each, so a position set up by hand
// must have one king per side before moves are made on it.
UndoInfo makeMove(int side, const TreeEntry& entry);
// Only for the most recently made move, with the same entry and makeMove's result.
void unmakeMove(int side, const TreeEntry& entry, const UndoInfo& undo);
// Keeps the move makeMove has just made as a move of the game, not of a search line: past
// a pawn move, capture, castling or promotion no earlier position can come again, so the
// repetition counts start afresh; the record entry holds no search figures yet.
void keepGameMove(const TreeEntry& entry);
// Passing the turn, for the search's null move: the record gets an entry without a move, so
// that the repetition scan sees the pass, and the en passant square is cleared; taking the
// pass back puts the square back from that entry.
void makeNullMove();
void unmakeNullMove();
int castling(int side, int kingFrom, int kingTo, int mode);
void enPassantCapture(int capturedSide, int from, int to, int mode);
void editPieceList(int side, int square, int mode, int pieceType);
