#include "game/takeback.h"

#include <cstdlib>
#include <utility>

#include "eval/evaluate.h"
#include "position/board.h"
#include "search/clock.h"
#include "search/search.h"
#include "search/selection.h"
#include "base/settings.h"

namespace {

int kingDistance(Square a, Square b) {
  const int ranks = std::abs(rankOf(a) - rankOf(b));
  const int files = std::abs(fileOf(a) - fileOf(b));
  return ranks > files ? ranks : files;
}

}  // namespace

BoardView boardInPlay() { return {pieceAt, colorAt, movedCount, castled}; }

int unwind(BoardView board, const GameEntry& entry) {
  int32_t* pieces = board.pieceAt;
  int32_t* colors = board.colorAt;
  int32_t* moved = board.movedCount;
  const int from = moveFrom(entry.move), to = moveTo(entry.move);
  const int mover = colors[to];
  if (from == to || (mover != WHITE && mover != BLACK)) return NEUTRAL;
  // A king that went two squares castled; the rook goes back with it.
  const bool castles = pieces[to] == KING && kingDistance(from, to) > 1;
  if (castles != ((entry.flags & CASTLE) != 0)) return NEUTRAL;

  if (castles) {
    const bool kingSide = to > from;
    const int rookFrom = kingSide ? from + 3 : from - 4, rookTo = kingSide ? to - 1 : to + 1;
    if (entry.capturedColor != mover || from != kingHome[mover] || kingDistance(from, to) != 2 ||
        rankOf(from) != rankOf(to))
      return NEUTRAL;
    if (pieces[rookTo] != ROOK || colors[rookTo] != mover || pieces[from] != NO_PIECE ||
        pieces[rookFrom] != NO_PIECE || moved[from] < 1 || moved[rookFrom] < 1)
      return NEUTRAL;
    pieces[from] = KING;
    colors[from] = mover;
    pieces[rookFrom] = ROOK;
    colors[rookFrom] = mover;
    pieces[to] = pieces[rookTo] = NO_PIECE;
    colors[to] = colors[rookTo] = NEUTRAL;
    --moved[from];
    --moved[rookFrom];
    board.castled[mover] = 0;
    return mover;
  }

  if (pieces[from] != NO_PIECE || moved[from] < 1) return NEUTRAL;
  const bool promotes = (entry.flags & PROMOTE) != 0;
  if (promotes && (pieces[to] != (entry.flags & PROMOTE_PIECE) || rankOf(to) != (mover == WHITE ? 7 : 0)))
    return NEUTRAL;
  const bool captures = entry.capturedColor != NEUTRAL;
  if (captures != ((entry.flags & CAPTURE) && !(entry.flags & EN_PASSANT))) return NEUTRAL;
  if (captures && (entry.capturedColor != (mover ^ 1) || moved[to] < 1)) return NEUTRAL;
  const int piece = promotes ? PAWN : pieces[to];
  // A pawn takes en passant onto the sixth rank (for White) or the third (for Black), past
  // the pawn it takes: only then is that square on the board.
  const Square taken = mover == WHITE ? to - 8 : to + 8;
  if (entry.flags & EN_PASSANT) {
    if (piece != PAWN || entry.prevEpSquare != to || rankOf(to) != (mover == WHITE ? 5 : 2)) return NEUTRAL;
    if (taken == from || pieces[taken] != NO_PIECE) return NEUTRAL;
  }
  pieces[from] = piece;
  colors[from] = mover;
  pieces[to] = entry.capturedPiece;
  colors[to] = entry.capturedColor;
  if (captures) --moved[to];
  --moved[from];
  if (entry.flags & EN_PASSANT) {
    pieces[taken] = PAWN;
    colors[taken] = mover ^ 1;
  }
  return mover;
}

void takeBackMove() {
  const GameEntry& entry = gameRecord[gameLength];
  const int mover = unwind(boardInPlay(), entry);
  if (mover == NEUTRAL) return;  // a record that does not fit the board is left as it is
  recomputeStatistics();
  giveBackMove(mover);
  // The fifty-move count and the repetition scan start from the last irreversible move;
  // after taking one back that point lies earlier again.
  dropLastGameEntry();

  swapSides();
  settings.gameOver = 0;
  forgetIterations();
  resetBookMisses();
}
