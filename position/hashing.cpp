#include "position/hashing.h"

#include <bit>

HashCode hashCodes[2][7][64];

namespace {
uint32_t randomState = 1;
constexpr int UNIQUE_LIST_SIZE = 4000;
}  // namespace

void seedRandom(uint32_t value) { randomState = value; }

uint32_t nextRandom() {
  randomState = randomState * 1103515245u + 12345u;
  return randomState >> 16;
}

// Draws a 16-bit half with at least 8 bits set that no earlier half in list has.
// A count outside the list cannot be stored and returns 0.
uint32_t uniqueRandom(int count, int32_t* list) {
  if (count == 0) {
    for (int i = 0; i < UNIQUE_LIST_SIZE; i++) list[i] = 0;
    return 0;
  }
  if (count < 0 || count >= UNIQUE_LIST_SIZE) return 0;
  for (;;) {
    uint32_t value = nextRandom();
    if (std::popcount(value) < 8) continue;
    bool seen = false;
    for (int i = 0; i < count && !seen; i++) seen = static_cast<uint32_t>(list[i]) == value;
    if (seen) continue;
    list[count] = static_cast<int32_t>(value);
    return value;
  }
}

void buildHashCodes(uint32_t seed) {
  static int32_t drawn[UNIQUE_LIST_SIZE];
  uniqueRandom(0, drawn);
  seedRandom(seed);
  int i = 1;
  for (int colour = 0; colour < 2; colour++) {
    for (int piece = 1; piece <= 6; piece++) {
      for (int square = 0; square < 64; square++) {
        // Low half before high half, key before check: the draw order is the code.
        uint32_t keyLow = uniqueRandom(i, drawn);
        uint32_t keyHigh = uniqueRandom(i + 1, drawn);
        uint32_t checkLow = uniqueRandom(i + 2, drawn);
        uint32_t checkHigh = uniqueRandom(i + 3, drawn);
        uint32_t key = keyLow + (keyHigh << 16);
        uint32_t check = checkLow + (checkHigh << 16);
        hashCodes[colour][piece][square] = HashCode{key, check};
        i += 4;
      }
    }
  }
}
