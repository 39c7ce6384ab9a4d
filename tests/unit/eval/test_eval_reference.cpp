// The full evaluation against a plain reading of its terms, over the nodes of random games
// and over random boards: the score, every piece's squareScore, the hanging counts, the
// piece scores, the piece counts, the stage and the attack maps must agree exactly, both
// for computePositionScore over full attack maps and for evaluate. The reference walks
// every piece square by square, the way the terms are stated; the evaluation computes many
// of them for all pawns or all squares at once.

#include <array>
#include <cstring>
#include <random>
#include <string>

#include "eval/evaluate.h"
#include "eval/examine.h"
#include "eval/pieces.h"
#include "position/bitboards.h"
#include "position/board.h"
#include "position/geometry.h"
#include "position/makemove.h"
#include "base/settings.h"
#include "tests/unit/fixture.h"
#include "tests/unit/randomgames.h"

namespace {

using namespace fixture;

constexpr std::array<int32_t, 8> ISOLATED_PAWN = {-8, -10, -12, -14, -14, -12, -10, -8};
// Indexed by the number of enemy attacks on the pawn, capped at 15, and doubled when applied:
// three attackers cost 2 * -21 = -42.
constexpr std::array<int32_t, 16> BACKWARD_PAWN = {-6,  -10, -15, -21, -28, -28, -28, -28,
                                                   -28, -28, -28, -28, -28, -28, -28, -28};
// The passed pawn tables are indexed by the pawn's rank as its own side counts it, 0 to 7. Entry 7
// is reachable because an edited board may hold a pawn on its last rank.
constexpr std::array<int32_t, 8> PASSED_UNSTOPPABLE = {0, 60, 80, 120, 200, 360, 600, 800};
constexpr std::array<int32_t, 8> PASSED_FREE = {0, 30, 40, 60, 100, 180, 300, 800};
constexpr std::array<int32_t, 8> PASSED_CAUGHT = {0, 15, 25, 35, 50, 90, 140, 800};
constexpr std::array<int32_t, 8> PASSED_CONTESTED = {0, 5, 10, 15, 20, 30, 140, 800};
// Indexed by the empty squares scanRays counts. A bishop reaches at most 13 squares and a rook at
// most 14, so 14 and 15 entries cover every count from 0 up.
constexpr std::array<int32_t, 14> BISHOP_MOBILITY = {-2, 0,  2,  4,  6,  8,  10,
                                                     12, 13, 14, 15, 16, 16, 16};
constexpr std::array<int32_t, 15> ROOK_MOBILITY = {0,  2,  4,  6,  8,  10, 11, 12,
                                                   13, 14, 14, 14, 14, 14, 14};
// Clears bits 12 and 13 and everything from bit 15 up, so that an attack word can be compared with
// the limits below by its count and remaining kind bits alone.
constexpr int32_t KIND_AND_COUNT = 0x4FFF;

// The reference's own results, apart from the globals the evaluation writes.
struct Result {
  int32_t score = 0;
  int32_t pieceScore[2] = {0, 0};
  // A weighted tally, not a plain count: a hanging piece adds 1, one that also has no escape adds
  // 3, and a pinned enemy piece that can be won adds 1. Anything above 1 brings the multiple
  // hanging penalty.
  int32_t enPrise[2] = {0, 0};
  int16_t squareScore[64] = {};
  int32_t counts[2][4] = {};  // knights, bishops, rooks, queens
  int32_t attackMap[2][64] = {};
};

// ---- The attack maps, walked over the move tables ------------------------------------------

void walkedAttackMap(int side, int32_t map[64]) {
  for (int s = 0; s < 64; ++s) map[s] = 0;
  // Slot 0 is the king, which pieceCount leaves out, so the bound is inclusive.
  for (int slot = 0; slot <= pieceCount[side]; ++slot) {
    const int from = pieceSquares[side][slot];
    const int type = pieceAt[from];
    const int32_t bit = attackBit[type];
    if (isSlider[type]) {
      for (int q = rayStep[type][from][from]; q != from;) {
        // The low bits count the attackers and the higher bits tell their kinds: two rooks bearing
        // on a square leave a count of 2 with the rook bit set once. The first occupied square of
        // a ray is counted whatever its colour, so own pieces show as defended.
        map[q] = (map[q] + 1) | bit;
        // An empty square lets the walk step on along the ray; an occupied one makes it jump to
        // the next ray. The tables lead back to the starting square when the rays run out.
        q = pieceAt[q] == NO_PIECE ? rayStep[type][from][q] : rayJump[type][from][q];
      }
    } else {
      const int table = moveType[side][type];
      for (int q = rayJump[table][from][from]; q != from; q = rayJump[table][from][q])
        map[q] = (map[q] + 1) | bit;
    }
  }
}

// ---- The piece terms, one piece and one square at a time -----------------------------------

class Reference {
 public:
  // Keeps a reference to the caller's result, whose attack maps and counts must be filled in
  // before any piece is scored. The scorers only read those but add to enPrise, for either side.
  explicit Reference(Result& result) : r_(result) {}

