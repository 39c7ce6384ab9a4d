// The names of PGN files and the game loaded last.

#include "game/pgn.h"

#include <cctype>
#include <string>

#include "game/pgnloaded.h"

LoadedGame loadedGame;

namespace {

bool endsWithPgn(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".pgn";
}

}  // namespace

// The whole name is tried first, so a colon earlier in a path is no game number and the game stays
// 1. Otherwise all after the last colon must be digits: games.pgn:3 gives games.pgn and 3.
bool splitPgnName(const std::string& name, std::string& file, long& game) {
  file = name;
  game = 1;
  if (endsWithPgn(name)) return true;
  const size_t colon = name.rfind(':');
  if (colon == std::string::npos || colon + 1 >= name.size()) return false;
  long number = 0;
  for (size_t i = colon + 1; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    // Digits are dropped once the number reaches 100000000, so it stays below 1000000000 and fits
    // the int that loadPgnGame casts it to.
    if (number < 100000000) number = number * 10 + (name[i] - '0');
  }
  file = name.substr(0, colon);
  game = number;
  return endsWithPgn(file);
}

bool isPgnName(const char* name) {
  std::string file;
  long game = 0;
  return name != nullptr && splitPgnName(name, file, game);
}

void forgetLoadedGame() { loadedGame = LoadedGame{}; }

bool sameMove(const TreeEntry& a, const TreeEntry& b) {
  // Other flag bits are ignored; only the promotion bits must agree along with the squares.
  const uint16_t promotion = PROMOTE | PROMOTE_PIECE;
  return a.from == b.from && a.to == b.to && (a.flags & promotion) == (b.flags & promotion);
}
