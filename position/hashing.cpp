#include "position/hashing.h"

HashCode hashCodes[2][7][64];

void seedRandom(uint32_t) {}
uint32_t nextRandom() { return 0; }
uint32_t uniqueRandom(int, int32_t*) { return 0; }
void buildHashCodes(uint32_t) {}
