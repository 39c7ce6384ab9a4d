// Endings against a bare king: mating patterns, the rules that decide king and pawn
// against king, and a race estimate for several pawns.

#include "eval/endgame.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "eval/examine.h"
#include "position/board.h"
#include "position/geometry.h"

namespace {

// Written as the board is drawn, rank 8 on top; turned into a table indexed by square.
constexpr std::array<int32_t, 64> fromDiagram(const std::array<int32_t, 64>& drawn) {
  std::array<int32_t, 64> table{};
  for (int s = 0; s < 64; ++s) table[s] = drawn[(7 - (s >> 3)) * 8 + (s & 7)];
  return table;
}

// Subtracted for the bare king's square: it is mated only on the edge.
constexpr std::array<int32_t, 64> LONE_KING_EDGE = fromDiagram({
    0,  8,  16, 24, 24, 16, 8,  0,   //
    8,  32, 40, 48, 48, 40, 32, 8,   //
    16, 40, 56, 64, 64, 56, 40, 16,  //
    24, 48, 64, 72, 72, 64, 48, 24,  //
    24, 48, 64, 72, 72, 64, 48, 24,  //
    16, 40, 56, 64, 64, 56, 40, 16,  //
    8,  32, 40, 48, 48, 40, 32, 8,   //
    0,  8,  16, 24, 24, 16, 8,  0});

// Bishop and knight mate only in a corner of the bishop's colour; this table is for a
// bishop on dark squares and is highest in a1 and h8.
constexpr std::array<int32_t, 64> KBN_CORNER = fromDiagram({
    240, 260, 320, 380, 440, 500, 560, 620,  //
    260, 230, 280, 340, 400, 460, 520, 560,  //
    320, 280, 220, 260, 280, 320, 460, 500,  //
    380, 340, 260, 200, 200, 280, 400, 440,  //
    440, 400, 280, 200, 200, 260, 340, 380,  //
    500, 460, 320, 280, 260, 220, 280, 320,  //
    560, 520, 460, 400, 340, 280, 230, 260,  //
    620, 560, 500, 440, 380, 320, 260, 240});

constexpr int BISHOP_AND_KNIGHT = 705;
constexpr int TWO_KNIGHTS = 700;
constexpr int ROOK_VALUE = 550;

int32_t scorePieceMate(int strong, int strongKing, int weakKing) {
  const int32_t pieces = pieceMaterial[strong];
  if (pieces == BISHOP_AND_KNIGHT) {
    int bishop = pieceSquares[strong][1];
    int knight = pieceSquares[strong][2];
    if (pieceAt[bishop] != BISHOP) std::swap(bishop, knight);
    const bool darkBishop = ((bishop & 7) & 1) == ((bishop >> 3) & 1);
    const int cornerSquare = darkBishop ? weakKing : (weakKing & 56) + (7 - (weakKing & 7));
    return KBN_CORNER[cornerSquare] + KING_END[strongKing] -
           8 * taxiDistance[strongKing][weakKing] - 2 * distance[knight][weakKing] -
           distance[bishop][weakKing] + 405;
  }
  if (pieces == TWO_KNIGHTS || pieces < ROOK_VALUE) return 0;  // no forced mate
  return (50 - distance[strongKing][weakKing]) * 10 - LONE_KING_EDGE[weakKing] + pieces;
}

int32_t scoreSinglePawn(int side, int strong, int strongKing, int weakKing) {
  const int pawn = pieceSquares[strong][1];
  int PF = (pawn & 7) + 1, PR = (pawn >> 3) + 1;
  int SF = (strongKing & 7) + 1, SR = (strongKing >> 3) + 1;
  int WF = (weakKing & 7) + 1, WR = (weakKing >> 3) + 1;
  if (strong == BLACK) {
    PR = 9 - PR;
    SR = 9 - SR;
    WR = 9 - WR;
  }
  if (PF > 4) {
    PF = 9 - PF;
    SF = 9 - SF;
    WF = 9 - WF;
  }
  const bool won = side == strong ? kpkStrongToMove(PF, PR, SF, SR, WF, WR)
                                  : kpkWeakToMove(PF, PR, SF, SR, WF, WR);
  if (won) return 50 * PR + 400 + 10 * distance[pawn][weakKing];
  return (distance[pawn][weakKing] - distance[strongKing][weakKing] + 2) * 5;
}

// Several pawns: each one is caught by the bare king or runs, and the kings race for the
// squares in front of them.
int32_t scorePawnRace(int side, int strong, int strongKing, int weakKing) {
  const int weakToMove = side == strong ? 0 : 1;
  const int weakKingRank = weakKing >> 3;
  int32_t score = 0;
  for (int slot = 1; slot <= pieceCount[strong]; ++slot) {
    const int pawn = pieceSquares[strong][slot];
    const int rank = pawn >> 3;
    int32_t value;
    int goal;
    if (strong == WHITE) {
      const int squareRank = rank - weakToMove;
      const bool caught = weakKingRank >= squareRank && distance[pawn][weakKing] < 8 - squareRank;
      value = caught ? 120 + 10 * rank : 50 * rank + 500;
      // The bare-king test lets only pawns in here (it reads the material on the board, so
      // a pawn promoted in a search line does not come back as one); a pawn on its last
      // rank stands only on an edited board, and it runs for its own square.
      goal = rank < 6 ? pawn + 16 : rank == 6 ? pawn + 8 : pawn;
    } else {
      const int squareRank = rank + weakToMove;
      const bool caught = weakKingRank <= squareRank && distance[pawn][weakKing] < squareRank + 1;
      value = caught ? 120 + 10 * (7 - rank) : 850 - 50 * rank;
      goal = rank > 1 ? pawn - 16 : rank == 1 ? pawn - 8 : pawn;
    }
    score += value + 8 * (taxiDistance[weakKing][goal] - taxiDistance[strongKing][goal]);
  }
  return score;
}

}  // namespace

