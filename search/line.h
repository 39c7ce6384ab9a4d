#pragma once
// The lines of the search: arrays of move codes indexed by ply, ended by a 0.

#include "position/types.h"

// A move of a line that promotes carries the new piece above its squares (lineMove); the
// squares are the move code (lineSquares), which is what the search remembers of a line.
constexpr int LINE_SIZE = 36;
constexpr int ROOT_LINE_SIZE = 36;  // the principal variation of the root search
constexpr int LINE_PROMOTION_SHIFT = 16;
constexpr Move lineSquares(Move m) { return m & 0x3f3f; }
constexpr int linePromotion(Move m) { return (m >> LINE_PROMOTION_SHIFT) & PROMOTE_PIECE; }
inline Move lineMove(const TreeEntry& e) {
  const Move squares = makeMoveCode(e.from, e.to);
  return (e.flags & PROMOTE) ? squares | (e.flags & PROMOTE_PIECE) << LINE_PROMOTION_SHIFT : squares;
}
