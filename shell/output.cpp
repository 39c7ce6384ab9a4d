#include "shell/output.h"

void printBoard() {}
void printStatus() {}
void printSearchStart(int) {}
void printProgress(int, const Move[], char) {}
void printLine(const Move[]) {}
void announceMove() {}
void printPredictedReply() {}
void readDepth(const char*) {}
void readHashSettings(const char*) {}
void readContempt(const char*) {}
void readXwndw(const char*) {}
void readAlphaWindows(const char*) {}
void readBetaWindows(const char*) {}
