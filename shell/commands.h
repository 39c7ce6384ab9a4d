#pragma once
// The command interpreter: the user's half of the main loop.

void readCommands();
void takeBackMove();

// The next first line read, when it is the word uci, hands the rest of the run to the
// universal chess interface (which answers that line and never returns).
void watchForUciHandshake();
