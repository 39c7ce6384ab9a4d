// The six piece scorers with their shared threat term and ray scan. Each scores the
// piece on a square for its own colour, from the root tables of surveyPosition and the
// attack maps of the current position.

#include "eval/pieces.h"

#include <array>

#include "eval/examine.h"
#include "eval/pawnsets.h"
#include "position/bitboards.h"
#include "position/board.h"
#include "position/geometry.h"

int32_t rammedPawnPenalty = 5;
int32_t centrePawnBonus = 5;

void resetPawnTerms() {
  rammedPawnPenalty = 5;
  centrePawnBonus = 5;
}
constinit thread_local int32_t enPrise[2];
constinit thread_local int32_t knightCount[2], bishopCount[2], rookCount[2], queenCount[2];

namespace {

constexpr std::array<int32_t, 8> ISOLATED_PAWN = {-8, -10, -12, -14, -14, -12, -10, -8};
constexpr std::array<int32_t, 16> BACKWARD_PAWN = {-6,  -10, -15, -21, -28, -28, -28, -28,
                                                   -28, -28, -28, -28, -28, -28, -28, -28};
constexpr std::array<int32_t, 8> PASSED_UNSTOPPABLE = {0, 60, 80, 120, 200, 360, 600, 800};
constexpr std::array<int32_t, 8> PASSED_FREE = {0, 30, 40, 60, 100, 180, 300, 800};
constexpr std::array<int32_t, 8> PASSED_CAUGHT = {0, 15, 25, 35, 50, 90, 140, 800};
constexpr std::array<int32_t, 8> PASSED_CONTESTED = {0, 5, 10, 15, 20, 30, 140, 800};
constexpr std::array<int32_t, 14> BISHOP_MOBILITY = {-2, 0,  2,  4,  6,  8,  10,
                                                     12, 13, 14, 15, 16, 16, 16};
constexpr std::array<int32_t, 15> ROOK_MOBILITY = {0,  2,  4,  6,  8,  10, 11, 12,
                                                   13, 14, 14, 14, 14, 14, 14};
// Indexed by the number of safe squares from which enemy pieces bear on the king (at
// most 13 + 14 + 8).
constexpr std::array<int32_t, 36> KING_SAFETY = {
    0,   -8,  -20, -36, -52, -68, -80, -80, -80, -80, -80, -80, -80, -80, -80, -80, -80, -80,
    -80, -80, -80, -80, -80, -80, -80, -80, -80, -80, -80, -80, -80, -80, -80, -80, -80, -80};

// Files whose pawns shelter a king on each file, besides its own.
struct ShelterFiles {
  int32_t count;
  int32_t file[2];
};
constexpr std::array<ShelterFiles, 8> KING_SHELTER_FILES = {{
    {1, {1, 0}},  // a: b
    {1, {0, 0}},  // b: a
    {2, {0, 1}},  // c: a, b
    {1, {2, 0}},  // d: c
    {1, {5, 0}},  // e: f
    {2, {7, 6}},  // f: h, g
    {1, {7, 0}},  // g: h
    {1, {6, 0}},  // h: g
}};

constexpr int32_t KIND_AND_COUNT = 0x4FFF;  // attack word without the bishop and knight bits

inline int relativeRank(int side, int square) {
  return side == WHITE ? square >> 3 : 7 - (square >> 3);
}

// The number of squares in a set: with the population-count instruction where the build
// has it, else the sums of bit pairs, nibbles and bytes in place.
inline int32_t countSquares(SquareSet set) {
#if defined(__POPCNT__)
  return __builtin_popcountll(set);
#else
  set -= (set >> 1) & 0x5555555555555555ull;
  set = (set & 0x3333333333333333ull) + ((set >> 2) & 0x3333333333333333ull);
  set = (set + (set >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int32_t>((set * 0x0101010101010101ull) >> 56);
#endif
}

}  // namespace

namespace {

// The threat term of the piece on square, inlined into the scorers.
inline int32_t threatsTo(int square, int32_t score, int32_t limit) {
  const int side = colorAt[square];
  const int enemy = side ^ 1;
  const int type = pieceAt[square];
  const int32_t* own = attackMap[side];
  const int32_t* opp = attackMap[enemy];

  // 1. Not attacked.
  const int32_t attack = opp[square] & KIND_AND_COUNT;
  if (attack == 0) return score;

  // 2. Defended, and attacked only by pieces no cheaper than itself: one piece of its own
  //    class offers a fair trade, dearer attackers are kept off by a pawn guard.
  const int32_t defence = own[square] & KIND_AND_COUNT;
  if (defence != 0 && attack <= limit) {
    if (attack >= limit - 1) return score + attackedPenalty;
    return (own[square] & ATTACKED_BY_PAWN) != 0 ? score : score + attackedPenalty;
  }

  // 3. Hanging. A piece with nowhere to go counts three times.
  score += hangingPenalty;
  enPrise[side] += 1;
  int u = rayStep[type][square][square];
  while (u != square) {
    if (colorAt[u] != side &&
        ((attackSets[enemy].any & squareBit(u)) == 0 || (colorAt[u] == enemy && pieceAt[u] >= type)))
      return score;
    u = pieceAt[u] == NO_PIECE ? rayStep[type][square][u] : rayJump[type][square][u];
  }
  enPrise[side] += 2;
  return score;
}

}  // namespace

int32_t scoreThreats(int square, int32_t score, int32_t limit) { return threatsTo(square, score, limit); }

namespace {

// Nothing is seen through a pawn or a king.
constexpr int32_t OPAQUE_TYPES = 1 << PAWN | 1 << KING;

// One ray of the scan, from square along line `Direction`, for a piece of side; adds the
// squares it looks at to `seen`.
template <int Direction>
inline void scanLine(int square, int pieceType, int side, SquareSet occupied, RayScan& scan,
                     SquareSet& seen) {
  const SquareSet line = lineFrom[Direction][square];
  const SquareSet blockers = line & occupied;
  SquareSet reached = line;  // the squares the scan looks at
  if (blockers == 0) {
    scan.mobility += lineLength[Direction][square];
  } else {
    const int first = nearestOnLine<Direction>(blockers);
    const SquareSet beyond = lineFrom[Direction][first];
    const int firstType = pieceAt[first];
    if (((OPAQUE_TYPES >> firstType) & 1) != 0 || beyond == 0) {
      // Nothing is seen through a pawn or a king, nor past the end of the ray.
      reached = line ^ beyond;
      scan.mobility += distance[square][first] - 1;
    } else if ((blockers & beyond) == 0) {
      scan.mobility += lineLength[Direction][square] - 1;
    } else {
      // The first piece is a candidate; the next piece behind it decides whether the
      // candidate is pinned (an enemy piece in front of a dearer or undefended enemy
      // piece) or masks a battery (an own piece in front).
      const int second = nearestOnLine<Direction>(blockers & beyond);
      reached = line ^ lineFrom[Direction][second];
      scan.mobility += distance[square][second] - 2;
      const int enemy = side ^ 1;
      const SquareSet guarded = attackSets[enemy].any;
      if (colorAt[second] == enemy &&
          (pieceAt[second] > pieceType || (guarded & squareBit(second)) == 0)) {
        if (colorAt[first] == enemy) {
          scan.bonus += pinBonus;
          // The pinned piece is lost when nobody guards it or it is attacked by more, or
          // cheaper, pieces than one of its own kind.
          if ((guarded & squareBit(first)) == 0 || attackMap[side][first] > attackBit[firstType] + 1)
            enPrise[enemy] += 1;
        } else {
          scan.bonus += batteryBonus;
        }
      }
    }
  }
  seen |= reached;
}

// Each ray is looked at up to its first pawn or king, or else up to the second piece on
// it; mobility counts the empty squares among them, the king-zone bonus every one.
// Inlined into the scorers, where the piece type is known, even where the compiler would
// rather call it.
[[gnu::always_inline]] inline RayScan scanRaysOf(int square, int pieceType) {
  const int side = colorAt[square];
  const SquareSet occupied = occupiedSquares();
  RayScan scan{0, 0};
  SquareSet seen = 0;
  if (pieceType == BISHOP) {
    scanLine<2>(square, pieceType, side, occupied, scan, seen);
    scanLine<3>(square, pieceType, side, occupied, scan, seen);
    scanLine<6>(square, pieceType, side, occupied, scan, seen);
    scanLine<7>(square, pieceType, side, occupied, scan, seen);
  } else {
    scanLine<0>(square, pieceType, side, occupied, scan, seen);
    scanLine<1>(square, pieceType, side, occupied, scan, seen);
    scanLine<4>(square, pieceType, side, occupied, scan, seen);
    scanLine<5>(square, pieceType, side, occupied, scan, seen);
  }
  for (SquareSet zone = seen & kingZoneSquares[side]; zone != 0; zone &= zone - 1)
    scan.bonus += kingZoneBonus[side][firstSquare(zone)];
  return scan;
}

}  // namespace

RayScan scanRays(int square, int pieceType) { return scanRaysOf(square, pieceType); }

namespace {

constexpr SquareSet CENTRE = squareBit(27) | squareBit(28) | squareBit(35) | squareBit(36);
// The d- and e-pawns on their start squares, by side.
constexpr SquareSet CENTRE_START[2] = {squareBit(11) | squareBit(12), squareBit(51) | squareBit(52)};

// The pawn terms of one side that depend on the pawns alone, as sets of the pawns they
// apply to; computed once for all the side's pawns.
struct PawnStructure {
  SquareSet enemyAttacks;  // squares the enemy pawns attack
  SquareSet openToEnemy;  // squares on files without enemy pawns
  SquareSet isolated;  // no own pawn on a neighbour file
  SquareSet isolatedOpen;  // isolated, on a file without enemy pawns
  SquareSet doubled;  // another own pawn on the file
  SquareSet blockedCentre;  // a d- or e-pawn on its start square with a piece in front
  SquareSet rammed;  // an enemy pawn in front, counted for the program's pawns only
  SquareSet backward;  // unsupported, and its square in front guarded by an enemy pawn
  SquareSet passed;  // no enemy pawn on the file
  SquareSet marked;  // on a centre square or in one of the sets up to rammed
};

PawnStructure pawnStructure(int side) {
  using namespace pawnsets;
  const int enemy = side ^ 1;
  const SquareSet pawns = pieceBits[PAWN] & colorBits[side];
  const SquareSet enemyPawns = pieceBits[PAWN] & colorBits[enemy];
  const SquareSet ownAttacks = pawnAttacks(side, pawns);
  PawnStructure p;
  p.enemyAttacks = pawnAttacks(enemy, enemyPawns);
  p.openToEnemy = ~filesOf(enemyPawns);
  p.isolated = pawns & ~besideFiles(filesOf(pawns));
  p.isolatedOpen = p.isolated & p.openToEnemy;
  p.doubled = pawns & (northOf(pawns) | southOf(pawns));
  p.blockedCentre = pawns & CENTRE_START[side] & behind(side, occupiedSquares());
  p.rammed = side == computerSide ? pawns & behind(side, enemyPawns) : 0;
  p.backward = backwardPawns(side, pawns, ownAttacks, p.enemyAttacks);
  p.passed = pawns & p.openToEnemy;
  p.marked = (pawns & CENTRE) | p.isolated | p.doubled | p.blockedCentre | p.rammed;
  return p;
}

// The value when the square is in the set, else 0.
inline int32_t when(SquareSet set, int square, int32_t value) {
  return value & -pawnsets::holds(set, square);
}

// The score of the pawn of side on square; the terms are those the structure does not
// settle alone.
inline int32_t scorePawnIn(const PawnStructure& p, int side, int square, int sideToMove) {
  const int enemy = side ^ 1;
  const int file = square & 7;

  // 1. The root table, the centre squares, isolated, doubled, a d- or e-pawn that shuts in
  //    the bishop, and the locked pawns the program dislikes (they make the game drawish).
  int32_t score = pawnTable[side][square];
  if (pawnsets::holds(p.marked, square)) {
    score += when(CENTRE, square, 3 * centrePawnBonus);
    score += when(p.isolated, square, ISOLATED_PAWN[file]);
    score += when(p.isolatedOpen, square, weakPawnOpenFilePenalty);
    score += when(p.doubled, square, doubledPawnPenalty);
    score += when(p.blockedCentre, square, blockedCentrePawnPenalty);
    score -= when(p.rammed, square, rammedPawnPenalty);
  }

  // 2. Backward: the more enemy pieces bear on it the worse, and worse on a file the
  //    enemy's rooks can use or when it is blocked.
  if (pawnsets::holds(p.backward, square)) {
    const int front = square + (side == WHITE ? 8 : -8);
    const int attackers = attackMap[enemy][square] & ATTACK_COUNT;
    score += 2 * BACKWARD_PAWN[attackers < 16 ? attackers : 15];
    score += when(p.openToEnemy, square, weakPawnOpenFilePenalty);
    if (pieceAt[front] != NO_PIECE) score += blockedBackwardPawnPenalty;
  }

  // 3. Passed pawn, valued by how freely it can run.
  if (pawnsets::holds(p.passed, square)) {
    const int passedRank = relativeRank(side, square);
    const int squareRank = sideToMove == enemy ? passedRank - 1 : passedRank;
    const int enemyKing = pieceSquares[enemy][0];
    const bool kingInSquare = relativeRank(side, enemyKing) >= squareRank &&
                              distance[square][enemyKing] < 8 - squareRank;
    const SquareSet path = side == WHITE ? lineFrom[0][square] : lineFrom[4][square];
    if ((path & p.enemyAttacks) != 0)
      score += PASSED_CONTESTED[passedRank] * stage / 10;
    else if (kingInSquare)
      score += PASSED_CAUGHT[passedRank] * stage / 10;
    else if (pieceMaterial[enemy] > 0)
      score += PASSED_FREE[passedRank] * stage / 10;
    else
      score += PASSED_UNSTOPPABLE[passedRank];
  }
  return score;
}

}  // namespace

int32_t scorePawn(int square, int sideToMove) {
  const int side = colorAt[square];
  return scorePawnIn(pawnStructure(side), side, square, sideToMove);
}

int32_t scorePawns(int side, int sideToMove) {
  const PawnStructure structure = pawnStructure(side);
  int32_t sum = 0;
  for (SquareSet set = pieceBits[PAWN] & colorBits[side]; set != 0; set &= set - 1) {
    const int square = firstSquare(set);
    const int32_t value = scorePawnIn(structure, side, square, sideToMove);
    squareScore[square] = static_cast<int16_t>(value);
    sum += value;
  }
  return sum;
}

int32_t scoreKnight(int square, int) {
  return threatsTo(square, knightTable[colorAt[square]][square], 0x0801);
}

int32_t scoreBishop(int square, int) {
  const RayScan scan = scanRaysOf(square, BISHOP);
  return threatsTo(square,
                      bishopTable[colorAt[square]][square] + scan.bonus +
                          2 * BISHOP_MOBILITY[scan.mobility],
                      0x0801);
}

int32_t scoreRook(int square, int) {
  const int side = colorAt[square];
  const int enemy = side ^ 1;
  const int file = square & 7;

  // 1. Mobility, growing weight toward the ending, and the ray scan.
  const RayScan scan = scanRaysOf(square, ROOK);
  int32_t score = ROOK_MOBILITY[scan.mobility] + rookStageBonus + scan.bonus;

  // 2. Half-open and open files.
  if (pawnsOnFile[side][file] == 0) {
    score += rookHalfOpenFileBonus;
    if (pawnsOnFile[enemy][file] == 0) score += rookOpenFileBonus;
  }

  // 3. On the seventh rank, among the enemy pawns.
  if (pawnMaterial[enemy] > 100 && (square >> 3) == seventhRank[side]) score += 25;

  // 4. Close to the enemy king.
  score += 14 - taxiDistance[square][pieceSquares[enemy][0]];
  return threatsTo(square, score, 0x0401);
}

int32_t scoreQueen(int square, int) {
  const int enemyKing = pieceSquares[colorAt[square] ^ 1][0];
  int32_t score = distance[square][enemyKing] < 3 ? 12 : 0;
  if (stage > 2) score += 14 - taxiDistance[square][enemyKing];
  return threatsTo(square, score, 0x0201);
}

int32_t scoreKing(int square, int) {
  const int side = colorAt[square];
  const int enemy = side ^ 1;
  const int file = square & 7;
  const int32_t* own = attackMap[side];
  const int32_t* opp = attackMap[enemy];

  // 1. Root table: sheltered in the middlegame, central and near the pawns later.
  int32_t score = kingTable[side][square];

  // 2. King safety, until the ending.
  if (kingSafetyWeight > 0) {
    int32_t safety = 0;
    int32_t lines = 0;
    const SquareSet occupied = occupiedSquares();
    // The squares, reached from the king along its rays or knight jumps, from which an
    // enemy piece of that kind may bear on it. A square the king's side also covers and
    // only one enemy piece reaches is a small worry, not a hole; it costs 3 instead of
    // counting.
    const AttackSets& enemyAttacks = attackSets[enemy];
    SquareSet bearing = 0;
    if (bishopCount[enemy] > 0 || queenCount[enemy] > 0)
      bearing |= bishopAttacks(square, occupied) & enemyAttacks.bishopOrQueen;
    if (rookCount[enemy] > 0 || queenCount[enemy] > 0)
      bearing |= rookAttacks(square, occupied) & enemyAttacks.rookOrQueen;
    if (knightCount[enemy] > 0) bearing |= jumpTargets[KNIGHT][square] & enemyAttacks.knight;
    bearing &= ~colorBits[enemy];
    if (bearing != 0) {
      const SquareSet worries = bearing & attackSets[side].any & ~enemyAttacks.twice;
      safety -= 3 * countSquares(worries);
      lines = countSquares(bearing & ~worries);
    }
    safety += KING_SAFETY[lines] * kingSafetyWeight / 16;

    // Neighbour squares: pawn shelter, and squares the enemy controls.
    const SquareSet neighbours = jumpTargets[KING][square];
    const bool shelter = (neighbours & pieceBits[PAWN]) != 0;
    int32_t weakSquares = 0;
    // Only a square the enemy attacks can be his.
    for (SquareSet set = neighbours & attackSets[enemy].any; set != 0; set &= set - 1) {
      const int u = firstSquare(set);
      if (opp[u] > own[u]) {
        ++weakSquares;
        // A queen next to the king, backed by another piece, threatens mate.
        if ((opp[u] & ATTACKED_BY_QUEEN) != 0 && opp[u] > 0x0201 && own[u] < 0x0200)
          safety -= 4 * kingSafetyWeight;
      }
    }
    if (!shelter) safety -= kingSafetyWeight;
    if (weakSquares > 1) safety -= kingSafetyWeight;
    score += safety;
  }

  // 3. Castling, or the loss of it.
  if (castled[side])
    score += castledBonus;
  else if (movedCount[kingHome[side]] != 0)
    score += kingMovedPenalty;

  // 4. Open files at the king.
  const auto penaliseFile = [&](int f) {
    if (pawnsOnFile[side][f] == 0) score += kingOpenFileOwnPenalty;
    if (pawnsOnFile[enemy][f] == 0) score += kingOpenFileEnemyPenalty;
  };
  penaliseFile(file);
  for (int i = 0; i < KING_SHELTER_FILES[file].count; ++i)
    penaliseFile(KING_SHELTER_FILES[file].file[i]);

  // 5. The program's own king on a wing without its rook pawn is open to a queen attack.
  if (side == computerSide && queenCount[enemy] > 0) {
    if (file >= 6 && pawnsOnFile[side][7] == 0) score -= 270;
    if (file <= 1 && pawnsOnFile[side][0] == 0) score -= 270;
  }

  // 6. A king in check: a lone attacker the king's side covers is a small worry.
  const int32_t attack = opp[square] & KIND_AND_COUNT;
  if (attack != 0) {
    if ((own[square] & KIND_AND_COUNT) != 0 && attack <= 0x0101) {
      score += attackedPenalty;
    } else {
      score += hangingPenalty;
      enPrise[side] += 1;
    }
  }
  return score;
}
