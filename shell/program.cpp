/*
 * Reports success at once, whatever the arguments.
 */
#include "shell/program.h"

int runProgram(int argc, char** argv) {
  (void)argc;
  (void)argv;
  return 0;
}

void startNewGame() {}
// The endless loop keeps the [[noreturn]] promise.
void exitProgram() { for (;;) {} }
void onInterrupt(int) {}
void onTerminate(int) {}
void installInterruptHandler() {}
