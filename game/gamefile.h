#pragma once
// Game files (saved and loaded), position files (loaded) and list files (written).

#include <ctime>

// The commands: each asks for a file name unless one was given with an option.
void writeGameFile();
void readGameFile();
void loadPosition();
void writeListFile();

// The same work on a named file, without asking. A game or position file with a fault
// is reported and loads nothing; the game in play goes on.
bool saveGameAs(const char* name);  // false when the file could not be written
void loadGameFrom(const char* name);
void loadPositionFrom(const char* name);
bool writeListAs(const char* name);  // false when the file could not be written

// The list file's name for a game listed at the given local time:
// CLp<patch level>.<Mon><dd>-<hhmmss><first letter of the program's colour>.
void buildListFileName(const std::tm& when, char* name, int size);
