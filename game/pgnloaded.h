#pragma once
// What the PGN reader and writer share: the names of PGN files and the game loaded last.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "position/types.h"

using Tag = std::pair<std::string, std::string>;  // name, value

// The game loaded last, as long as the game in play goes on from it: its tags, kept when it
// is saved again, and the result it brought, which holds while it stands where it was loaded.
struct LoadedGame {
  bool active = false;
  std::string firstFen;  // its first position, counters and all
  std::vector<Tag> tags;
  std::string result = "*";
  int32_t length = -1;
  uint32_t key = 0, check = 0;
};
// Written by the reader when a game loads, cleared by a new game; read by the writer.
extern LoadedGame loadedGame;

// Splits "games.pgn:3" into the file and the game number (1 when none is given). False for
// a name that is no PGN name.
bool splitPgnName(const std::string& name, std::string& file, long& game);

// The same move, promotion piece and all.
bool sameMove(const TreeEntry& a, const TreeEntry& b);
