#pragma once
// The text book reader: reads the game lines of the text book move by move and plays each
// move on the real board.

#include <cstdint>
#include <cstdio>

#include "position/types.h"

constexpr int BOOK_TITLE_SIZE = 1024;  // title buffer handed to readBookMove, terminator included
constexpr int BOOK_TOKEN_SIZE = 1000;  // longest move text kept, terminator included

// Hash words of the position before the move readBookMove made last.
extern uint32_t savedKey;
extern uint32_t savedCheck;

// title must hold BOOK_TITLE_SIZE bytes. Returns -1 at end of file, 0 when the game line ends,
// 1 when a move was read and made (move: from << 8 | to, plus 0x8000 for a "?" move).
int readBookMove(FILE* textFile, int side, int plyCount, char* title, Move& move);
int parseBookMove(const char* token, int plyCount, Move& move);
// Sets the board, the sides and the game record up for the first move of a book line.
void resetForBook();
