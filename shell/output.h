#pragma once
// What the program prints about the game in progress, and the setting prompts.

#include "position/types.h"

void printBoard();
void printStatus();
void printSearchStart(int side);
void printProgress(int score, const Move line[], char marker);
void printLine(const Move line[]);  // line[1], line[2], ... up to a 0
void announceMove();
void printPredictedReply();

// Setting prompts. rest is the text after the command word on the command's own line;
// when it holds a value the prompt is not printed and nothing more is read.
void readDepth(const char* rest);
void readHashSettings(const char* rest);
void readContempt(const char* rest);
void readXwndw(const char* rest);
void readAlphaWindows(const char* rest);
void readBetaWindows(const char* rest);