  // The limit is a kind bit plus 1, that is, a single attacker of that kind. For 0x0801 a defended
  // piece under attack word 0x0801 is merely attacked, while 0x0802, a second attacker, makes it
  // hanging; without a defender any attack does.
  int32_t threats(int square, int32_t score, int32_t limit) {
    const int side = colorAt[square], enemy = side ^ 1, type = pieceAt[square];
    const int32_t* own = r_.attackMap[side];
    const int32_t* opp = r_.attackMap[enemy];
    const int32_t attack = opp[square] & KIND_AND_COUNT;
    if (attack == 0) return score;
    if ((own[square] & KIND_AND_COUNT) != 0 && attack <= limit) {
      // Right at the limit the penalty applies even with a pawn as defender; below it a pawn's
      // protection cancels the penalty.
      if (attack >= limit - 1) return score + attackedPenalty;
      return (own[square] & ATTACKED_BY_PAWN) != 0 ? score : score + attackedPenalty;
    }
    score += hangingPenalty;
    r_.enPrise[side] += 1;
    // Looks for an escape: a square without an own piece that is either unattacked or holds an
    // enemy piece of the same or a higher type. The first one found leaves the tally at 1.
    for (int u = rayStep[type][square][square]; u != square;) {
      if (colorAt[u] != side && (opp[u] == 0 || (colorAt[u] == enemy && pieceAt[u] >= type)))
        return score;
      u = pieceAt[u] == NO_PIECE ? rayStep[type][square][u] : rayJump[type][square][u];
    }
    // No escape, so the piece adds 3 in all and by itself passes the threshold of the multiple
    // hanging penalty.
    r_.enPrise[side] += 2;
    return score;
  }

  // The walk of one ray: every square to the first pawn or king, else to the second piece.
  void scanRay(int square, int type, int firstTarget, int& bonus, int& mobility) {
    const int side = colorAt[square], enemy = side ^ 1;
    int candidate = -1;
    for (int u = firstTarget;;) {
      // Every square reached earns its zone bonus, including the occupied one where the walk ends.
      bonus += kingZoneBonus[side][u];
      const int next = rayStep[type][square][u];
      // Step and jump agree only where the ray has no further square.
      const bool lastOnRay = next == rayJump[type][square][u];
      if (pieceAt[u] == NO_PIECE) {
        // Empty squares behind the first piece count too. For a rook on a1 with enemy pieces on a3
        // and a5, a2 and a4 give a mobility of 2 and the walk ends on a5.
        ++mobility;
      } else if (candidate < 0) {
        // A pawn or king cannot be the front piece of a pin or battery, and with no square behind
        // it nothing else can be either.
        if (pieceAt[u] == PAWN || pieceAt[u] == KING || lastOnRay) return;
        candidate = u;
      } else {
        // The rear piece must be an enemy worth more than the slider or left undefended. An enemy
        // piece in front then makes a pin, an own piece a battery.
        if (colorAt[u] == enemy && (pieceAt[u] > type || r_.attackMap[enemy][u] == 0)) {
          if (colorAt[candidate] == enemy) {
            bonus += pinBonus;
            // The pinned piece counts as en prise to its owner when it has no defender, or when
            // the attack word on it exceeds that of a single attacker of its own kind. This raises
            // the other side's tally, so no tally is final until both sides are scored.
            if (r_.attackMap[enemy][candidate] == 0 ||
                r_.attackMap[side][candidate] > attackBit[pieceAt[candidate]] + 1)
              r_.enPrise[enemy] += 1;
          } else {
            bonus += batteryBonus;
          }
        }
        return;
      }
      if (lastOnRay) return;
      u = next;
    }
  }

