#pragma once
// Square sets of pawn structure, computed for all pawns of a side at once: their capture
// squares, their files, the squares behind a set and the files next to it.

#include "position/bitboards.h"
#include "position/types.h"

namespace pawnsets {

constexpr SquareSet FILE_A = 0x0101010101010101ull;
constexpr SquareSet FILE_H = 0x8080808080808080ull;

// The squares the pawns of side attack.
inline SquareSet pawnAttacks(int side, SquareSet pawns) {
  return side == WHITE ? ((pawns & ~FILE_A) << 7) | ((pawns & ~FILE_H) << 9)
                       : ((pawns & ~FILE_A) >> 9) | ((pawns & ~FILE_H) >> 7);
}

// The squares strictly above (below) a square of the set on its file.
inline SquareSet northOf(SquareSet set) {
  set = set << 8;
  set |= set << 8;
  set |= set << 16;
  return set | set << 32;
}
inline SquareSet southOf(SquareSet set) {
  set = set >> 8;
  set |= set >> 8;
  set |= set >> 16;
  return set | set >> 32;
}

// Every square of the files that hold a square of the set.
inline SquareSet filesOf(SquareSet set) { return set | northOf(set) | southOf(set); }

// The squares on the files left and right of the set's squares.
inline SquareSet besideFiles(SquareSet set) {
  return ((set & ~FILE_H) << 1) | ((set & ~FILE_A) >> 1);
}

// The squares whose square in front, seen from side, lies in the set: a pawn of side on
// such a square moves onto the set. The last rank has no square in front and never counts.
inline SquareSet behind(int side, SquareSet set) { return side == WHITE ? set >> 8 : set << 8; }

// The backward pawns of side: unsupported, and the square in front guarded by an enemy pawn.
inline SquareSet backwardPawns(int side, SquareSet pawns, SquareSet ownAttacks,
                               SquareSet enemyAttacks) {
  return pawns & ~ownAttacks & ~behind(side, ownAttacks) & behind(side, enemyAttacks);
}
inline SquareSet backwardPawns(int side) {
  const SquareSet pawns = pieceBits[PAWN] & colorBits[side];
  const SquareSet enemyPawns = pieceBits[PAWN] & colorBits[side ^ 1];
  return backwardPawns(side, pawns, pawnAttacks(side, pawns), pawnAttacks(side ^ 1, enemyPawns));
}

// 1 when the square is in the set, else 0.
inline int32_t holds(SquareSet set, int square) { return static_cast<int32_t>((set >> square) & 1); }

}  // namespace pawnsets
