#pragma once
// The game stage, from the material without pawns, and the evaluation weights drawn from it.

#include <cstdint>

extern constinit thread_local int32_t pieceMaterial[2];  // material without pawns and king
extern constinit thread_local int32_t stage;  // 0 opening .. 10 bare endgame; -1 forces a recomputation
extern constinit thread_local int32_t lateStage;
void forgetStage();  // the next evaluation works the stage out afresh

// Stage weights, recomputed when the stage changes.
extern constinit thread_local int32_t knightNearPieceBonus, knightOutpostBonus, bishopOutpostBonus, bishopStageBonus;
extern constinit thread_local int32_t pawnAdvanceWeight, lonePawnAdvanceWeight, pawnStageBonus, pawnShieldBonus;
extern constinit thread_local int32_t kingZoneWeight, doubledPawnPenalty, weakPawnOpenFilePenalty;
extern constinit thread_local int32_t blockedCentrePawnPenalty, blockedBackwardPawnPenalty;
extern constinit thread_local int32_t rookStageBonus, rookHalfOpenFileBonus, rookOpenFileBonus, batteryBonus, pinBonus;
extern constinit thread_local int32_t castledBonus, kingMovedPenalty, kingOpenFileOwnPenalty, kingOpenFileEnemyPenalty;
extern constinit thread_local int32_t kingSafetyWeight, attackedPenalty, hangingPenalty, multipleHangingPenalty;

// Refreshes pieceMaterial and the stage; the weights only when the stage changes.
void updateStage();
