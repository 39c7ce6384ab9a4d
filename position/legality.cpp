/*
 * Decides whether a move exposes the mover's own king, by two routes. The first changes the
 * position, runs attackedBy on the king's square and puts things back: a plain move rewrites two
 * board squares, while castling, en passant and the taking of a king go through makeMove and
 * unmakeMove. The second, KingGuard, reads the bit sets once and keeps the pins and check answers
 * for a whole position. Both read the shared global board, so the bit sets and piece lists must
 * agree with it.
 */
#include "position/legality.h"

#include "position/geometry.h"
#include "position/makemove.h"

bool attackedBy(int square, int side) {
  // Looks outward as a pawn of the other side would capture: the squares reached are those a pawn
  // of side attacks from. For a black attacker and square 28 these are 35 and 37. On an edge file
  // the second jump returns to the origin.
  const int defenderPawn = moveType[side ^ 1][PAWN];
  const uint8_t* pawnJump = rayJump[defenderPawn][square];
  const int c1 = pawnJump[square];
  if (c1 != square) {
    if (pieceAt[c1] == PAWN && colorAt[c1] == side) return true;
    const int c2 = pawnJump[c1];
    if (c2 != square && pieceAt[c2] == PAWN && colorAt[c2] == side) return true;
  }
  if (distance[pieceSquares[side][0]][square] == 1) return true;

  const uint8_t* step = rayStep[BISHOP][square];
  const uint8_t* jump = rayJump[BISHOP][square];
  // On an empty square step goes on, passing into the next ray at the board's edge; a piece blocks
  // the rest of its ray, so jump skips to the next one.
  for (int q = step[square]; q != square;) {
    if (colorAt[q] == NEUTRAL) {
      q = step[q];
    } else {
      if (colorAt[q] == side && (pieceAt[q] == BISHOP || pieceAt[q] == QUEEN)) return true;
      q = jump[q];
    }
  }
  step = rayStep[ROOK][square];
  jump = rayJump[ROOK][square];
  for (int q = step[square]; q != square;) {
    if (colorAt[q] == NEUTRAL) {
      q = step[q];
    } else {
      if (colorAt[q] == side && (pieceAt[q] == ROOK || pieceAt[q] == QUEEN)) return true;
      q = jump[q];
    }
  }
  jump = rayJump[KNIGHT][square];
  for (int q = jump[square]; q != square; q = jump[q])
    if (pieceAt[q] == KNIGHT && colorAt[q] == side) return true;
  return false;
}

namespace {

// Whether the king of side (on kingSquare once the move is made) would stand
// attacked after the plain move from -> to. Only the two squares change: neither the
// promoted piece's type nor the mover's lists matter to the attack test.
inline bool leavesKingSafe(int side, int from, int to, int kingSquare) {
  const int savedPiece = pieceAt[to];
  const int savedColor = colorAt[to];
  // Writing these two arrays is enough: apart from them attackedBy reads only the enemy king's
  // list slot, and examineMove sends the taking of a king elsewhere.
  pieceAt[to] = pieceAt[from];
  colorAt[to] = side;
  pieceAt[from] = NO_PIECE;
  colorAt[from] = NEUTRAL;
  const bool safe = !attackedBy(kingSquare, side ^ 1);
  pieceAt[from] = pieceAt[to];
  colorAt[from] = side;
  pieceAt[to] = savedPiece;
  colorAt[to] = savedColor;
  return safe;
}

}  // namespace

bool fullMoveLeavesKingSafe(int side, int from, int to, int flags) {
  const Square savedDestination = lastDestination;
  const int32_t savedDelta = positionalDelta;
  TreeEntry entry{};
  entry.from = static_cast<int16_t>(from);
  entry.to = static_cast<int16_t>(to);
  entry.flags = static_cast<uint16_t>(flags);
  const UndoInfo undo = makeMove(side, entry);
  // The king's square is read after makeMove because castling changes it.
  const bool safe = !attackedBy(pieceSquares[side][0], side ^ 1);
  unmakeMove(side, entry, undo);
  lastDestination = savedDestination;
  positionalDelta = savedDelta;
  return safe;
}

bool examineMove(int side, int from, int to, int kingSquare, bool needsTest) {
  const int victimSide = colorAt[to];
  if (victimSide != NEUTRAL) {
    if (pieceAt[to] == KING) return fullMoveLeavesKingSafe(side, from, to, CAPTURE);
    moveVictimToListEnd(victimSide, to);
  }
  return !needsTest || leavesKingSafe(side, from, to, kingSquare);
}

