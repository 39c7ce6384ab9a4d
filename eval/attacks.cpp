// Attack maps: the attack words of each side's pieces and their square sets.

#include "eval/attacks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "eval/pawnsets.h"
#include "position/bitboards.h"
#include "position/board.h"
#include "position/geometry.h"

constinit thread_local int32_t attackMap[2][64];
constinit thread_local AttackSets attackSets[2]{};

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