int32_t kingDistance(int f1, int r1, int f2, int r2) {
  return std::max(std::abs(f1 - f2), std::abs(r1 - r2));
}

int32_t scoreBareKing(int side) {
  // 1. Two bare kings: a dead draw.
  if (material[WHITE] == pieceValue[KING] && material[BLACK] == pieceValue[KING]) return 0;

  // 2. The stage, and which side is the strong one (the more material).
  updateStage();
  const int strong = material[WHITE] <= material[BLACK] ? BLACK : WHITE;
  const int weak = strong ^ 1;
  const int strongKing = pieceSquares[strong][0];
  const int weakKing = pieceSquares[weak][0];

  // 3. The score of the strong side: mating with pieces, one pawn, or a race of pawns.
  int32_t score;
  if (pawnMaterial[strong] == 0)
    score = scorePieceMate(strong, strongKing, weakKing);
  else if (pawnMaterial[strong] == 100)
    score = scoreSinglePawn(side, strong, strongKing, weakKing);
  else
    score = scorePawnRace(side, strong, strongKing, weakKing);

  // 4. Seen from the side to move.
  return side == strong ? score : -score;
}

bool kpkWeakToMove(int PF, int PR, int SF, int SR, int WF, int WR) {
  static constexpr int FILE_STEP[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static constexpr int RANK_STEP[8] = {1, 1, 0, -1, -1, -1, 0, 1};
  int moves = 0;
  for (int i = 0; i < 8; ++i) {
    const int f = WF + FILE_STEP[i];
    const int r = WR + RANK_STEP[i];
    if (f < 1 || f > 8 || r < 1 || r > 8) continue;
    if (kingDistance(f, r, SF, SR) < 2) continue;  // next to the strong king
    if (f == PF && r == PR) return false;  // takes the unguarded pawn
    if (r == PR + 1 && (f == PF - 1 || f == PF + 1)) continue;  // the pawn guards it
    ++moves;
    if (!kpkStrongToMove(PF, PR, SF, SR, f, r)) return false;
  }
  return moves > 0;  // no move at all is stalemate
}

bool kpkStrongToMove(int PF, int PR, int SF, int SR, int WF, int WR) {
  // A pawn on its start square counts as on rank 3: it may step twice.
  const int E = PR == 2 ? 3 : PR;
  const auto dS = [&](int f, int r) { return kingDistance(SF, SR, f, r); };
  const auto dW = [&](int f, int r) { return kingDistance(WF, WR, f, r); };
  const int ADF = std::abs(WF - PF);
  const int ADS = std::abs(SF - PF);
  const int sW = WF - PF;
  const int sS = SF - PF;

  // Rook pawn: the defender draws once his king reaches the corner or shuts the strong
  // king in.
  if (PF == 1) {
    if (WF == 3 && PR == 7) return !(SF == 1 && SR == 8 && WR >= 7);
    if (WF == 3 && PR == 6 && SF <= 3 && SR == 6 && WR == 8) return true;
    if (WF == 1 && WR > PR) return false;
    if (PR == 7 && WF >= 4) return true;
    if (WF <= 3 && WR - E >= 2) return false;
    if (SF == 1 && WF == 3 && SR == PR + 1 && WR == PR + 1) return false;
  }

  const int dQ = dW(PF, 8);
  const int dWP = dW(PF, E);
  const int dSP = dS(PF, E);

  // The weak king is outside the pawn's square.
  if (dQ > 8 - E) return true;
  // The weak king is much nearer the pawn.
  if (dWP - dSP <= -2 && WR - PR != ADF) return false;
  // Two corner positions: an a-pawn no further than its third rank with the strong king on
  // a8 or b8 and the weak king on d7 or d8 (won); a b-pawn on the sixth with the weak king
  // on a8 (drawn).
  if (PF == 1 && PR <= 3 && SF <= 2 && SR == 8 && WF == 4 && WR >= 7) return true;
  if (PF == 2 && PR == 6 && WF == 1 && WR == 8 &&
      ((SF <= 3 && SR == 6) || (SF == 4 && SR == 8)))
    return false;
  // Pawn on the seventh.
  if (PR == 7 && ((SR <= 7 && dSP == 2 && dQ == 0) || (SR == 6 && SF == PF && dQ == 0) ||
                  (SR >= 6 && dSP <= 2 && dQ != 0)))
    return true;
  // Pawn on the sixth.
  if (PR == 6) {
    if (dW(PF + 1, 6) >= 2 && dS(PF + 1, 6) < dW(PF + 1, 8)) return true;
    if (PF == 1) {
      if (SF == 1 && SR == 8 && WF == 2 && WR == 6) return false;
    } else {
      if (dS(PF - 1, 6) < dW(PF - 1, 8)) return true;
      if (WR == 8 && ADF == 1 && dS(WF, 6) == 1) return true;
    }
  }
  // A pawn on the fifth or beyond, the strong king level with it two files off, the weak king
  // two ranks above the strong king.
  if (PR >= 5 && ADS == 2 && SR == PR && WF == SF && WR == PR + 2) return true;
  // Pawn on the fifth.
  if (PF > 1 && PR == 5) {
    if (ADS <= 1 && SR == 6) return true;
    if (dS(PF + 1, 6) == 1 && dW(PF + 1, 6) >= 2) return true;
    if (SR >= 4 && WF == SF && WR >= 7 && ADF == 3) return true;
    if (dS(PF - 1, 6) == 1 && dW(PF - 1, 6) >= 2) return true;
  }
  // The pawn at home, the weak king on the third rank two files or more away and the strong
  // king next to the fifth-rank square of the weak king's file (won); the weak king level
  // with the pawn on the next file and the strong king two ranks ahead of the pawn, two files
  // or more off on the same side (drawn).
  if (PR == 2 && WR == 3 && ADF >= 2 && dS(WF, 5) <= 1) return true;
  if (SR == PR + 2 && WR == PR && ADF == 1 && ADS >= 2 && sW * sS > 0) return false;
  // Rook pawn: the strong king on the a-file level with the weak king, which stands on the
  // d-file or beyond.
  if (PF == 1 && SF == 1 && SR == WR && WF >= 4) return true;

  // The strong king reaches a key square in front of the pawn first.
  const int tf = SF >= PF ? PF + 1 : PF - 1;
  const int tr = ADS == 0 && SR > WR ? SR - 1 : SR - ADS + 1;
  if ((SR - PR) - ADS >= 1 && SR - WR >= -1 && dWP - dS(tf, tr) - tr + E >= -1 &&
      dW(tf, tr) > dS(tf, tr))
    return true;

  // Rook pawn: the weak king heads for the c-file in time.
  const int G = ADF - ADS;
  if (PF == 1 && WF >= 4) {
    const int c = SR > WR + 1 ? WR : std::min(WR + WF - 3, 8);
    if (c > E) {
      const int s3 = dS(3, c);
      const int w3 = dW(3, c);
      if (w3 - s3 <= -2) return false;
      if (w3 <= s3 && G <= 0) return false;
    }
  }

  // The strong king gets in front of the pawn on one side.
  const int r1S = dS(PF + 1, PR + 1);
  const int r1W = dW(PF + 1, PR + 1);
  const int r3W = dW(PF + 1, PR + 3);
  if (r1W > r1S && r3W > r1S && PR - SR != PF - SF) return true;
  if (r3W == 0 && r1S == 1) return true;
  if (PF > 1) {
    const int l1S = dS(PF - 1, PR + 1);
    const int l1W = dW(PF - 1, PR + 1);
    const int l3W = dW(PF - 1, PR + 3);
    if (l1W > l1S && l3W > l1S && PR - SR != SF - PF) return true;
    if (l3W == 0 && l1S == 1) return true;
  }

  // The strong king nearer than the weak one to a square two ranks ahead on a file beside
  // the pawn.
  if (dS(PF + 1, PR + 2) < dW(PF + 1, PR + 2)) return true;
  if (PF >= 2 && dS(PF - 1, PR + 2) < dW(PF - 1, PR + 2)) return true;

  // The weak king level with the pawn.
  if (WR == PR) {
    if (ADS <= 2 && SR == PR - 1 && ADF != 2) return true;
    if (dS(WF - 1, WR + 2) <= 1 && sW >= 2) return true;
    if (dS(WF + 1, WR + 2) <= 1 && sW <= -2) return true;
  }

  // Further won placements off the rook file.
  if (PF > 1) {
    if (WR == PR && ADF >= 2 && dS(PF, PR - 1) <= 1) return true;
    if (WR - PR >= 3 && dS(WF, WR - 2) == 1) return true;
    if (SR - PR >= 2 && SR < WR && G >= 0) return true;
    if (ADS <= 2 && SR - PR >= 3 && WF != PF && SR - WR <= 1) return true;
    if (SR >= PR && WR - PR >= 5 && ADF >= 3 && G >= -1 && E == 3) return true;
    if (G >= -1 && PR == 2 && WR == 8) return true;
  }

  // The weak king level with the pawn two files off, the strong king next to the square one
  // rank behind the pawn two files off on the other side.
  if (WR == PR && sW == -2 && dS(PF + 2, PR - 1) <= 1) return true;
  if (PF >= 3 && WR == PR && sW == 2 && dS(PF - 2, PR - 1) <= 1) return true;

  // Every other placement is a draw.
  return false;
}
