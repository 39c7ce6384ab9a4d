#pragma once
// The two signals and the exit path. The interrupt signal (SIGINT) stops a running search
// at its next clock check and ends play for both sides; it never ends the program. The
// termination signal (SIGTERM) ends the process at once.

[[noreturn]] void exitProgram();
void onInterrupt(int signal);
void onTerminate(int signal);
void installInterruptHandler();  // (re-)installs onInterrupt for SIGINT
void installTerminationHandler();  // installs onTerminate for SIGTERM
