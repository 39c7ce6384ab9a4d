// Typed command and move lines: the input is standard input of a whole session, run through
// the program's main loop from a new game until a quit command or the end of input. The
// program's own moves are searched as usual; input is always waiting, so each search stops
// at its first clock check, as it does when a front end sends a command while it thinks.
//
// The shipped opening book is compiled once, so the program plays book moves and lists them.
// The game as the session leaves it must save and load again unchanged.
// Game and list files are written under fixed names, and a '/' in the input becomes '_', so
// that a typed file name can only name a file in the private working directory. A memory
// command would ask for up to 32 GB, more than a fuzzing run may take: its word is spelt
// otherwise, so it is read as a move.

#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "game/gamefile.h"
#include "shell/mainloop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpWorld("misc/velmarch.book");
  fuzz::InWorkDirectory here;
  fuzz::resetWorld();
  std::strcpy(saveFileName, "fuzz.game");
  std::strcpy(listFileName, "fuzz.list");

  std::vector<uint8_t> input(data, data + size);
  for (uint8_t& c : input)
    if (c == '/') c = '_';
  for (size_t i = 0; i + 5 < input.size(); ++i)
    if (std::memcmp(&input[i], "memory", 6) == 0) input[i + 1] = 'u';
  fuzz::feedInput(input.data(), input.size());
  runMainLoop();

  // No move, typed or the program's, goes past a full game record.
  fuzz::expect(gameLength >= 0 && gameLength <= MAX_GAME_MOVES, "game length out of range");
  fuzz::expectConsistent("the position's derived values disagree with its board");
  fuzz::expect(computerSide == (opponentSide ^ 1), "both sides are the same colour");

  // The game as the session left it is saved and loaded again.
  const fuzz::GameImage played = fuzz::GameImage::take();
  fuzz::expect(saveGameAs("end.game"), "the game cannot be saved");
  loadGameFrom("end.game");
  fuzz::expect(fuzz::GameImage::take() == played, "a game saved and loaded again is another game");
  return 0;
}
