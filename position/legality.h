#pragma once
// Legality: the attack test, the king test of one move, and the king guard that answers the
// king test of every move of a position at once for the legal-move generator.

#include "position/bitboards.h"
#include "position/board.h"
#include "position/geometry.h"
#include "position/types.h"

// 1 when the move of the piece on from leaves its own king unattacked. Leaves the
// position and the search's lastDestination and positionalDelta as they were.
int isLegalMove(int from, int to, int flags);
int squareAttacked(int square, int side);  // 1 when a piece of side attacks square

// True when a piece of side attacks square. The five tests in their fixed order:
// pawns, king, diagonals, lines, knights.
bool attackedBy(int square, int side);

// Castling and en passant go through the real move maker. The tracking values it
// sets for the search are put back, so that testing a move leaves no trace.
bool fullMoveLeavesKingSafe(int side, int from, int to, int flags);

// Testing a capture by making it and taking it back leaves the victim's list changed:
// the move maker fills the victim's slot with the last piece of the list and puts the
// victim back at the end. The shortcut tests do not touch the lists, so they leave the
// same order by hand; generation at the next ply walks the lists in that order.
inline void moveVictimToListEnd(int victimSide, int square) {
  const int hole = pieceSlot[square];
  const int last = pieceCount[victimSide];
  if (hole >= last) return;
  const int moved = pieceSquares[victimSide][last];
  pieceSquares[victimSide][hole] = moved;
  pieceSlot[moved] = hole;
  pieceSquares[victimSide][last] = square;
  pieceSlot[square] = last;
}

// The king test of one move that is neither castling nor en passant (needsTest false:
// the move cannot expose the king), leaving the piece lists as making and taking back the
// move would. Taking a king (only where the side not to move stands in check) goes through
// the real move maker: the test then reads the enemy king's slot as the maker left it.
bool examineMove(int side, int from, int to, int kingSquare, bool needsTest);

// A piece off every line through its own king cannot uncover an attack on it.
inline bool onLineWith(int a, int b) {
  const int dr = (a >> 3) - (b >> 3);
  const int df = (a & 7) - (b & 7);
  return dr == 0 || df == 0 || dr == df || dr == -df;
}

// What the king test of each move comes to in a position, worked out once from the bit
// sets: the pieces pinned to the king with the line each may still move on, the squares
// that answer a check, and the enemy pieces that attack a square the king steps to. It
// stands for "make the plain move, test the king, take it back" only while the enemy king
// is where the enemy list's first slot says and does not touch the king being tested;
// otherwise (positions no game reaches) the generator tests move by move.
class KingGuard {
 public:
  KingGuard() : kingSquare_(0), enemyKing_(0), ownPawnType_(0), exact_(false), occupied_(0) {}
  KingGuard(int side, int kingSquare);

  bool exact() const { return exact_; }
  void giveUp() { exact_ = false; }  // the enemy list changed under the tests
  bool inCheck() const { return evasions_ != ~SquareSet{0}; }

  // The squares the piece on from (not the king) may move to without exposing the king.
  SquareSet allowedFrom(int from) const {
    return (pinned_ & squareBit(from)) ? evasions_ & pinLine_[from] : evasions_;
  }

  // Whether the piece on the king's square may step from there to the square: no enemy
  // piece attacks it once the king has left its square.
  bool kingMayStep(int to) const {
    if (jumpTargets[ownPawnType_][to] & enemyPawns_) return false;
    if (distance[enemyKing_][to] == 1) return false;
    if (jumpTargets[KNIGHT][to] & enemyKnights_) return false;
    const SquareSet around = occupied_ ^ squareBit(kingSquare_);
    if ((diagonalLines[to] & enemyDiagonal_) && (bishopAttacks(to, around) & enemyDiagonal_)) return false;
    return !((straightLines[to] & enemyStraight_) && (rookAttacks(to, around) & enemyStraight_));
  }

 private:
  // The line from the king in one direction: the first piece on it either gives check or,
  // when it is the king's own with an enemy slider behind it, is pinned.
  template <int Direction>
  void watchLine(SquareSet own, SquareSet sliders, int& checks, SquareSet& checkLine);

  int kingSquare_;
  int enemyKing_;
  int ownPawnType_;
  bool exact_;
  SquareSet occupied_;
  SquareSet enemyPawns_ = 0, enemyKnights_ = 0, enemyDiagonal_ = 0, enemyStraight_ = 0;
  SquareSet pinned_ = 0;
  SquareSet evasions_ = ~SquareSet{0};
  SquareSet pinLine_[64];  // read only for the pinned pieces
};
