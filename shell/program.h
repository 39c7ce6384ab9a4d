#pragma once
// The process: options, start-up, new game, the main loop, the exit path and the signals.

// Process entry: returns the exit status (most exits end the process directly).
int runProgram(int argc, char** argv);

void startNewGame();
[[noreturn]] void exitProgram();
void onInterrupt(int signal);
void onTerminate(int signal);
void installInterruptHandler();  // re-installs onInterrupt for SIGINT
