// The transposition table (stub while the real one is written).
#include "search/ttable.h"

uint16_t ageNow = 0;
int32_t ageCountdown = 0, agePeriod = 0;
int32_t ageBonus[36];
int32_t tableHits = 0, tableStores = 0, tableCollisions = 0;

void allocateTable() {}
void clearTable(int) {}
int probeTable(int, int, int, int&, int&, int&) { return 0; }
int storeTable(int, int, int, int, int, int, Move) { return 0; }
