// The evaluation driver: per node a full evaluation, a lazy estimate from the parent's
// positional score, or the bare-king rules; always the king-capture and check tests.

#include "eval/evaluate.h"

#include <cassert>

#include "eval/endgame.h"
#include "eval/examine.h"
#include "eval/pieces.h"
#include "position/bitboards.h"
#include "position/board.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "base/settings.h"

constinit thread_local int32_t positionalScore[PLY_TABLE_SIZE];
void resetPositionalScore() { positionalScore[0] = 12000; }
constinit thread_local int32_t evalCount;
void clearEvalCount() { evalCount = 0; }
constinit thread_local int32_t pieceScore[2];
constinit thread_local int32_t iterationDepth = 0;
void setIterationDepth(int32_t plies) { iterationDepth = plies; }
constinit thread_local int32_t checkMark[PLY_TABLE_SIZE];
constinit thread_local int32_t queenCheckSquare[PLY_TABLE_SIZE];

const PieceScorer pieceScorers[7] = {nullptr,   scorePawn,  scoreKnight, scoreBishop,
                                     scoreRook, scoreQueen, scoreKing};

namespace {

bool onBoard(int square) { return square >= 0 && square < 64; }

// Check mark of a node in check: 1 + the list slot of the piece that moved last. A search
// line may begin without a last move (lastDestination -1); that counts as slot 0.
int32_t checkingMark() { return onBoard(lastDestination) ? 1 + pieceSlot[lastDestination] : 1; }

// Does attacker attack the king of the other side? A direct test from the king's square,
// for the nodes that build no attack maps.
inline bool attacksKing(int attacker) { return attackedFrom(pieceSquares[attacker ^ 1][0], attacker); }

// Material without pawns and king, as the board stands now. The stage's copy may be stale
// inside a search line (a promotion or a trade since the last full evaluation), and a
// false bare-king verdict would score a queen up as a dead draw.
inline int32_t currentPieceMaterial(int side) {
  return material[side] - pawnMaterial[side] - pieceValue[KING];
}

// One side has only its king, and the other either no pawns or nothing but pawns: the
// endgame rules know these endings better than the general terms.
bool bareKingCase() {
  return (material[WHITE] == pieceValue[KING] &&
          (pawnMaterial[BLACK] == 0 || currentPieceMaterial(BLACK) == 0)) ||
         (material[BLACK] == pieceValue[KING] &&
          (pawnMaterial[WHITE] == 0 || currentPieceMaterial(WHITE) == 0));
}

// Scores every piece of the type and colour with its scorer, records each score in
// squareScore, counts the pieces and returns the sum of their scores.
template <PieceScorer scorer>
inline int32_t scoreEach(int color, int type, int sideToMove, int32_t& count) {
  int32_t sum = 0;
  int32_t pieces = 0;
  for (SquareSet set = pieceBits[type] & colorBits[color]; set != 0; set &= set - 1) {
    const int square = firstSquare(set);
    const int32_t value = scorer(square, sideToMove);
    squareScore[square] = static_cast<int16_t>(value);
    sum += value;
    ++pieces;
  }
  count = pieces;
  return sum;
}

inline bool within(int32_t value, int32_t low, int32_t high) {
  return low <= value && value <= high;
}

}  // namespace

