#include "search/posfile.h"

FILE* positionFile = nullptr;
int64_t positionFileRecords = 0;
int32_t fileHits = 0, fileStores = 0;

void createPositionFile(int64_t) {}
void openPositionFile() {}
void closePositionFile() {}
void listPositionFile() {}
int probeFile(int, int, int, int&, int&, int&) { return 0; }
void storeFile(int, int, int, int, int, int, int, int) {}
