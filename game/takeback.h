#pragma once
// Taking back a move of the game record: on the board in play (the undo commands), or on a
// copy of a board (the game file's check of its record, the PGN writer's way back to the
// first position).

#include <cstdint>

#include "position/types.h"

// The squares a record is taken back on: the board's pieces, colours and move counters and
// the two castled flags, the game's own or a copy's.
struct BoardView {
  int32_t* pieceAt;
  int32_t* colorAt;
  int32_t* movedCount;
  int32_t* castled;
};

// The board in play.
BoardView boardInPlay();

// Takes the move of the record entry back on the board: the piece goes home (a pawn again
// after a promotion), what it took comes back (the pawn taken en passant behind it), a
// castling rook returns with its king and the side's castled flag is cleared, and the move
// counters of the squares go down. The entry must be the last move made on that board.
// Returns the side that made the move; NEUTRAL, the board untouched, when the entry does
// not fit the board (no piece of a side on its destination, a castling or promotion or
// capture the board cannot have seen, a move counter that was never raised).
int unwind(BoardView board, const GameEntry& entry);

// Takes back the last move of the game record (callers see that gameLength is at least 1):
// the board and its hash words and en passant square as they were, the move given back to
// the mover's clock, the sides swapped, the game going on. The fifty-move count and the
// repetition scan start from the irreversible move before it again; the repetition
// counters, the castled flag of a side that castled earlier and the clocks' times stay.
void takeBackMove();
