#include "eval/evaluate.h"

#include "eval/pieces.h"

int32_t positionalScore[PLY_TABLE_SIZE];
int32_t evalCount;
int32_t enPrise[2];
int32_t pieceScore[2];
int32_t knightCount[2], bishopCount[2], rookCount[2], queenCount[2];
const PieceScorer pieceScorers[7] = {nullptr,    scorePawn,  scoreKnight, scoreBishop,
                                     scoreRook, scoreQueen, scoreKing};

int32_t evaluate(int, int, int, int, int, int, int& drawn, int& inCheck) {
  drawn = 0;
  inCheck = 0;
  return 0;
}
int32_t computePositionScore(int) { return 0; }
