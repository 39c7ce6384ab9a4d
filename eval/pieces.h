#pragma once
// The six piece scorers and their shared threat term and ray scan.

#include <cstdint>

extern int32_t rammedPawnPenalty;  // 5 at every new game
extern int32_t centrePawnBonus;  // 5 at every new game
void resetPawnTerms();
// The scorers' tallies of a full evaluation, cleared by the driver before it scores: the
// pieces of each kind (the driver counts them) and the pieces found hanging.
extern constinit thread_local int32_t enPrise[2];  // hanging count found by the piece scorers
extern constinit thread_local int32_t knightCount[2], bishopCount[2], rookCount[2], queenCount[2];

struct RayScan {
  int32_t bonus;
  int32_t mobility;
};

int32_t scorePawn(int square, int sideToMove);
// Scores every pawn of side, records each score in squareScore and returns their sum.
int32_t scorePawns(int side, int sideToMove);
int32_t scoreKnight(int square, int sideToMove);
int32_t scoreBishop(int square, int sideToMove);
int32_t scoreRook(int square, int sideToMove);
int32_t scoreQueen(int square, int sideToMove);
int32_t scoreKing(int square, int sideToMove);
int32_t scoreThreats(int square, int32_t score, int32_t limit);
RayScan scanRays(int square, int pieceType);