template <int Direction>
void KingGuard::watchLine(SquareSet own, SquareSet sliders, int& checks, SquareSet& checkLine) {
  const SquareSet line = lineFrom[Direction][kingSquare_];
  const SquareSet attackers = line & sliders;
  if (!attackers) return;
  const SquareSet blockers = line & occupied_;
  const int first = nearestOnLine<Direction>(blockers);
  if (attackers & squareBit(first)) {
    ++checks;
    // The exclusive-or keeps the squares from the king up to and including the checker. With the
    // king on 4 and a rook on 36, looking north, it leaves 12, 20, 28 and 36: block or capture.
    checkLine |= line ^ lineFrom[Direction][first];
    return;
  }
  const SquareSet behind = blockers ^ squareBit(first);
  // An enemy piece that is no slider on this line shields the king and is not pinned.
  if (!(own & squareBit(first)) || !behind) return;
  const int second = nearestOnLine<Direction>(behind);
  if (!(attackers & squareBit(second))) return;
  pinned_ |= squareBit(first);
  pinLine_[first] = line ^ lineFrom[Direction][second];
}

KingGuard::KingGuard(int side, int kingSquare)
    : kingSquare_(kingSquare),
      enemyKing_(pieceSquares[side ^ 1][0]),
      ownPawnType_(moveType[side][PAWN]),
      occupied_(occupiedSquares()) {
  const SquareSet own = colorBits[side];
  const SquareSet enemy = colorBits[side ^ 1];
  enemyPawns_ = pieceBits[PAWN] & enemy;
  enemyKnights_ = pieceBits[KNIGHT] & enemy;
  enemyDiagonal_ = (pieceBits[BISHOP] | pieceBits[QUEEN]) & enemy;
  enemyStraight_ = (pieceBits[ROOK] | pieceBits[QUEEN]) & enemy;
  // When this fails, evasions_ stays full and pinned_ empty, so inCheck and allowedFrom mean
  // nothing until exact has been asked.
  exact_ = pieceAt[enemyKing_] == KING && colorAt[enemyKing_] == (side ^ 1) &&
           distance[enemyKing_][kingSquare] != 1;
  if (!exact_) return;
  SquareSet checkLine = 0;
  int checks = 0;
  const SquareSet leapers = (jumpTargets[ownPawnType_][kingSquare] & enemyPawns_) |
                            (jumpTargets[KNIGHT][kingSquare] & enemyKnights_);
  if (leapers) {
    checks += (leapers & (leapers - 1)) ? 2 : 1;  // one check or more: all that counts
    checkLine = leapers;
  }
  if ((diagonalLines[kingSquare] & enemyDiagonal_) | (straightLines[kingSquare] & enemyStraight_)) {
    watchLine<0>(own, enemyStraight_, checks, checkLine);
    watchLine<1>(own, enemyStraight_, checks, checkLine);
    watchLine<4>(own, enemyStraight_, checks, checkLine);
    watchLine<5>(own, enemyStraight_, checks, checkLine);
    watchLine<2>(own, enemyDiagonal_, checks, checkLine);
    watchLine<3>(own, enemyDiagonal_, checks, checkLine);
    watchLine<6>(own, enemyDiagonal_, checks, checkLine);
    watchLine<7>(own, enemyDiagonal_, checks, checkLine);
  }
  // Two checks leave no square for other pieces; only the king can move, which kingMayStep judges.
  evasions_ = checks == 0 ? ~SquareSet{0} : (checks == 1 ? checkLine : 0);
}

int isLegalMove(int from, int to, int flags) {
  if (from < 0 || from > 63 || to < 0 || to > 63) return 0;
  const int side = colorAt[from];
  if (side != WHITE && side != BLACK) return 0;
  if (flags & (CASTLE | EN_PASSANT)) return fullMoveLeavesKingSafe(side, from, to, flags) ? 1 : 0;
  const int kingSquare = pieceSquares[side][0];
  // A moving king is tested on its destination, not on the square it leaves.
  return examineMove(side, from, to, from == kingSquare ? to : kingSquare, true) ? 1 : 0;
}

int squareAttacked(int square, int side) {
  if (square < 0 || square > 63) return 0;
  return attackedBy(square, side) ? 1 : 0;
}
