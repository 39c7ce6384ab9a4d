#include "position/board.h"

int32_t pieceAt[64];
int32_t colorAt[64];
int32_t pieceSquares[2][64];
int32_t pieceCount[2];
int32_t pieceSlot[64];
int32_t material[2];
int32_t pawnMaterial[2];
int32_t pawnsOnFile[2][8];
int32_t movedCount[64];
int32_t castled[2];
int32_t epSquare = -1;
uint32_t hashKey;
uint32_t hashCheck;
GameEntry gameRecord[GAME_RECORD_SIZE];
int32_t gameLength;
int32_t lastIrreversible;
int32_t repetitionCount[2][256];
Square lastDestination;
int32_t positionalDelta;
int16_t squareScore[64];
int32_t opponentSide;
int32_t computerSide;
TreeEntry moveTree[MOVE_TREE_SIZE];
int32_t plyStart[PLY_TABLE_SIZE];

void recomputeStatistics() {}
void setupStartPosition() {}
bool positionIsConsistent() { return true; }
bool hasOneKingEach() { return true; }
