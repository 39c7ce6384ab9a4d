#pragma once
// The examination of the root: the piece-square tables built once per search from the
// position at the root, and the base tables they start from. It builds on the attack maps
// and the game stage, which its callers read with it.

#include <array>
#include <cstdint>

#include "eval/attacks.h"
#include "eval/stage.h"

// Root tables, rebuilt by surveyPosition once per search.
extern constinit thread_local int32_t pawnTable[2][64];
extern constinit thread_local int32_t knightTable[2][64];
extern constinit thread_local int32_t bishopTable[2][64];
extern constinit thread_local int32_t kingTable[2][64];
extern constinit thread_local int32_t kingZoneBonus[2][64];
extern constinit thread_local uint64_t kingZoneSquares[2];  // the squares where kingZoneBonus is not 0

// Base tables indexed by square (a1 = 0). KING_END is also used by the endgame rules.
extern const std::array<int32_t, 64> PAWN_BASE, KNIGHT_BASE, BISHOP_BASE, KING_MIDDLE, KING_END;

void surveyPosition();
