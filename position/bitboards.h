#pragma once
// Attacks over bit sets of squares, from the attack sets of the geometry, for the attack
// tests and the attack maps that need them fast.

#include <cstdint>

#include "position/board.h"
#include "position/geometry.h"

// The nearest square of a set of squares on line `direction` (set not empty).
template <int Direction>
inline int nearestOnLine(SquareSet set) {
  return Direction < 4 ? __builtin_ctzll(set) : 63 ^ __builtin_clzll(set);  // 63 - clz, one instruction
}

namespace attack_detail {
// Squares along line `direction` up to and including the first occupied one.
template <int Direction>
inline SquareSet lineAttack(int square, SquareSet occupied) {
  const SquareSet line = lineFrom[Direction][square];
  // A sentinel on the far corner stands in for an empty line: nothing lies beyond it.
  const SquareSet blockers = line & occupied;
  const unsigned nearest = static_cast<unsigned>(nearestOnLine<Direction>(blockers | (Direction < 4 ? squareBit(63) : 1)));
  return line ^ lineFrom[Direction][nearest];
}
}  // namespace attack_detail

// Squares a bishop (rook) on square attacks over the occupied squares, each line up to
// and including its first occupied square.
inline SquareSet bishopAttacks(int square, SquareSet occupied) {
  using namespace attack_detail;
  return lineAttack<2>(square, occupied) | lineAttack<3>(square, occupied) |
         lineAttack<6>(square, occupied) | lineAttack<7>(square, occupied);
}
inline SquareSet rookAttacks(int square, SquareSet occupied) {
  using namespace attack_detail;
  return lineAttack<0>(square, occupied) | lineAttack<1>(square, occupied) |
         lineAttack<4>(square, occupied) | lineAttack<5>(square, occupied);
}

// Squares a piece of the type attacks from square in the current position (a pawn of the
// side given); the same squares as the piece's walk of the move tables.
inline SquareSet attacksOf(int type, int side, int square) {
  const SquareSet occupied = occupiedSquares();
  switch (type) {
    case BISHOP: return bishopAttacks(square, occupied);
    case ROOK: return rookAttacks(square, occupied);
    case QUEEN: return bishopAttacks(square, occupied) | rookAttacks(square, occupied);
    default: return jumpTargets[moveType[side][type]][square];
  }
}

// True when a piece of side attacks square: the five tests of the attack test (pawns,
// king, diagonals, lines, knights) answered at once.
inline bool attackedFrom(int square, int side) {
  const SquareSet own = colorBits[side];
  if (jumpTargets[moveType[side ^ 1][PAWN]][square] & pieceBits[PAWN] & own) return true;
  if (jumpTargets[KING][square] & squareBit(pieceSquares[side][0])) return true;
  if (jumpTargets[KNIGHT][square] & pieceBits[KNIGHT] & own) return true;
  // A slider is looked for only where one stands on a line through the square.
  const SquareSet queens = pieceBits[QUEEN] & own;
  const SquareSet diagonal = ((pieceBits[BISHOP] & own) | queens) & diagonalLines[square];
  if (diagonal && (bishopAttacks(square, occupiedSquares()) & diagonal)) return true;
  const SquareSet straight = ((pieceBits[ROOK] & own) | queens) & straightLines[square];
  return straight && (rookAttacks(square, occupiedSquares()) & straight);
}
