// The root piece-square tables and the base tables they start from.

#include "eval/examine.h"

#include <cassert>

#include "eval/pawnsets.h"
#include "position/bitboards.h"
#include "position/board.h"
#include "position/geometry.h"

constinit thread_local int32_t pawnTable[2][64];
constinit thread_local int32_t knightTable[2][64];
constinit thread_local int32_t bishopTable[2][64];
constinit thread_local int32_t kingTable[2][64];
constinit thread_local int32_t kingZoneBonus[2][64];
constinit thread_local uint64_t kingZoneSquares[2];

namespace {

// The tables below are written as the board is drawn, rank 8 on top; this turns such a
// diagram into a table indexed by square (a1 = 0).
constexpr std::array<int32_t, 64> fromDiagram(const std::array<int32_t, 64>& drawn) {
  std::array<int32_t, 64> table{};
  for (int s = 0; s < 64; ++s) table[s] = drawn[(7 - (s >> 3)) * 8 + (s & 7)];
  return table;
}

}  // namespace

// White's view; a Black pawn on s reads entry 63 - s.
const std::array<int32_t, 64> PAWN_BASE = fromDiagram({
    0,  0,  0,  0,  0,  0,  0,  0,   //
    12, 16, 24, 32, 32, 24, 16, 12,  //
    12, 16, 24, 32, 32, 24, 16, 12,  //
    8,  12, 16, 24, 24, 16, 12, 8,   //
    6,  8,  12, 16, 16, 12, 8,  6,   //
    6,  8,  8,  10, 10, 8,  8,  6,   //
    4,  4,  4,  0,  0,  4,  4,  4,   //
    0,  0,  0,  0,  0,  0,  0,  0});

const std::array<int32_t, 64> KNIGHT_BASE = fromDiagram({
    0,  4,  8,  10, 10, 8,  4,  0,   //
    4,  8,  16, 20, 20, 16, 8,  4,   //
    8,  16, 24, 28, 28, 24, 16, 8,   //
    10, 20, 28, 32, 32, 28, 20, 10,  //
    10, 20, 28, 32, 32, 28, 20, 10,  //
    8,  16, 24, 28, 28, 24, 16, 8,   //
    4,  8,  16, 20, 20, 16, 8,  4,   //
    0,  4,  8,  10, 10, 8,  4,  0});

const std::array<int32_t, 64> BISHOP_BASE = fromDiagram({
    14, 14, 14, 14, 14, 14, 14, 14,  //
    14, 22, 18, 18, 18, 18, 22, 14,  //
    14, 18, 22, 22, 22, 22, 18, 14,  //
    14, 18, 22, 22, 22, 22, 18, 14,  //
    14, 18, 22, 22, 22, 22, 18, 14,  //
    14, 18, 22, 22, 22, 22, 18, 14,  //
    14, 22, 18, 18, 18, 18, 22, 14,  //
    14, 14, 14, 14, 14, 14, 14, 14});

const std::array<int32_t, 64> KING_MIDDLE = fromDiagram({
    0,   0,   -4,  -10, -10, -4,  0,   0,    //
    -4,  -4,  -8,  -12, -12, -8,  -4,  -4,   //
    -12, -16, -20, -20, -20, -20, -16, -12,  //
    -16, -20, -24, -24, -24, -24, -20, -16,  //
    -16, -20, -24, -24, -24, -24, -20, -16,  //
    -12, -16, -20, -20, -20, -20, -16, -12,  //
    -4,  -4,  -8,  -12, -12, -8,  -4,  -4,   //
    0,   0,   -4,  -10, -10, -4,  0,   0});

const std::array<int32_t, 64> KING_END = fromDiagram({
    0,  6,  12, 18, 18, 12, 6,  0,   //
    6,  12, 18, 24, 24, 18, 12, 6,   //
    12, 18, 24, 30, 30, 24, 18, 12,  //
    18, 24, 30, 36, 36, 30, 24, 18,  //
    18, 24, 30, 36, 36, 30, 24, 18,  //
    12, 18, 24, 30, 30, 24, 18, 12,  //
    6,  12, 18, 24, 24, 18, 12, 6,   //
    0,  6,  12, 18, 18, 12, 6,  0});


