#pragma once
// What the program prints about the game in progress, and the setting prompts.

#include "position/types.h"

class SearchReporter;
// The reporter of the console and of the graphical front ends, installed at start-up.
SearchReporter& consoleSearchReporter();

void printBoard();
void printStatus();
void printSearchStart(int side);
void printProgress(int score, const Move line[], char marker);
void printLine(const Move line[]);  // line[1], line[2], ... up to a 0
void announceMove();
// The result of a game won by winner, in the protocol's form: "1-0 {White mates}".
void announceResult(int winner, const char* how);
// The program gives up a game it cannot go on with (the game record is full).
void announceResignation(int side);
void printPredictedReply();

// Setting prompts. rest is the text after the command word on the command's own line;
// when it holds any text the values come from it alone: no prompt, nothing more is read.
// Otherwise each value is prompted for and read from the next input word. A value that
// cannot be read leaves it and the values after it unchanged; read from input, the rest of
// its line is discarded.
void readDepth(const char* rest);
void readHashSettings(const char* rest);
void readContempt(const char* rest);
void readXwndw(const char* rest);
void readAlphaWindows(const char* rest);
void readBetaWindows(const char* rest);
