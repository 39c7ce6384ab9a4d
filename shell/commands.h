#pragma once
// The command interpreter: the user's half of the main loop.

void readCommands();
void takeBackMove();