namespace {

// True when no enemy pawn attacks the square or any square in front of it on its file,
// seen from side: such a square is an outpost no pawn can drive a piece from.
bool safeFromPawns(int side, int square) {
  const int32_t* enemy = attackMap[side ^ 1];
  const int step = side == WHITE ? 8 : -8;
  for (int q = square; q >= 0 && q < 64; q += step)
    if (enemy[q] > ATTACKED_BY_PAWN) return false;
  return true;
}

// A pawn is free when nothing stands on the squares in front of it and no enemy pawn
// controls any of them.
bool pawnIsFree(int side, int pawn) {
  const int32_t* enemy = attackMap[side ^ 1];
  const int step = side == WHITE ? 8 : -8;
  for (int q = pawn + step; q >= 0 && q < 64; q += step)
    if (enemy[q] > ATTACKED_BY_PAWN || pieceAt[q] == PAWN) return false;
  return true;
}

// The square a free pawn heads for: two steps ahead, or the promotion square from the
// seventh rank. A pawn already on its last rank (possible only in an edited position)
// heads for its own square rather than off the board.
int pawnGoal(int side, int pawn) {
  const int relativeRank = side == WHITE ? pawn >> 3 : 7 - (pawn >> 3);
  const int step = side == WHITE ? 8 : -8;
  if (relativeRank < 6) return pawn + 2 * step;
  if (relativeRank == 6) return pawn + step;
  return pawn;
}

bool hasPawnOnAdjacentFile(int side, int file) {
  return (file > 0 && pawnsOnFile[side][file - 1] != 0) ||
         (file < 7 && pawnsOnFile[side][file + 1] != 0);
}

// Where the king should go in the ending: to every pawn, and five times as urgently to
// the square a free pawn runs for, so that passed pawns are stopped or escorted first.
struct PawnGoals {
  int32_t square[128];  // an edited board may hold more than sixteen pawns a side
  int32_t weight[128];
  int32_t count;
};

PawnGoals collectPawnGoals() {
  PawnGoals goals{};
  for (int side = WHITE; side <= BLACK; ++side) {
    for (int slot = 1; slot <= pieceCount[side]; ++slot) {
      const int pawn = pieceSquares[side][slot];
      if (pieceAt[pawn] != PAWN) continue;
      const bool free = pawnIsFree(side, pawn);
      goals.square[goals.count] = free ? pawnGoal(side, pawn) : pawn;
      goals.weight[goals.count] = free ? 5 : 1;
      ++goals.count;
    }
  }
  return goals;
}

}  // namespace

