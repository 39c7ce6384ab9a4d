#pragma once
// Attack maps: for each side and square, how many of the side's pieces attack it and of
// which kinds, with the same attacks as square sets.

#include <array>
#include <cstdint>

// Attack word: attacker count in the low byte, attacker kinds above it. The kind bits
// rise as the attacker gets cheaper, so comparing two words compares first the cheapest
// attacker present and then the count.
constexpr int32_t ATTACK_COUNT = 0x00FF;
constexpr int32_t ATTACKED_BY_KING = 0x0100;
constexpr int32_t ATTACKED_BY_QUEEN = 0x0200;
constexpr int32_t ATTACKED_BY_ROOK = 0x0400;
constexpr int32_t ATTACKED_BY_MINOR = 0x0800;
constexpr int32_t ATTACKED_BY_BISHOP = 0x1000;
constexpr int32_t ATTACKED_BY_KNIGHT = 0x2000;
constexpr int32_t ATTACKED_BY_PAWN = 0x4000;
constexpr std::array<int32_t, 7> attackBit = {0, 0x4000, 0x2800, 0x1800, 0x0400, 0x0200, 0x0100};

// Complete after buildAttackMap and surveyPosition; after a full evaluation only where the
// scorers read it (0 elsewhere): on the enemy's pieces other than pawns and the own ones he
// attacks, round the kings and on the enemy's backward pawns.
extern constinit thread_local int32_t attackMap[2][64];

// The same attacks as square sets, built with each side's map.
struct AttackSets {
  uint64_t any;  // squares with an attacker: the word is not 0
  uint64_t twice;  // squares with two or more attackers
  uint64_t bishopOrQueen;  // squares a bishop or a queen attacks (a queen in any direction)
  uint64_t rookOrQueen;  // squares a rook or a queen attacks (a queen in any direction)
  uint64_t knight;  // squares a knight attacks
};
extern constinit thread_local AttackSets attackSets[2];

// Fills map, side's attack map (attackMap[side] for the scorers), and attackSets[side].
void buildAttackMap(int side, int32_t map[64]);
// Both sides' attacks for the scorers of a full evaluation: attackSets in full, attackMap
// only on the squares they read (0 elsewhere).
void buildScorerAttacks();
