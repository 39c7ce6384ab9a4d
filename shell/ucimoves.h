#pragma once
// Moves in the texts of the Universal Chess Interface: coordinates, a promotion letter,
// castling as the king's move (e2e4, e7e8q, e1g1).

#include <cstdint>
#include <string>

#include "position/types.h"

// The move in UCI coordinates.
std::string uciMoveText(int from, int to, int promotedPiece);

// The move of a UCI text (e2e4, e7e8q, also e7e8Q) as from << 8 | to with the promotion
// piece << 16, the form of a line move; -1 when the text names no move.
int64_t parseMoveText(const std::string& text);

// Whether the entry is the move of that form (squares and promotion).
bool entryIs(const TreeEntry& entry, int64_t move);

// The texts of a line's moves, on a scratch board that follows the line from the current
// position. A line move names the piece it promotes to, except one the tables supplied,
// which know only the squares: a pawn that reaches the last rank in such a move is taken
// to become a queen.
class LineBoard {
 public:
  LineBoard();
  std::string play(Move move);

 private:
  int32_t pieces_[64];
};
