// The game stage and its weights.

#include "eval/stage.h"

#include "position/board.h"

// Turns both sides' combined material, less pawns and kings, into a stage from 0 to 10 and derives
// the evaluation weights from it. All of this state is per thread and the weights start at zero,
// so a thread must run updateStage before it reads one.
constinit thread_local int32_t pieceMaterial[2];
constinit thread_local int32_t stage = -1;
constinit thread_local int32_t lateStage = -1;

// updateStage yields only 0 to 10, so -1 never matches and its next call on this thread gets past
// the early return, rewriting lateStage and every weight.
void forgetStage() {
  stage = -1;
  lateStage = -1;
}

constinit thread_local int32_t knightNearPieceBonus, knightOutpostBonus, bishopOutpostBonus, bishopStageBonus;
constinit thread_local int32_t pawnAdvanceWeight, lonePawnAdvanceWeight, pawnStageBonus, pawnShieldBonus;
constinit thread_local int32_t kingZoneWeight, doubledPawnPenalty, weakPawnOpenFilePenalty;
constinit thread_local int32_t blockedCentrePawnPenalty, blockedBackwardPawnPenalty;
constinit thread_local int32_t rookStageBonus, rookHalfOpenFileBonus, rookOpenFileBonus, batteryBonus, pinBonus;
constinit thread_local int32_t castledBonus, kingMovedPenalty, kingOpenFileOwnPenalty, kingOpenFileEnemyPenalty;
constinit thread_local int32_t kingSafetyWeight, attackedPenalty, hangingPenalty, multipleHangingPenalty;

void updateStage() {
  pieceMaterial[WHITE] = material[WHITE] - pawnMaterial[WHITE] - pieceValue[KING];
  pieceMaterial[BLACK] = material[BLACK] - pawnMaterial[BLACK] - pieceValue[KING];
  const int32_t total = pieceMaterial[WHITE] + pieceMaterial[BLACK];

  // Integer division: a total of 4000 gives 2600 / 520 = 5, and 1400 gives exactly 10, meeting the
  // lower clamp without a jump.
  const int32_t newStage = total > 6600 ? 0 : total < 1400 ? 10 : (6600 - total) / 520;
  if (newStage == stage) return;  // lateStage keeps the value of the last stage change
  stage = newStage;
  lateStage = total > 3600 ? 0 : total < 1400 ? 10 : (3600 - total) / 220;

  knightNearPieceBonus = (stage + 2) / 3;
  knightOutpostBonus = (stage + 6) / 2;
  bishopOutpostBonus = (stage + 6) / 2;
  bishopStageBonus = 2 * stage;
  pawnAdvanceWeight = 12;
  lonePawnAdvanceWeight = 7;
  pawnStageBonus = stage;
  pawnShieldBonus = 10 - stage;
  kingZoneWeight = 10 - stage;
  doubledPawnPenalty = -14;
  weakPawnOpenFilePenalty = -12;
  blockedCentrePawnPenalty = -15;
  blockedBackwardPawnPenalty = -4;
  rookStageBonus = 6 * stage;
  rookHalfOpenFileBonus = 10;
  rookOpenFileBonus = 4;
  batteryBonus = 8;
  pinBonus = 16;
  castledBonus = 10 - stage;
  // Truncates toward zero: -40 at stage 0, -10 at stage 3, -3 at stage 10.
  kingMovedPenalty = -40 / (stage + 1);
  kingOpenFileOwnPenalty = 2 * stage - 20;
  kingOpenFileEnemyPenalty = (2 * stage - 20) / 2;
  // Falls from 40 at stage 0 to 12 at stage 7, then straight to 0.
  kingSafetyWeight = stage < 8 ? (10 - stage) * 4 : 0;
  attackedPenalty = -8;
  hangingPenalty = -12;
  multipleHangingPenalty = -18;
}
