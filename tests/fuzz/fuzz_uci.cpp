// The command reader of the universal chess interface: the input is standard input of a
// whole UCI conversation, from a new game to quit or the end of input. Positions are set up
// and searched; input is always waiting, so each search stops at its first clock check, as
// it does when a front end sends stop. A Hash option would ask for up to a gigabyte, more
// than a fuzzing run may take: its name is spelt otherwise, so it is refused as unknown.

#include <cctype>
#include <vector>

#include "fuzz_support.h"
#include "shell/uci.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpWorld("misc/velmarch.book");
  fuzz::InWorkDirectory here;
  fuzz::resetWorld();

  std::vector<uint8_t> input(data, data + size);
  for (size_t i = 0; i + 3 < input.size(); ++i)
    if (std::tolower(input[i]) == 'h' && std::tolower(input[i + 1]) == 'a' &&
        std::tolower(input[i + 2]) == 's' && std::tolower(input[i + 3]) == 'h')
      input[i + 1] = 'u';
  fuzz::feedInput(input.data(), input.size());
  runUciSession(false);

  fuzz::expect(gameLength >= 0 && gameLength <= MAX_GAME_MOVES + 1, "game length out of range");
  fuzz::expectConsistent("the position's derived values disagree with its board");
  return 0;
}
