#include "position/makemove.h"

#include <cassert>

#include "position/bitboards.h"
#include "position/board.h"
#include "position/geometry.h"
#include "position/hashing.h"

namespace {

inline void toggleHash(int side, int piece, int square) {
  hashKey ^= hashCodes[side][piece][square].key;
  hashCheck ^= hashCodes[side][piece][square].check;
}

inline uint64_t bitOf(int square) { return uint64_t{1} << square; }

// The bit sets follow a piece of side and type between two squares (either way).
inline void toggleBits(int side, int piece, int a, int b) {
  const uint64_t both = bitOf(a) | bitOf(b);
  colorBits[side] ^= both;
  pieceBits[piece & 7] ^= both;
}

// The record entry of the move being made or taken back. A caller that plays past the
// end of the record (all game moves plus a full search line) shares the last entry
// instead of writing beyond the table.
inline GameEntry& recordEntry(int index) {
  return gameRecord[index < GAME_RECORD_SIZE ? index : GAME_RECORD_SIZE - 1];
}

// Puts the king from a to b and the rook from c to d, both of side.
void placeCastlingPieces(int side, int a, int b, int c, int d) {
  colorAt[b] = colorAt[d] = side;
  pieceAt[b] = KING;
  pieceAt[d] = ROOK;
  pieceAt[a] = pieceAt[c] = NO_PIECE;
  colorAt[a] = colorAt[c] = NEUTRAL;
  pieceSlot[b] = 0;
  pieceSlot[d] = pieceSlot[c];
  pieceSquares[side][0] = b;
  pieceSquares[side][pieceSlot[d]] = d;
  toggleHash(side, KING, a);
  toggleHash(side, KING, b);
  toggleHash(side, ROOK, c);
  toggleHash(side, ROOK, d);
  toggleBits(side, KING, a, b);
  toggleBits(side, ROOK, c, d);
}

}  // namespace

int castling(int side, int kingFrom, int kingTo, int mode) {
  if (mode == CASTLE_TEST) {
    // The home-square test comes first, so that a king elsewhere never indexes
    // squares beyond the board.
    if (kingFrom != kingHome[side] || (kingTo != kingFrom + 2 && kingTo != kingFrom - 2)) return 0;
  }
  const bool kingSide = kingTo > kingFrom;
  const int rookFrom = kingSide ? kingFrom + 3 : kingFrom - 4;
  const int rookTo = kingSide ? kingTo - 1 : kingTo + 1;

  if (mode == CASTLE_TEST) {
    if (pieceAt[kingFrom] != KING || pieceAt[rookFrom] != ROOK) return 0;
    if (colorAt[kingFrom] != side || colorAt[rookFrom] != side) return 0;
    if (movedCount[kingFrom] != 0 || movedCount[rookFrom] != 0) return 0;
    // King side: g and f empty; queen side: c, d and b empty.
    if (colorAt[kingTo] != NEUTRAL || colorAt[rookTo] != NEUTRAL || colorAt[kingTo - 1] != NEUTRAL) return 0;
    const int other = side ^ 1;
    // Not out of check, not into check, not across an attacked square.
    if (attackedFrom(kingFrom, other) || attackedFrom(kingTo, other) || attackedFrom(rookTo, other)) return 0;
    return 1;
  }
  if (mode == CASTLE_MAKE) {
    castled[side] = 1;
    movedCount[kingFrom]++;
    movedCount[rookFrom]++;
    placeCastlingPieces(side, kingFrom, kingTo, rookFrom, rookTo);
  } else {
    movedCount[kingFrom]--;
    movedCount[rookFrom]--;
    castled[side] = 0;
    placeCastlingPieces(side, kingTo, kingFrom, rookTo, rookFrom);
  }
  return 1;
}

void enPassantCapture(int capturedSide, int from, int to, int mode) {
  const int pawnSquare = to > from ? to - 8 : to + 8;
  if (mode == LIST_REMOVE) {
    pieceAt[pawnSquare] = NO_PIECE;
    colorAt[pawnSquare] = NEUTRAL;
  } else {
    pieceAt[pawnSquare] = PAWN;
    colorAt[pawnSquare] = capturedSide;
  }
  recomputeStatistics();
}

