#pragma once
// Position hash codes and the program's random generator. The codes come from seed 1 in
// every run: the binary book and the position file store hash words on disk.

#include <cstdint>

struct HashCode {
  uint32_t key;
  uint32_t check;
};

extern HashCode hashCodes[2][7][64];  // [colour][piece type][square]

void seedRandom(uint32_t value);
uint32_t nextRandom();  // 0..65535
uint32_t uniqueRandom(int count, int32_t* list);  // list holds 4000 entries
void buildHashCodes(uint32_t seed);
