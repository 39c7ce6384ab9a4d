// Attack maps, the game stage with its weights, and the root piece-square tables.

#include "eval/examine.h"

#include <cassert>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "eval/pawnsets.h"
#include "position/bitboards.h"
#include "position/board.h"
#include "position/geometry.h"

constinit thread_local int32_t attackMap[2][64];
constinit thread_local AttackSets attackSets[2]{};
constinit thread_local int32_t pieceMaterial[2];
constinit thread_local int32_t stage = -1;
constinit thread_local int32_t lateStage = -1;

constinit thread_local int32_t knightNearPieceBonus, knightOutpostBonus, bishopOutpostBonus, bishopStageBonus;
constinit thread_local int32_t pawnAdvanceWeight, lonePawnAdvanceWeight, pawnStageBonus, pawnShieldBonus;
constinit thread_local int32_t kingZoneWeight, doubledPawnPenalty, weakPawnOpenFilePenalty;
constinit thread_local int32_t blockedCentrePawnPenalty, blockedBackwardPawnPenalty;
constinit thread_local int32_t rookStageBonus, rookHalfOpenFileBonus, rookOpenFileBonus, batteryBonus, pinBonus;
constinit thread_local int32_t castledBonus, kingMovedPenalty, kingOpenFileOwnPenalty, kingOpenFileEnemyPenalty;
constinit thread_local int32_t kingSafetyWeight, attackedPenalty, hangingPenalty, multipleHangingPenalty;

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

// Sixteen plain stores: the string instruction a compiler makes of a cleared array starts
// slowly, and the map is cleared twice per full evaluation.
inline void clearMap(int32_t map[64]) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
#pragma GCC unroll 16
  for (int s = 0; s < 64; s += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(map + s), zero);
#else
  for (int s = 0; s < 64; ++s) map[s] = 0;
#endif
}

// Marks every target square: one attacker more, of the kind given.
inline void markTargets(int32_t map[64], SquareSet targets, int32_t kind) {
  for (; targets != 0; targets &= targets - 1) {
    const unsigned q = static_cast<unsigned>(firstSquare(targets));
    map[q] = (map[q] + 1) | kind;
  }
}

// The squares of one more attacker in the square sets.
inline void addAttacker(AttackSets& sets, SquareSet targets) {
  sets.twice |= sets.any & targets;
  sets.any |= targets;
}

// The attacks of one side, piece by piece (the pawns as two sets), with their square sets.
struct SideAttacks {
  AttackSets sets;
  int32_t count;
  SquareSet targets[MAX_ARMY + 2];
  int32_t kind[MAX_ARMY + 2];
};

inline void addPiece(SideAttacks& attacks, SquareSet targets, int32_t kind) {
  attacks.targets[attacks.count] = targets;
  attacks.kind[attacks.count] = kind;
  ++attacks.count;
  addAttacker(attacks.sets, targets);
}

// Each piece attacks the squares its walk of the move tables reaches: a slider each ray up
// to and including its first occupied square, whoever stands there (own pieces are
// defended, enemy pieces attacked); a knight or king its targets; a pawn its two capture
// squares. The pieces are taken kind by kind, and the pawns all at once.
SideAttacks collectAttacks(int side) {
  const SquareSet own = colorBits[side];
  const SquareSet occupied = occupiedSquares();
  constexpr SquareSet NOT_FILE_A = ~0x0101010101010101ull;
  constexpr SquareSet NOT_FILE_H = ~0x8080808080808080ull;
  const SquareSet pawns = pieceBits[PAWN] & own;
  SideAttacks attacks;
  attacks.sets = AttackSets{};
  attacks.count = 0;
  addPiece(attacks, side == WHITE ? (pawns & NOT_FILE_A) << 7 : (pawns & NOT_FILE_A) >> 9,
           attackBit[PAWN]);
  addPiece(attacks, side == WHITE ? (pawns & NOT_FILE_H) << 9 : (pawns & NOT_FILE_H) >> 7,
           attackBit[PAWN]);
  for (SquareSet set = pieceBits[KNIGHT] & own; set != 0; set &= set - 1) {
    const SquareSet targets = jumpTargets[KNIGHT][firstSquare(set)];
    addPiece(attacks, targets, attackBit[KNIGHT]);
    attacks.sets.knight |= targets;
  }
  for (SquareSet set = pieceBits[BISHOP] & own; set != 0; set &= set - 1) {
    const SquareSet targets = bishopAttacks(firstSquare(set), occupied);
    addPiece(attacks, targets, attackBit[BISHOP]);
    attacks.sets.bishopOrQueen |= targets;
  }
  for (SquareSet set = pieceBits[ROOK] & own; set != 0; set &= set - 1) {
    const SquareSet targets = rookAttacks(firstSquare(set), occupied);
    addPiece(attacks, targets, attackBit[ROOK]);
    attacks.sets.rookOrQueen |= targets;
  }
  for (SquareSet set = pieceBits[QUEEN] & own; set != 0; set &= set - 1) {
    const int q = firstSquare(set);
    const SquareSet targets = bishopAttacks(q, occupied) | rookAttacks(q, occupied);
    addPiece(attacks, targets, attackBit[QUEEN]);
    attacks.sets.bishopOrQueen |= targets;
    attacks.sets.rookOrQueen |= targets;
  }
  for (SquareSet set = pieceBits[KING] & own; set != 0; set &= set - 1)
    addPiece(attacks, jumpTargets[KING][firstSquare(set)], attackBit[KING]);
  return attacks;
}

