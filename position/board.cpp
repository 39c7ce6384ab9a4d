/*
 * Holds each thread's position and rebuilds what can be derived from its board. pieceAt and
 * colorAt are the source: the set-up functions write them, recomputeStatistics then makes the
 * piece lists, sums, bit sets and hash words, and positionIsConsistent checks those against a
 * count of its own. The functions for the game record leave the pieces alone. A board belongs
 * before armiesFit first, since the rebuild reports no failure.
 */
#include "position/board.h"

#include <cstring>

#include "position/hashing.h"

constinit thread_local PositionState positionState{};

void clearRepetitionCounts() { std::memset(repetitionCount, 0, sizeof repetitionCount); }

// Clears epSquare too, so a caller that has an en passant square must set it after this call.
// movedCount, castled and squareScore are left as they are.
void recomputeStatistics() {
  epSquare = -1;
  for (int c = 0; c < 2; c++) {
    for (int file = 0; file < 8; file++) pawnsOnFile[c][file] = 0;
    pawnMaterial[c] = 0;
    material[c] = 0;
    pieceCount[c] = 0;
  }
  hashKey = 0;
  hashCheck = 0;
  colorBits[WHITE] = colorBits[BLACK] = 0;
  for (uint64_t& bits : pieceBits) bits = 0;
  for (int s = 0; s < 64; s++) {
    int c = colorAt[s];
    if (c == NEUTRAL) continue;
    int p = pieceAt[s];
    colorBits[c] |= uint64_t{1} << s;
    pieceBits[p & 7] |= uint64_t{1} << s;
    // Each side of the starting position comes to 5610: 800 for pawns, 700 knights, 710 bishops,
    // 1100 rooks, 1100 queen and 1200 king.
    material[c] += pieceValue[p];
    if (p == PAWN) {
      pawnMaterial[c] += 100;
      pawnsOnFile[c][s & 7]++;
    }
    // Without a king slot 0 keeps whatever it held; with two kings the last one wins. A
    // board that armiesFit refuses never gets here; should one, the list stays in bounds.
    int slot = p == KING ? 0 : pieceCount[c] < 63 ? ++pieceCount[c] : 63;
    // On the starting board a1 to d1 get slots 1 to 4, the king on e1 slot 0 and f1 slot 5.
    pieceSlot[s] = slot;
    pieceSquares[c][slot] = s;
    hashKey ^= hashCodes[c][p][s].key;
    hashCheck ^= hashCodes[c][p][s].check;
  }
}

void setupStartPosition() {
  for (int s = 0; s < 64; s++) {
    pieceAt[s] = initialPieces[s];
    colorAt[s] = initialColors[s];
    movedCount[s] = 0;
  }
  castled[WHITE] = castled[BLACK] = 0;
  gameLength = 0;
  recomputeStatistics();
}

void placePiece(Square s, int32_t piece, int32_t color) {
  pieceAt[s] = piece;
  colorAt[s] = color;
}

void setBoard(const int32_t pieces[64], const int32_t colors[64], const int32_t moved[64]) {
  for (Square s = 0; s < 64; ++s) {
    pieceAt[s] = pieces[s];
    colorAt[s] = colors[s];
    if (moved != nullptr) movedCount[s] = moved[s];
  }
}

void setMovedCount(Square s, int32_t count) { movedCount[s] = count; }

void setCastled(int32_t white, int32_t black) {
  castled[WHITE] = white;
  castled[BLACK] = black;
}

void setEnPassantSquare(int32_t square) { epSquare = square; }

void assignSides(int32_t computer) {
  computerSide = computer;
  opponentSide = computer ^ 1;
}

// Names the record's fields directly because std::swap needs two plain int32_t references, which
// the PositionPart objects are not.
void swapSides() { std::swap(positionState.computerSide, positionState.opponentSide); }

// A start below 1 brings in half-moves made before the record: -9 with an empty record gives a
// fifty-move count of 9.
void startGameRecord(int32_t lastIrreversibleAt) {
  gameLength = 0;
  lastIrreversible = lastIrreversibleAt;
}

// Both arrays count from 1, so moves[0] is never read.
void replaceGameRecord(const GameEntry* moves, int32_t length, int32_t lastIrreversibleAt) {
  gameLength = length;
  for (int i = 1; i <= length; ++i) gameRecord[i] = moves[i];
  lastIrreversible = lastIrreversibleAt;
}

