#pragma once
// Games in PGN, the Portable Game Notation that chess programs and databases exchange. The
// save and get commands use it for a file name ending in .pgn (in any case); get reads the
// first game of the file, or the game numbered after a colon (games.pgn:3).

// True for a name ending in .pgn, or in .pgn followed by a colon and a game number.
bool isPgnName(const char* name);

// Appends the game in play to the file in PGN export format. False when the file cannot be
// written (or the name carries a game number: games are only ever appended).
bool savePgnGame(const char* name);

// Loads the game named (file, and game number after a colon) as the game in play, the user
// to move. The games before it are read over whatever they hold. A game that does not read
// is reported with its number and line and loads nothing; so is a file that cannot be read,
// with the reason.
void loadPgnGame(const char* name);

// A new game is no longer the game loaded last: its tags and result are not saved with it.
void forgetLoadedGame();
