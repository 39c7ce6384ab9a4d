// Typed moves: the first byte picks one of a few positions rich in notation cases (castling
// both ways, en passant, promotions, two knights for one square, a pin, check); every
// further line is a typed move word. Each word is tried and taken back (as background
// thinking does), then played as the user's move with the sides alternating (as in force
// mode), and read as a game-file move text. At the end every move is taken back with the
// undo command, which must give back the position it started from.

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "position/fen.h"
#include "game/takeback.h"
#include "shell/commands.h"
#include "game/typedmove.h"
#include "position/notation.h"

namespace {

constexpr const char* POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/pppq1ppp/2npbn2/4p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "1r2k3/P1P3P1/8/8/8/8/1p3p1p/R3K3 w Q - 0 1",
    "4k3/8/8/8/4r3/8/3P4/1N2K1N1 w - - 0 1",
    "4k3/8/8/1b6/8/8/3N4/4K1N1 w - - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
    "4k3/4q3/8/8/8/8/3PPP2/4K3 w - - 0 1",
};
constexpr size_t POSITION_COUNT = sizeof POSITIONS / sizeof POSITIONS[0];

struct Snapshot {
  int32_t pieces[64], colors[64], moved[64];
  uint32_t key, check;
  int32_t ep, length;

  static Snapshot take() {
    Snapshot s;
    std::memcpy(s.pieces, pieceAt, sizeof s.pieces);
    std::memcpy(s.colors, colorAt, sizeof s.colors);
    std::memcpy(s.moved, movedCount, sizeof s.moved);
    s.key = hashKey, s.check = hashCheck, s.ep = epSquare, s.length = gameLength;
    return s;
  }
  bool operator==(const Snapshot& o) const {
    return std::memcmp(pieces, o.pieces, sizeof pieces) == 0 &&
           std::memcmp(colors, o.colors, sizeof colors) == 0 &&
           std::memcmp(moved, o.moved, sizeof moved) == 0 && key == o.key && check == o.check &&
           ep == o.ep && length == o.length;
  }
};

std::vector<std::string> lines(const uint8_t* data, size_t size) {
  std::vector<std::string> words;
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      words.push_back(current);
      current.clear();
    } else if (data[i] != '\0') {
      current += static_cast<char>(data[i]);
    }
  }
  words.push_back(current);
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpWorld();
  fuzz::InWorkDirectory here;
  fuzz::resetWorld();
  if (size == 0) return 0;

  int side = WHITE;
  std::string error;
  if (!setupFromFen(POSITIONS[data[0] % POSITION_COUNT], side, error))
    fuzz::fault("a position of the table is refused");
  opponentSide = side;
  computerSide = side ^ 1;
  const Snapshot start = Snapshot::take();

  for (const std::string& word : lines(data + 1, size - 1)) {
    if (word.size() >= LINE_BUFFER) continue;  // the command reader never hands on more
    const std::string typed = normalizeTypedMove(word);

    const Snapshot before = Snapshot::take();
    Move move = 0;
    if (parseTypedMove(typed.c_str(), PARSE_TRY, move)) {
      parseTypedMove(typed.c_str(), PARSE_TAKE_BACK, move);
      fuzz::expect(Snapshot::take() == before, "a tried move taken back leaves another position");
    }
    fuzz::expect(Snapshot::take() == before, "a refused try changes the position");

    if (parseTypedMove(typed.c_str(), PARSE_PLAY, move)) {
      fuzz::expect(move != 0 && gameLength == before.length + 1, "a move played is not recorded");
      computerSide = opponentSide;
      opponentSide ^= 1;
    } else {
      fuzz::expect(Snapshot::take() == before, "a refused move changes the position");
    }
    fuzz::expectConsistent("the position's derived values disagree with its board");

    const Move read = textToMove(word.c_str(), side);
    fuzz::expect(read == 0 || ((read >> 8) < 64 && (read & 0xff) < 64),
                 "a game-file move text reads off the board");
  }

  while (gameLength > 0) takeBackMove();
  fuzz::expect(Snapshot::take() == start, "undoing every move does not give back the start");
  fuzz::expectConsistent("the position after undo disagrees with its board");
  return 0;
}