// Needs gameLength of at least 1. If the board is rebuilt as well, recomputeStatistics must run
// first, or it would wipe the restored epSquare.
void dropLastGameEntry() {
  const GameEntry& entry = gameRecord[gameLength];
  epSquare = entry.prevEpSquare;
  hashKey = entry.prevHashKey;
  hashCheck = entry.prevHashCheck;
  lastIrreversible = entry.prevIrreversible;
  --gameLength;
}

// Writes to the entry at gameLength, so the move must already be in the record. Score and depth
// must fit 16 bits.
void noteSearchFigures(int32_t score, uint32_t nodes, int32_t seconds, int32_t depth) {
  GameEntry& record = gameRecord[gameLength];
  record.score = static_cast<int16_t>(score);
  record.nodes = static_cast<int32_t>(nodes);
  record.time = seconds;
  record.depth = static_cast<int16_t>(depth);
}

void clearMoveTree() {
  for (TreeEntry& entry : moveTree) entry.from = entry.to = 0;
}

// A ply's list ends where the next ply's begins, so equal starts leave ply 1 empty.
void clearRootMoves() { plyStart[1] = plyStart[2] = 0; }

bool positionIsConsistent() {
  int occupied[2] = {0, 0};
  int32_t wantMaterial[2] = {0, 0};
  int32_t wantPawnMaterial[2] = {0, 0};
  int32_t wantPawnsOnFile[2][8] = {};
  bool hasKing[2] = {false, false};
  uint32_t wantKey = 0;
  uint32_t wantCheck = 0;
  for (int s = 0; s < 64; s++) {
    int c = colorAt[s];
    int p = pieceAt[s];
    const uint64_t bit = uint64_t{1} << s;
    // On an empty square every type's bit must be clear; on an occupied one, only its own type's
    // bit is set.
    for (int type = 0; type < 8; type++)
      if (((pieceBits[type] & bit) != 0) != (c != NEUTRAL && type == p)) return false;
    if (c == NEUTRAL) {
      if (p != NO_PIECE || ((colorBits[WHITE] | colorBits[BLACK]) & bit) != 0) return false;
      continue;
    }
    if (c != WHITE && c != BLACK) return false;
    if ((colorBits[c] & bit) == 0 || (colorBits[c ^ 1] & bit) != 0) return false;
    if (p < PAWN || p > KING) return false;
    occupied[c]++;
    wantMaterial[c] += pieceValue[p];
    if (p == PAWN) {
      wantPawnMaterial[c] += 100;
      wantPawnsOnFile[c][s & 7]++;
    }
    if (p == KING) hasKing[c] = true;
    wantKey ^= hashCodes[c][p][s].key;
    wantCheck ^= hashCodes[c][p][s].check;
  }
  if (wantKey != hashKey || wantCheck != hashCheck) return false;
  for (int c = 0; c < 2; c++) {
    if (material[c] != wantMaterial[c] || pawnMaterial[c] != wantPawnMaterial[c]) return false;
    for (int file = 0; file < 8; file++)
      if (pawnsOnFile[c][file] != wantPawnsOnFile[c][file]) return false;
    // The list must hold every piece of the side exactly once (order is free, except
    // that a side with a king keeps it in slot 0; a search line may have taken it).
    if (pieceCount[c] + 1 != occupied[c]) return false;
    // Each slot's square must point back to that slot, so no square can be listed twice; with the
    // count already matched, no piece is missing either.
    for (int slot = 0; slot <= pieceCount[c]; slot++) {
      int s = pieceSquares[c][slot];
      if (s < 0 || s > 63 || colorAt[s] != c || pieceSlot[s] != slot) return false;
    }
    if (hasKing[c] && pieceAt[pieceSquares[c][0]] != KING) return false;
  }
  return epSquare >= -1 && epSquare < 64;
}

// Reads only the arrays given, so a board can be refused before the position is touched. A side
// without a king passes.
bool armiesFit(const int32_t pieces[64], const int32_t colors[64]) {
  int army[2] = {0, 0}, kings[2] = {0, 0};
  for (int s = 0; s < 64; s++) {
    const int c = colors[s];
    if (c != WHITE && c != BLACK) continue;
    ++army[c];
    if (pieces[s] == KING) ++kings[c];
  }
  for (int c = 0; c < 2; c++)
    if (army[c] > MAX_ARMY || kings[c] > 1) return false;
  return true;
}

// Counts on the board itself, because slot 0 of a side without a king may still hold an old
// square.
bool hasOneKingEach() {
  int kings[3] = {0, 0, 0};
  for (int s = 0; s < 64; s++)
    if (pieceAt[s] == KING && colorAt[s] >= WHITE && colorAt[s] <= BLACK) kings[colorAt[s]]++;
  return kings[WHITE] == 1 && kings[BLACK] == 1;
}
