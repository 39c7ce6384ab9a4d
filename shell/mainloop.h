#pragma once
// The main loop: the user's commands and moves, then the program's move, until a quit
// command or the end of input.

void runMainLoop();