void editPieceList(int side, int square, int mode, int pieceType) {
  if (mode == LIST_REMOVE) {
    const int hole = pieceSlot[square];
    const int last = pieceCount[side];
    if (hole < last) {
      const int moved = pieceSquares[side][last];
      pieceSquares[side][hole] = moved;
      pieceSlot[moved] = hole;
    }
    pieceCount[side]--;
    return;
  }
  const int slot = ++pieceCount[side];
  if (pieceType == KING) {
    // A king taken in a search line comes back to slot 0; the others move up one.
    for (int i = slot; i >= 1; i--) {
      const int s = pieceSquares[side][i - 1];
      pieceSquares[side][i] = s;
      pieceSlot[s] = i;
    }
    pieceSquares[side][0] = square;
    pieceSlot[square] = 0;
  } else {
    pieceSquares[side][slot] = square;
    pieceSlot[square] = slot;
  }
}

UndoInfo makeMove(int side, const TreeEntry& entry) {
  const int f = entry.from;
  const int t = entry.to;
  const int flags = entry.flags;
  const int other = side ^ 1;

  gameLength++;
  GameEntry& e = recordEntry(gameLength);
  e.prevHashKey = hashKey;
  e.prevHashCheck = hashCheck;
  e.prevEpSquare = static_cast<int16_t>(epSquare);
  e.prevIrreversible = static_cast<int16_t>(lastIrreversible);

  epSquare = -1;
  e.move = static_cast<int16_t>(f << 8 | t);
  lastDestination = t;
  positionalDelta = 0;
  e.flags = static_cast<uint16_t>(flags);

  if (flags & CASTLE) {
    e.capturedPiece = NO_PIECE;
    e.capturedColor = static_cast<int16_t>(side);
    castling(side, f, t, CASTLE_MAKE);
    lastIrreversible = gameLength;
    assert(positionIsConsistent());
    return UndoInfo{NO_PIECE, NEUTRAL, 0, 0};
  }

  // Captures and pawn moves are about half of all moves, in no order a branch could learn:
  // the counters are kept without one.
  const int mover = pieceAt[f];
  const bool pawnMoves = mover == PAWN;
  const bool irreversible = (flags & CAPTURE) || pawnMoves;
  repetitionCount[side][hashKey & 0xff] += !irreversible;
  lastIrreversible = irreversible ? gameLength : lastIrreversible;

  const UndoInfo undo{static_cast<int16_t>(pieceAt[t]), static_cast<int16_t>(colorAt[t]),
                      squareScore[f], squareScore[t]};
  e.capturedPiece = static_cast<int16_t>(undo.capturedPiece);
  e.capturedColor = static_cast<int16_t>(undo.capturedColor);

  if (undo.capturedColor != NEUTRAL) {
    const int victim = undo.capturedPiece;
    const int victimSide = undo.capturedColor;
    const int pawnTaken = victim == PAWN;
    // The last piece of the list fills the victim's slot (itself when the victim was last).
    const int hole = pieceSlot[t];
    const int last = pieceCount[victimSide];
    const int moved = pieceSquares[victimSide][last];
    pieceSquares[victimSide][hole] = moved;
    pieceSlot[moved] = hole;
    pieceCount[victimSide] = last - 1;
    pawnsOnFile[victimSide][t & 7] -= pawnTaken;
    if (pawnMoves) {
      // A pawn capture changes files: a doubled pawn is weak, an undoubled or
      // newly connected one is not.
      const int fromFile = f & 7;
      const int toFile = t & 7;
      const int nf = --pawnsOnFile[side][fromFile];
      const int nt = ++pawnsOnFile[side][toFile];
      if (nt > nf + 1)
        positionalDelta -= 15;
      else if (nt < nf + 1)
        positionalDelta += 15;
      else if (toFile == 0 || toFile == 7 || pawnsOnFile[side][2 * toFile - fromFile] == 0)
        positionalDelta -= 15;
    }
    material[other] -= pieceValue[victim];
    pawnMaterial[other] -= 100 * pawnTaken;
    toggleHash(other, victim, t);
    colorBits[other] ^= bitOf(t);
    pieceBits[victim & 7] ^= bitOf(t);
    positionalDelta += undo.toScore;
    movedCount[t]++;
  }

  colorAt[t] = colorAt[f];
  pieceAt[t] = mover;
  squareScore[t] = squareScore[f];
  pieceSlot[t] = pieceSlot[f];
  pieceSquares[side][pieceSlot[f]] = t;
  pieceAt[f] = NO_PIECE;
  colorAt[f] = NEUTRAL;
  toggleBits(side, mover, f, t);

  // A double step leaves the square it passed for an en-passant capture.
  const bool doubleStep = pawnMoves && (t - f == 16 || f - t == 16);
  epSquare = doubleStep ? (f + t) / 2 : -1;

  if (flags & PROMOTE) {
    const int promoted = flags & PROMOTE_PIECE;
    pieceAt[t] = promoted;
    pawnsOnFile[side][t & 7]--;
    material[side] += pieceValue[promoted] - 100;
    pawnMaterial[side] -= 100;
    toggleHash(side, PAWN, f);
    toggleHash(side, promoted, f);
    pieceBits[PAWN] ^= bitOf(t);
    pieceBits[promoted] ^= bitOf(t);
    positionalDelta -= undo.fromScore;
  }

  if (flags & EN_PASSANT) {
    enPassantCapture(other, f, t, LIST_REMOVE);
  } else {
    toggleHash(side, pieceAt[t], f);
    toggleHash(side, pieceAt[t], t);
  }
  movedCount[f]++;
  assert(positionIsConsistent());
  return undo;
}