void surveyPosition() {
  // Position entry refuses boards without one king a side; every table below needs both.
  assert(hasOneKingEach());
  buildAttackMap(WHITE, attackMap[WHITE]);
  buildAttackMap(BLACK, attackMap[BLACK]);
  updateStage();

  const int whiteKing = pieceSquares[WHITE][0];
  const int blackKing = pieceSquares[BLACK][0];
  const int whiteKingFile = whiteKing & 7;
  const int blackKingFile = blackKing & 7;
  // Kings castled on opposite wings invite a pawn storm against the enemy king.
  const bool kingsOnOppositeWings =
      stage < 5 && ((whiteKingFile < 3 && blackKingFile > 4) ||
                    (whiteKingFile > 4 && blackKingFile < 3));
  const bool whiteKingMoved = movedCount[kingHome[WHITE]] != 0;
  const bool blackKingMoved = movedCount[kingHome[BLACK]] != 0;
  const PawnGoals pawnGoals = collectPawnGoals();

  for (int s = 0; s < 64; ++s) {
    knightTable[WHITE][s] = knightTable[BLACK][s] = KNIGHT_BASE[s];
    bishopTable[WHITE][s] = bishopTable[BLACK][s] = BISHOP_BASE[s];
    kingTable[WHITE][s] = kingTable[BLACK][s] =
        (KING_END[s] * stage + KING_MIDDLE[s] * (10 - stage)) / 10;
  }

  for (int s = 0; s < 64; ++s) {
    const int file = s & 7;
    const int rank = s >> 3;

    // 1. Squares no enemy pawn can ever attack.
    const bool safeWhite = safeFromPawns(WHITE, s);
    const bool safeBlack = safeFromPawns(BLACK, s);

    // 2. Pawns advance more readily with a neighbour to support them.
    const int32_t whiteWeight =
        hasPawnOnAdjacentFile(WHITE, file) ? pawnAdvanceWeight : lonePawnAdvanceWeight;
    const int32_t blackWeight =
        hasPawnOnAdjacentFile(BLACK, file) ? pawnAdvanceWeight : lonePawnAdvanceWeight;
    pawnTable[WHITE][s] = PAWN_BASE[s] * whiteWeight / 10 + pawnStageBonus;
    pawnTable[BLACK][s] = PAWN_BASE[63 - s] * blackWeight / 10 + pawnStageBonus;

    // 3. Pawn shield: round a king that has left e1 keep the pawns near it; a king still
    //    at home keeps the wing pawns at home for the castled king to come.
    if (whiteKingMoved) {
      if (file != 3 && file != 4 && distance[s][whiteKing] < 3)
        pawnTable[WHITE][s] += pawnShieldBonus;
    } else if (rank < 3 && (file < 2 || file > 5)) {
      pawnTable[WHITE][s] += pawnShieldBonus / 2;
    }
    if (blackKingMoved) {
      if (file != 3 && file != 4 && distance[s][blackKing] < 3)
        pawnTable[BLACK][s] += pawnShieldBonus;
    } else if (rank > 4 && (file < 2 || file > 5)) {
      pawnTable[BLACK][s] += pawnShieldBonus / 2;
    }

    // 4. Pawn storm on the wing of the enemy king.
    if (kingsOnOppositeWings) {
      if ((whiteKingFile < 4 && file > 4) || (whiteKingFile > 3 && file < 3))
        pawnTable[WHITE][s] += rank * 4;
      if ((blackKingFile < 4 && file > 4) || (blackKingFile > 3 && file < 3))
        pawnTable[BLACK][s] += (7 - rank) * 4;
    }

    // 5. Knights belong near the kings.
    const int32_t nearKings = 10 - distance[s][blackKing] - distance[s][whiteKing];
    knightTable[WHITE][s] += nearKings;
    knightTable[BLACK][s] += nearKings;

    // 6. Bishops gain as the board empties.
    bishopTable[WHITE][s] += bishopStageBonus;
    bishopTable[BLACK][s] += bishopStageBonus;

    // 7. Knights near enemy pieces.
    for (int slot = 0; slot <= pieceCount[BLACK]; ++slot)
      if (distance[s][pieceSquares[BLACK][slot]] < 3) knightTable[WHITE][s] += knightNearPieceBonus;
    for (int slot = 0; slot <= pieceCount[WHITE]; ++slot)
      if (distance[s][pieceSquares[WHITE][slot]] < 3) knightTable[BLACK][s] += knightNearPieceBonus;

    // 8. Outposts.
    if (safeWhite) {
      knightTable[WHITE][s] += knightOutpostBonus;
      bishopTable[WHITE][s] += bishopOutpostBonus;
    }
    if (safeBlack) {
      knightTable[BLACK][s] += knightOutpostBonus;
      bishopTable[BLACK][s] += bishopOutpostBonus;
    }

    // 9. Squares next to the enemy king, for bishops and rooks that reach them.
    kingZoneBonus[WHITE][s] = distance[s][blackKing] == 1 ? kingZoneWeight : 0;
    kingZoneBonus[BLACK][s] = distance[s][whiteKing] == 1 ? kingZoneWeight : 0;

    // 10. In the ending the king goes where the pawns are, passed pawns first.
    int32_t pawnDistance = 0;
    for (int i = 0; i < pawnGoals.count; ++i)
      pawnDistance += pawnGoals.weight[i] * taxiDistance[s][pawnGoals.square[i]];
    if (pawnDistance != 0) {
      kingTable[WHITE][s] -= pawnDistance * lateStage / 4;
      kingTable[BLACK][s] -= pawnDistance * lateStage / 4;
    }
  }

  for (int side = WHITE; side <= BLACK; ++side) {
    kingZoneSquares[side] = 0;
    for (int s = 0; s < 64; ++s)
      if (kingZoneBonus[side][s] != 0) kingZoneSquares[side] |= squareBit(s);
  }
}
