#include "eval/examine.h"

int32_t attackMap[2][64];
int32_t pieceMaterial[2];
int32_t stage = -1;
int32_t lateStage = -1;
int32_t knightNearPieceBonus, knightOutpostBonus, bishopOutpostBonus, bishopStageBonus;
int32_t pawnAdvanceWeight, lonePawnAdvanceWeight, pawnStageBonus, pawnShieldBonus;
int32_t kingZoneWeight, doubledPawnPenalty, weakPawnOpenFilePenalty;
int32_t blockedCentrePawnPenalty, blockedBackwardPawnPenalty;
int32_t rookStageBonus, rookHalfOpenFileBonus, rookOpenFileBonus, batteryBonus, pinBonus;
int32_t castledBonus, kingMovedPenalty, kingOpenFileOwnPenalty, kingOpenFileEnemyPenalty;
int32_t kingSafetyWeight, attackedPenalty, hangingPenalty, multipleHangingPenalty;
int32_t pawnTable[2][64];
int32_t knightTable[2][64];
int32_t bishopTable[2][64];
int32_t kingTable[2][64];
int32_t kingZoneBonus[2][64];
const std::array<int32_t, 64> PAWN_BASE{}, KNIGHT_BASE{}, BISHOP_BASE{}, KING_MIDDLE{}, KING_END{};

void buildAttackMap(int, int32_t map[64]) {
  for (int s = 0; s < 64; ++s) map[s] = 0;
}
void updateStage() {}
void surveyPosition() {}
