#pragma once
// The persistent position file "velmarch.has": deep results kept between runs.

#include <cstdint>
#include <cstdio>

constexpr int POSITION_RECORD_SIZE = 38;

extern FILE* positionFile;  // open for update, or nullptr
extern int64_t positionFileRecords;
extern int32_t fileHits, fileStores;
void clearFileStatistics();

void createPositionFile(int64_t count);
void openPositionFile();
void closePositionFile();
void listPositionFile();
int probeFile(int side, int depth, int ply, int& alpha, int& beta, int& score);
void storeFile(int side, int score, int depth, int ply, int alpha, int beta, int from, int to);