// The attack words of the pieces in map, on the squares of `marked` only (0 elsewhere).
// The count and the kind bits are marked apart, so the order of the pieces does not matter.
void markAttacks(const SideAttacks& attacks, int32_t map[64], SquareSet marked) {
  clearMap(map);
  for (int i = 0; i < attacks.count; ++i) markTargets(map, attacks.targets[i] & marked, attacks.kind[i]);
}

// The squares where the scorers read side's attack words: the enemy's pieces other than
// pawns (attacked), side's own such pieces the enemy attacks (defended), round the enemy
// king, round side's king where the enemy attacks, and the enemy's backward pawns.
SquareSet scorerReads(int side) {
  const int enemy = side ^ 1;
  const SquareSet pieces = ~pieceBits[PAWN];
  const SquareSet enemyAttacks = attackSets[enemy].any;
  return (colorBits[enemy] & pieces) | (colorBits[side] & pieces & enemyAttacks) |
         jumpTargets[KING][pieceSquares[enemy][0]] |
         (jumpTargets[KING][pieceSquares[side][0]] & enemyAttacks) |
         pawnsets::backwardPawns(enemy);
}

}  // namespace

void buildAttackMap(int side, int32_t map[64]) {
  const SideAttacks attacks = collectAttacks(side);
  markAttacks(attacks, map, ~SquareSet{0});
  attackSets[side] = attacks.sets;
}

void buildScorerAttacks() {
  const SideAttacks white = collectAttacks(WHITE);
  const SideAttacks black = collectAttacks(BLACK);
  attackSets[WHITE] = white.sets;
  attackSets[BLACK] = black.sets;
  markAttacks(white, attackMap[WHITE], scorerReads(WHITE));
  markAttacks(black, attackMap[BLACK], scorerReads(BLACK));
}

void updateStage() {
  pieceMaterial[WHITE] = material[WHITE] - pawnMaterial[WHITE] - pieceValue[KING];
  pieceMaterial[BLACK] = material[BLACK] - pawnMaterial[BLACK] - pieceValue[KING];
  const int32_t total = pieceMaterial[WHITE] + pieceMaterial[BLACK];

  const int32_t newStage = total > 6600 ? 0 : total < 1400 ? 10 : (6600 - total) / 520;
  if (newStage == stage) return;  // lateStage keeps the value of the last stage change
  stage = newStage;
  lateStage = total > 3600 ? 0 : total < 1400 ? 10 : (3600 - total) / 220;

  knightNearPieceBonus = (stage + 2) / 3;
  knightOutpostBonus = (stage + 6) / 2;
  bishopOutpostBonus = (stage + 6) / 2;
  bishopStageBonus = 2 * stage;
  pawnAdvanceWeight = 12;
  lonePawnAdvanceWeight = 7;
  pawnStageBonus = stage;
  pawnShieldBonus = 10 - stage;
  kingZoneWeight = 10 - stage;
  doubledPawnPenalty = -14;
  weakPawnOpenFilePenalty = -12;
  blockedCentrePawnPenalty = -15;
  blockedBackwardPawnPenalty = -4;
  rookStageBonus = 6 * stage;
  rookHalfOpenFileBonus = 10;
  rookOpenFileBonus = 4;
  batteryBonus = 8;
  pinBonus = 16;
  castledBonus = 10 - stage;
  kingMovedPenalty = -40 / (stage + 1);
  kingOpenFileOwnPenalty = 2 * stage - 20;
  kingOpenFileEnemyPenalty = (2 * stage - 20) / 2;
  kingSafetyWeight = stage < 8 ? (10 - stage) * 4 : 0;
  attackedPenalty = -8;
  hangingPenalty = -12;
  multipleHangingPenalty = -18;
}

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
