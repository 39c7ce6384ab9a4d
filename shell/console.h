#pragma once
// What the console prints about the game in progress, and the setting prompts.

void printBoard();
void printStatus();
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
