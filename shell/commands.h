#pragma once
// The command interpreter: the user's half of the main loop.

#include <cstdint>

// Set once a front end has announced itself with the protocol command (message 129); never
// cleared. Commands whose protocol meaning differs from the console's read it.
extern int32_t frontEndAttached;

void readCommands();

// The next first line read, when it is the word uci, hands the rest of the run to the
// universal chess interface (which answers that line and never returns).
void watchForUciHandshake();