  void scanRays(int square, int type, int& bonus, int& mobility) {
    bonus = mobility = 0;
    int u = rayStep[type][square][square];
    // scanRay may stop anywhere on its ray, so the end of the ray is found again here from the
    // tables alone, ignoring pieces, before jumping to the next.
    while (u != square) {
      scanRay(square, type, u, bonus, mobility);
      while (rayStep[type][square][u] != rayJump[type][square][u]) u = rayStep[type][square][u];
      u = rayJump[type][square][u];
    }
  }

  int32_t pawn(int square, int sideToMove) {
    const int side = colorAt[square], enemy = side ^ 1;
    const int file = square & 7, rank = square >> 3;
    const int32_t* own = r_.attackMap[side];
    const int32_t* opp = r_.attackMap[enemy];
    const int forward = side == WHITE ? 8 : -8;
    const int front = square + forward;
    // False for a pawn on its last rank, where front lies off the board and must not be used as an
    // index.
    const bool hasFront = front >= 0 && front < 64;
    const bool centre = (rank == 3 || rank == 4) && (file == 3 || file == 4);
    int32_t score = centre ? 3 * centrePawnBonus : 0;
    const bool left = file > 0 && pawnsOnFile[side][file - 1] != 0;
    const bool right = file < 7 && pawnsOnFile[side][file + 1] != 0;
    if (!left && !right) {
      score += ISOLATED_PAWN[file];
      if (pawnsOnFile[enemy][file] == 0) score += weakPawnOpenFilePenalty;
    }
    if (pawnsOnFile[side][file] > 1) score += doubledPawnPenalty;
    score += pawnTable[side][square];
    if (hasFront) {
      const int startRank = side == WHITE ? 1 : 6;
      if (rank == startRank && (file == 3 || file == 4) && pieceAt[front] != NO_PIECE)
        score += blockedCentrePawnPenalty;
      // Backward: no own pawn guards the pawn or the square ahead, and an enemy pawn covers that
      // square.
      if ((own[square] & ATTACKED_BY_PAWN) == 0 && (own[front] & ATTACKED_BY_PAWN) == 0 &&
          (opp[front] & ATTACKED_BY_PAWN) != 0) {
        const int attackers = opp[square] & ATTACK_COUNT;
        score += 2 * BACKWARD_PAWN[attackers < 16 ? attackers : 15];
        if (pawnsOnFile[enemy][file] == 0) score += weakPawnOpenFilePenalty;
        if (pieceAt[front] != NO_PIECE) score += blockedBackwardPawnPenalty;
      }
      // Scored for the program's pawns only, so the term depends on computerSide and not just on
      // the board.
      if (side == computerSide && pieceAt[front] == PAWN && colorAt[front] == enemy)
        score -= rammedPawnPenalty;
    }
    // Only the pawn's own file is tested here; enemy pawns on the neighbouring files come in
    // through the contested test below.
    if (pawnsOnFile[enemy][file] == 0) {
      const int passedRank = side == WHITE ? rank : 7 - rank;
      // With the enemy to move, its king gains one step. For a white pawn on rank index 4 the king
      // must be at a distance below 4 if White moves, but below 5 if Black does.
      const int squareRank = sideToMove == enemy ? passedRank - 1 : passedRank;
      const int king = pieceSquares[enemy][0];
      const int kingRank = side == WHITE ? king >> 3 : 7 - (king >> 3);
      const bool kingInSquare = kingRank >= squareRank && distance[square][king] < 8 - squareRank;
      bool contested = false;
      // Looks at every square up to the edge of the board; for a pawn on its last rank the loop
      // does not run.
      for (int q = front; q >= 0 && q < 64; q += forward)
        contested = contested || (opp[q] & ATTACKED_BY_PAWN) != 0;
      // The order of the cases matters: a contested path outranks the king's position. The first
      // three values scale with the stage, so a free pawn's 100 at stage 5 gives 50, while the
      // unstoppable one, with no enemy pieces left, counts in full.
      if (contested)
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

  int32_t knight(int square) { return threats(square, knightTable[colorAt[square]][square], 0x0801); }

  int32_t bishop(int square) {
    int bonus, mobility;
    scanRays(square, BISHOP, bonus, mobility);
    // Bishop mobility counts double, unlike the rook's: five empty squares give 2 * 8 = 16.
    return threats(square, bishopTable[colorAt[square]][square] + bonus + 2 * BISHOP_MOBILITY[mobility],
                   0x0801);
  }

  int32_t rook(int square) {
    const int side = colorAt[square], enemy = side ^ 1, file = square & 7;
    int bonus, mobility;
    scanRays(square, ROOK, bonus, mobility);
    int32_t score = ROOK_MOBILITY[mobility] + rookStageBonus + bonus;
    if (pawnsOnFile[side][file] == 0) {
      score += rookHalfOpenFileBonus;
      if (pawnsOnFile[enemy][file] == 0) score += rookOpenFileBonus;
    }
    if (pawnMaterial[enemy] > 100 && (square >> 3) == seventhRank[side]) score += 25;
    score += 14 - taxiDistance[square][pieceSquares[enemy][0]];
    return threats(square, score, 0x0401);
  }

  int32_t queen(int square) {
    const int king = pieceSquares[colorAt[square] ^ 1][0];
    int32_t score = distance[square][king] < 3 ? 12 : 0;
    // Depends on the stage, which referenceScore must therefore update before any piece is scored.
    if (stage > 2) score += 14 - taxiDistance[square][king];
    return threats(square, score, 0x0201);
  }

  // Enemy pieces that may bear on the king along the walk of a piece of the type from it.
  void kingAttacks(int king, int type, int32_t kinds, int32_t& safety, int32_t& lines) {
    const int side = colorAt[king], enemy = side ^ 1;
    const int32_t* own = r_.attackMap[side];
    const int32_t* opp = r_.attackMap[enemy];
    for (int u = rayStep[type][king][king]; u != king;) {
      // Squares held by enemy pieces are skipped. One that the king's side also covers and a
      // single enemy attacks costs 3 at once; any other adds to lines, which are charged together
      // later.
      if (colorAt[u] != enemy && (opp[u] & kinds) != 0) {
        if (own[u] != 0 && (opp[u] & ATTACK_COUNT) <= 1)
          safety -= 3;
        else
          ++lines;
      }
      // Only a slider's walk runs on over empty squares; a knight's goes from target to target.
      u = pieceAt[u] == NO_PIECE && isSlider[type] ? rayStep[type][king][u] : rayJump[type][king][u];
    }
  }

  int32_t king(int square) {
    const int side = colorAt[square], enemy = side ^ 1, file = square & 7;
    const int32_t* own = r_.attackMap[side];
    const int32_t* opp = r_.attackMap[enemy];
    static constexpr int32_t SAFETY[7] = {0, -8, -20, -36, -52, -68, -80};
    int32_t score = kingTable[side][square];
    if (kingSafetyWeight > 0) {
      int32_t safety = 0, lines = 0;
      // A walk is made only if the enemy has a piece that moves that way, and a queen calls for
      // both the diagonal and the straight one.
      if (r_.counts[enemy][1] > 0 || r_.counts[enemy][3] > 0)
        kingAttacks(square, BISHOP, ATTACKED_BY_BISHOP | ATTACKED_BY_QUEEN, safety, lines);
      if (r_.counts[enemy][2] > 0 || r_.counts[enemy][3] > 0)
        kingAttacks(square, ROOK, ATTACKED_BY_ROOK | ATTACKED_BY_QUEEN, safety, lines);
      if (r_.counts[enemy][0] > 0) kingAttacks(square, KNIGHT, ATTACKED_BY_KNIGHT, safety, lines);
      // The lines of all the walks are summed before the lookup, with 6 or more sharing the last
      // entry. Two lines at a weight of 8 give -20 * 8 / 16 = -10.
      safety += SAFETY[lines < 6 ? lines : 6] * kingSafetyWeight / 16;
      bool shelter = false;
      int32_t weak = 0;
      for (int u = 0; u < 64; ++u) {
        if (distance[square][u] != 1) continue;
        // A pawn of either colour next to the king counts as shelter.
        shelter = shelter || pieceAt[u] == PAWN;
        // Whole attack words are compared, so a higher kind bit outweighs any difference in the
        // number of attackers.
        if (opp[u] > own[u]) {
          ++weak;
          if ((opp[u] & ATTACKED_BY_QUEEN) != 0 && opp[u] > 0x0201 && own[u] < 0x0200)
            safety -= 4 * kingSafetyWeight;
        }
      }
      if (!shelter) safety -= kingSafetyWeight;
      if (weak > 1) safety -= kingSafetyWeight;
      score += safety;
    }
    if (castled[side])
      score += castledBonus;
    else if (movedCount[kingHome[side]] != 0)
      score += kingMovedPenalty;
    // For each king file, the number of further files to examine and then those files. A king on
    // file 5 looks at 5, 7 and 6; the -1 fillers are never read.
    static constexpr int SHELTER[8][3] = {{1, 1, -1}, {1, 0, -1}, {2, 0, 1}, {1, 2, -1},
                                          {1, 5, -1}, {2, 7, 6},  {1, 7, -1}, {1, 6, -1}};
    for (int i = -1; i < SHELTER[file][0]; ++i) {
      const int f = i < 0 ? file : SHELTER[file][1 + i];
      if (pawnsOnFile[side][f] == 0) score += kingOpenFileOwnPenalty;
      if (pawnsOnFile[enemy][f] == 0) score += kingOpenFileEnemyPenalty;
    }
    if (side == computerSide && r_.counts[enemy][3] > 0) {
      if (file >= 6 && pawnsOnFile[side][7] == 0) score -= 270;
      if (file <= 1 && pawnsOnFile[side][0] == 0) score -= 270;
    }
    const int32_t attack = opp[square] & KIND_AND_COUNT;
    if (attack != 0) {
      // The king's tally rises by 1 at most, as no escape walk is made for it.
      if ((own[square] & KIND_AND_COUNT) != 0 && attack <= 0x0101) {
        score += attackedPenalty;
      } else {
        score += hangingPenalty;
        r_.enPrise[side] += 1;
      }
    }
    return score;
  }

  int32_t piece(int square, int sideToMove) {
    switch (pieceAt[square]) {
      case PAWN: return pawn(square, sideToMove);
      case KNIGHT: return knight(square);
      case BISHOP: return bishop(square);
      case ROOK: return rook(square);
      case QUEEN: return queen(square);
      default: return king(square);
    }
  }

 private:
  Result& r_;
};

// The evaluation of computePositionScore for side, with randomMode 0; the stage as it
// stands is brought up to date first.
Result referenceScore(int side) {
  Result r;
  const int other = side ^ 1;
  for (int s = WHITE; s <= BLACK; ++s) {
    walkedAttackMap(s, r.attackMap[s]);
    // Starts at 1 to leave out the king; pawns fall to the type test.
    for (int slot = 1; slot <= pieceCount[s]; ++slot) {
      const int type = pieceAt[pieceSquares[s][slot]];
      if (type >= KNIGHT && type <= QUEEN) ++r.counts[s][type - KNIGHT];
    }
  }
  // Moves on from the stage left by the caller, so the result depends on the stage before the call
  // as well as on the board.
  updateStage();
  Reference reference(r);
  for (int s = WHITE; s <= BLACK; ++s) {
    for (int slot = 0; slot <= pieceCount[s]; ++slot) {
      const int square = pieceSquares[s][slot];
      const int32_t value = reference.piece(square, side);
      // Only the stored square score is narrowed to 16 bits; the side's total adds the full value.
      r.squareScore[square] = static_cast<int16_t>(value);
      r.pieceScore[s] += value;
    }
  }
  // Has to wait until both sides are scored, since pins raise the opponent's tally.
  if (r.enPrise[side] > 1) r.pieceScore[side] += multipleHangingPenalty;
  if (r.enPrise[other] > 1) r.pieceScore[other] += multipleHangingPenalty;
  // Comes on top of the lines above, so the program's side pays the penalty nine times in all.
  if (r.enPrise[computerSide] > 1) r.pieceScore[computerSide] += 8 * multipleHangingPenalty;
  // Exactly two bishops earn this, three do not; at stage 5 it is worth 20.
  if (r.counts[side][1] == 2) r.pieceScore[side] += 2 * stage + 10;
  if (r.counts[other][1] == 2) r.pieceScore[other] += 2 * stage + 10;
  int32_t score = r.pieceScore[side] - r.pieceScore[other] + material[side] - material[other] + 10;
  // A side that leads without pawns needs pieces to win: below 550 the score becomes 0, and
  // otherwise a lead under 550 is halved, 301 to 150.
  if (score > 0 && pawnMaterial[side] == 0) {
    if (pieceMaterial[side] < 550)
      score = 0;
    else if (score < 550)
      score /= 2;
  } else if (score < 0 && pawnMaterial[other] == 0) {
    if (pieceMaterial[other] < 550)
      score = 0;
    else if (-score < 550)
      score /= 2;
  }
  // Follows the reduction above, so the bonus against a bare king survives a score set to 0.
  if (material[other] == pieceValue[KING] && pieceMaterial[side] > 355) score += 200;
  if (material[side] == pieceValue[KING] && pieceMaterial[other] > 355) score -= 200;
  r.score = score;
  return r;
}

class EvalReference : public ::testing::Test {
 protected:
  void SetUp() override {
    buildTables();
    randomMode = 0;
  }

  // The evaluation and the reference at the current node, from the same stage.
  void compare(int side, const std::string& where) {
    // Both evaluations update the stage from its previous value, so each must start from the same
    // one; it is put back before the reference and again before evaluate.
    const int32_t stageBefore = stage, lateStageBefore = lateStage;
    buildAttackMap(WHITE, attackMap[WHITE]);
    buildAttackMap(BLACK, attackMap[BLACK]);
    for (int s = 0; s < 64; ++s) squareScore[s] = 0;
    const int32_t score = computePositionScore(side);
    const int32_t stageAfter = stage, lateStageAfter = lateStage;
    // Hides the global material within this function and keeps the values from before the
    // reference runs updateStage.
    const int32_t material[2] = {pieceMaterial[WHITE], pieceMaterial[BLACK]};
    stage = stageBefore;
    lateStage = lateStageBefore;
    const Result r = referenceScore(side);

    // A failed ASSERT leaves only this function, so the callers test HasFatalFailure themselves.
    ASSERT_EQ(score, r.score) << where;
    EXPECT_EQ(stageAfter, stage) << where;
    EXPECT_EQ(lateStageAfter, lateStage) << where;
    for (int s = WHITE; s <= BLACK; ++s) {
      EXPECT_EQ(pieceScore[s], r.pieceScore[s]) << where << " side " << s;
      EXPECT_EQ(enPrise[s], r.enPrise[s]) << where << " side " << s;
      EXPECT_EQ(material[s], pieceMaterial[s]) << where;
      EXPECT_EQ(knightCount[s], r.counts[s][0]) << where;
      EXPECT_EQ(bishopCount[s], r.counts[s][1]) << where;
      EXPECT_EQ(rookCount[s], r.counts[s][2]) << where;
      EXPECT_EQ(queenCount[s], r.counts[s][3]) << where;
      ASSERT_EQ(0, std::memcmp(attackMap[s], r.attackMap[s], sizeof r.attackMap[s])) << where;
    }
    for (int square = 0; square < 64; ++square) {
      // Empty squares are not compared.
      if (colorAt[square] == NEUTRAL) continue;
      ASSERT_EQ(squareScore[square], r.squareScore[square]) << where << " square " << square;
    }

    // The same through the search's entry, which builds the attack words only where the
    // scorers read them.
    stage = stageBefore;
    lateStage = lateStageBefore;
    for (int s = 0; s < 64; ++s) squareScore[s] = 0;
    const int32_t fullBefore = evalCount;
    int drawn = 0, inCheck = 0;
    const int32_t full = evaluate(side, 1, 1, 0, -9999, 9999, drawn, inCheck);
    // An unchanged evalCount means that evaluate answered without a full evaluation, so its score
    // has no counterpart in the reference.
    if (evalCount == fullBefore) return;  // a king capture or the bare-king rules
    ++fullEvaluations_;
    ASSERT_EQ(full, r.score) << where << " (evaluate)";
    for (int s = WHITE; s <= BLACK; ++s) {
      EXPECT_EQ(pieceScore[s], r.pieceScore[s]) << where << " side " << s << " (evaluate)";
      EXPECT_EQ(enPrise[s], r.enPrise[s]) << where << " side " << s << " (evaluate)";
    }
    for (int square = 0; square < 64; ++square) {
      if (colorAt[square] == NEUTRAL) continue;
      ASSERT_EQ(squareScore[square], r.squareScore[square])
          << where << " square " << square << " (evaluate)";
    }
  }

  int fullEvaluations_ = 0;

  // Random legal moves from the position, every node compared, with the program on the side
  // given; the root tables are made at the start as a search would.
  int playRandomly(const std::string& fen, std::mt19937& random, int moves, int program) {
    int side = setupFen(fen);
    computerSide = program;
    opponentSide = program ^ 1;
    // Drops the stage left by the previous game, which would otherwise carry over into this one.
    stage = -1;
    surveyPosition();
    return playRandomGame(side, random, moves, [&](int toMove, int move) {
      compare(toMove, fen + " move " + std::to_string(move));
      return !HasFatalFailure();
    });
  }
};

TEST_F(EvalReference, AgreesOverRandomGames) {
  const char* starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQ1RK1 w - - 2 6",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "6k1/ppp2ppp/8/2PpP3/3P4/8/PP3PPP/6K1 w - - 0 1",
      "8/8/1p2k3/p1p2p2/P1P2P2/1P2K3/8/8 w - - 0 1",
      "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1",
  };
  // The fixed seed makes every run play the same games.
  std::mt19937 random(29);
  int nodes = 0;
  for (const char* fen : starts) {
    for (int game = 0; game < 8; ++game) {
      nodes += playRandomly(fen, random, 100, game % 2);
      if (HasFatalFailure()) return;
    }
  }
  // These floors keep the test from passing on games that end early or on nodes evaluate settles
  // by its shortcuts.
  EXPECT_GT(nodes, 3000);
  EXPECT_GT(fullEvaluations_, 3000);
}

// Boards no game reaches: many pieces of a kind, pawns on every rank (an edited board may
// hold one on its last rank), kings in the open.
TEST_F(EvalReference, AgreesOnRandomBoards) {
  std::mt19937 random(31);
  const char letters[] = "PPPPPPNNBBRRQpppppppnnbbrrq";
  int boards = 0;
  for (int round = 0; round < 3000 && boards < 1500; ++round) {
    char board[64];
    std::memset(board, 0, sizeof board);
    const int whiteKing = static_cast<int>(random() % 64);
    int blackKing;
    // Draws again until the kings are neither on the same square nor adjacent.
    do {
      blackKing = static_cast<int>(random() % 64);
    } while (distance[whiteKing][blackKing] < 2);
    board[whiteKing] = 'K';
    board[blackKing] = 'k';
    const int pieces = static_cast<int>(random() % 24);
    for (int i = 0; i < pieces; ++i) {
      const int square = static_cast<int>(random() % 64);
      // An occupied square is left as it is, so the kings stay and the board may get fewer pieces
      // than drawn. The - 1 keeps the string's terminator out of the draw.
      if (board[square] == 0) board[square] = letters[random() % (sizeof letters - 1)];
    }
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
      int empty = 0;
      for (int file = 0; file < 8; ++file) {
        const char c = board[rank * 8 + file];
        if (c == 0) {
          ++empty;
          continue;
        }
        // Writes the run of empty squares before a piece; the same step after the loop closes the
        // rank, so a lone king on file 4 gives 4K3.
        if (empty != 0) fen += static_cast<char>('0' + empty);
        empty = 0;
        fen += c;
      }
      if (empty != 0) fen += static_cast<char>('0' + empty);
      if (rank > 0) fen += '/';
    }
    const int side = static_cast<int>(random() % 2);
    fen += side == WHITE ? " w - - 0 1" : " b - - 0 1";
    int toMove = WHITE;
    std::string error;
    // Rejected boards are skipped without being counted, which is why more rounds are allowed than
    // boards wanted.
    if (!setupFromFen(fen, toMove, error)) continue;
    computerSide = static_cast<int>(random() % 2);
    opponentSide = computerSide ^ 1;
    stage = -1;
    surveyPosition();
    compare(toMove, fen);
    if (HasFatalFailure()) return;
    ++boards;
  }
  EXPECT_GT(boards, 500);
  EXPECT_GT(fullEvaluations_, 300);
}

}  // namespace
