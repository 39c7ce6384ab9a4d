#include "position/movegen.h"

Move hashMove;
Move predictedMove;
Move mateKiller[PLY_TABLE_SIZE];
Move killer1[PLY_TABLE_SIZE];
Move killer2[PLY_TABLE_SIZE];
uint32_t history[32768];
int32_t generatedMoves;

void generateMoves(int, int) {}
void generateLegalMoves(int, int) {}
void generateCaptures(int, int) {}
void addMove(int, int, int, int, int) {}
int isLegalMove(int, int, int) { return 0; }
int squareAttacked(int, int) { return 0; }