int32_t evaluate(int side, int ply, int depth, int extensions, int alpha, int beta, int& drawn,
                 int& inCheck) {
  assert(ply >= 1 && ply < PLY_TABLE_SIZE);
  // Position entry rejects boards without one king a side; nothing here copes with them.
  assert(pieceAt[pieceSquares[WHITE][0]] == KING && colorAt[pieceSquares[WHITE][0]] == WHITE);
  assert(pieceAt[pieceSquares[BLACK][0]] == KING && colorAt[pieceSquares[BLACK][0]] == BLACK);
  const int other = side ^ 1;
  const int32_t balance = material[side] - material[other];

  // 1. Nothing hangs until a scorer says so.
  drawn = 0;
  enPrise[WHITE] = enPrise[BLACK] = 0;

  // 2. The lazy estimate: the material now and the positional score of the parent, as
  //    changed by the last move.
  const int32_t estimate = balance - positionalScore[ply - 1] - positionalDelta;

  // 3. Which path: the bare-king rules, the lazy estimate or the full evaluation.
  const bool bareKing = bareKingCase();
  bool full = false;
  if (!bareKing) {
    const bool onLastPly = ply == iterationDepth;
    if (ply == 1 || depth == 1 || depth == 2) {
      full = true;
    } else if (settings.evalSwitch) {
      full = onLastPly ||
             (extensions == 0 && depth == 0 &&
              within(estimate, alpha - LAZY_MARGIN, beta + LAZY_MARGIN)) ||
             (extensions != 0 &&
              within(estimate, alpha - LAZY_MARGIN_EXTENDED, beta + LAZY_MARGIN_EXTENDED));
    } else {
      full = onLastPly ||
             (ply > iterationDepth && within(estimate, alpha - LAZY_MARGIN, beta + LAZY_MARGIN));
    }
  }

  int32_t score;
  if (full) {
    // 4. Full evaluation. A node where the king can be taken (the last move was illegal)
    //    is found by the direct test before any map is built.
    if (attacksKing(side)) return KING_CAPTURE_SCORE - ply;
    buildScorerAttacks();
    const int32_t check =
        attackMap[other][pieceSquares[side][0]] == 0 ? 0 : checkingMark();
    inCheck = check;
    checkMark[ply] = check;
    ++evalCount;
    score = computePositionScore(side);
  } else {
    // 5. Lazy estimate or bare-king rules, with the king tests done by direct scans.
    if (attacksKing(side)) return KING_CAPTURE_SCORE - ply;
    inCheck = attacksKing(other) ? 1 : 0;
    checkMark[ply] = inCheck ? checkingMark() : 0;
    if (bareKing) {
      score = scoreBareKing(side);
      drawn = score == 0 ? 1 : 0;
    } else {
      score = estimate;
    }
  }

  // 6. Records for the children and for the search.
  positionalScore[ply] = score - balance;
  queenCheckSquare[ply] =
      inCheck != 0 && onBoard(lastDestination) && pieceAt[lastDestination] == QUEEN ? lastDestination : 0;
  return score;
}

int32_t computePositionScore(int side) {
  const int other = side ^ 1;

  // 1. Nothing counted yet.
  pieceScore[WHITE] = pieceScore[BLACK] = 0;
  enPrise[WHITE] = enPrise[BLACK] = 0;

  // 2. Stage and weights.
  updateStage();

  // 3. Every piece, scored for its own colour, counted on the way. The scorers only add to
  //    the counts they share, so the pieces are taken kind by kind; the kings last, as their
  //    safety depends on the enemy's pieces of each kind.
  int32_t total[2];
  for (int s = WHITE; s <= BLACK; ++s) {
    total[s] = scorePawns(s, side);
    total[s] += scoreEach<scoreKnight>(s, KNIGHT, side, knightCount[s]);
    total[s] += scoreEach<scoreBishop>(s, BISHOP, side, bishopCount[s]);
    total[s] += scoreEach<scoreRook>(s, ROOK, side, rookCount[s]);
    total[s] += scoreEach<scoreQueen>(s, QUEEN, side, queenCount[s]);
  }
  for (int s = WHITE; s <= BLACK; ++s) {
    const int king = pieceSquares[s][0];
    const int32_t value = scoreKing(king, side);
    squareScore[king] = static_cast<int16_t>(value);
    pieceScore[s] = total[s] + value;
  }

  // 4. Several pieces hanging at once cannot all be saved; the program takes this
  //    especially seriously for its own side.
  if (enPrise[side] > 1) pieceScore[side] += multipleHangingPenalty;
  if (enPrise[other] > 1) pieceScore[other] += multipleHangingPenalty;
  if (enPrise[computerSide] > 1) pieceScore[computerSide] += 8 * multipleHangingPenalty;

  // 5. Bishop pair.
  if (bishopCount[side] == 2) pieceScore[side] += 2 * stage + 10;
  if (bishopCount[other] == 2) pieceScore[other] += 2 * stage + 10;

  // 6. Balance, and a small credit for having the move.
  int32_t score = pieceScore[side] - pieceScore[other] + material[side] - material[other] + 10;

  // 7. Noise, the same for a position every time it is met while the table is in use.
  if (randomMode != 0) {
    if (settings.useHash) seedRandom(static_cast<uint32_t>(startTime) + hashCheck);
    score += static_cast<int32_t>(nextRandom() % static_cast<uint32_t>(randomMode));
  }

  // 8. Without pawns, a small material edge does not win.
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

  // 9. Against a bare king, more than a lone minor piece wins.
  if (material[other] == pieceValue[KING] && pieceMaterial[side] > 355) score += 200;
  if (material[side] == pieceValue[KING] && pieceMaterial[other] > 355) score -= 200;
  return score;
}

int32_t evaluateAtRoot(int side, int& drawn, int& inCheck) {
  stage = -1;
  surveyPosition();
  stage = -1;
  return evaluate(side, 1, 1, 0, -FULL_WINDOW, FULL_WINDOW, drawn, inCheck);
}
