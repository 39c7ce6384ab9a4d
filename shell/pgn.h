#pragma once
// Games in PGN, the Portable Game Notation that chess programs and databases exchange. The
// save and get commands use it for a file name ending in .pgn (in any case); get reads the
// first game of the file, or the game numbered after a colon (games.pgn:3).

#include <string>

#include "position/types.h"

// True for a name ending in .pgn, or in .pgn followed by a colon and a game number.
bool isPgnName(const char* name);

// Appends the game in play to the file in PGN export format. False when the file cannot be
// written (or the name carries a game number: games are only ever appended).
bool savePgnGame(const char* name);

// Loads the game named (file, and game number after a colon) as the game in play, the user
// to move. A game that does not read is reported with its line and loads nothing; a file
// that cannot be opened loads nothing without a word, as for game files.
void loadPgnGame(const char* name);

// The standard algebraic notation of the move for the side in the current position, with
// its check or mate mark (Nf3, exd5, O-O, e8=Q+, Qh4#). Leaves the position as it was but
// uses the move tree from ply 2 on.
std::string moveToSan(int side, const TreeEntry& move);

// The legal move of the side that the text names in standard algebraic notation (with or
// without check marks and annotations, castling with O or 0, long forms such as Ng1f3):
// 1 when exactly one move fits, stored in move; 0 for none; 2 or more for an ambiguous text.
// Uses the move tree from ply 2 on.
int sanToMove(int side, const std::string& text, TreeEntry& move);