void keepGameMove(const TreeEntry& entry) {
  if (pieceAt[entry.to] == PAWN || (entry.flags & (PROMOTE | CAPTURE | CASTLE))) {
    lastIrreversible = gameLength;
    clearRepetitionCounts();
  }
  GameEntry& record = recordEntry(gameLength);
  record.score = 0;
  record.depth = 0;
  record.nodes = 0;
  record.time = 0;
}

void unmakeMove(int side, const TreeEntry& entry, const UndoInfo& undo) {
  const int f = entry.from;
  const int t = entry.to;
  const int flags = entry.flags;
  const int other = side ^ 1;
  const GameEntry& e = recordEntry(gameLength);

  lastIrreversible = e.prevIrreversible;
  if (flags & CASTLE) {
    castling(side, f, t, CASTLE_UNDO);
  } else {
    colorAt[f] = colorAt[t];
    pieceAt[f] = pieceAt[t];
    squareScore[f] = static_cast<int16_t>(undo.fromScore);
    pieceSlot[f] = pieceSlot[t];
    pieceSquares[side][pieceSlot[t]] = f;
    colorAt[t] = undo.capturedColor;
    pieceAt[t] = undo.capturedPiece;
    squareScore[t] = static_cast<int16_t>(undo.toScore);
    toggleBits(side, pieceAt[f], f, t);

    if (flags & PROMOTE) {
      const int promoted = flags & PROMOTE_PIECE;
      pieceAt[f] = PAWN;
      pieceBits[promoted] ^= bitOf(f);
      pieceBits[PAWN] ^= bitOf(f);
      pawnsOnFile[side][t & 7]++;
      material[side] += 100 - pieceValue[promoted];
      pawnMaterial[side] += 100;
      toggleHash(side, promoted, t);
      toggleHash(side, PAWN, t);
    }

    if (undo.capturedColor != NEUTRAL) {
      const int victim = undo.capturedPiece;
      const int pawnTaken = victim == PAWN;
      editPieceList(undo.capturedColor, t, LIST_RESTORE, victim);
      pawnsOnFile[undo.capturedColor][t & 7] += pawnTaken;
      if (pieceAt[f] == PAWN) {
        pawnsOnFile[side][t & 7]--;
        pawnsOnFile[side][f & 7]++;
      }
      material[other] += pieceValue[victim];
      pawnMaterial[other] += 100 * pawnTaken;
      toggleHash(other, victim, t);
      colorBits[other] ^= bitOf(t);
      pieceBits[victim & 7] ^= bitOf(t);
      movedCount[t]--;
    }

    if (flags & EN_PASSANT) {
      enPassantCapture(other, f, t, LIST_RESTORE);
    } else {
      toggleHash(side, pieceAt[f], f);
      toggleHash(side, pieceAt[f], t);
    }
    movedCount[f]--;
    if (!(flags & CAPTURE) && pieceAt[f] != PAWN) repetitionCount[side][hashKey & 0xff]--;
  }
  gameLength--;
  epSquare = e.prevEpSquare;
  assert(positionIsConsistent());
}

void makeNullMove() {
  GameEntry& pass = gameRecord[++gameLength];
  pass.prevHashKey = hashKey;
  pass.prevHashCheck = hashCheck;
  pass.move = 0;
  pass.prevIrreversible = static_cast<int16_t>(lastIrreversible);
  pass.flags = 0;
  pass.capturedPiece = NO_PIECE;
  pass.capturedColor = NEUTRAL;
  pass.prevEpSquare = static_cast<int16_t>(epSquare);
  epSquare = -1;
  lastDestination = -1;
}

void unmakeNullMove() { epSquare = gameRecord[gameLength--].prevEpSquare; }
