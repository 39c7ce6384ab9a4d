// The binary book reader: the input is the binary book "velmarch.dat". It is opened for
// probing and asked for the moves of the opening positions (the probe and the listing);
// then a small text book is merged into it, which reads, rewrites and extends its records,
// and the book is asked again.

#include <unistd.h>

#include "book/lookup.h"
#include "fuzz_support.h"
#include "position/makemove.h"

namespace {

constexpr const char* TEXT_BOOK =
    "[Open games]\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7\n"
    "[Closed games]\n1. d4 d5 2. c4 e6? 3. Nc3 Nf6\n"
    "[Flank]\n1. c4 e5 2. Nc3 Nf6 3. g3 d5 4. cxd5 Nxd5\n";

// Plays the moves given in coordinates (e2e4 ...) and asks the book in each position.
void askAlong(std::initializer_list<const char*> line) {
  int side = WHITE;
  TreeEntry played[16];
  UndoInfo undo[16];
  int count = 0;
  for (const char* text : line) {
    listBookMoves(side);
    plyStart[1] = 0;
    generateLegalMoves(side, 1);
    bookMissesLeft = 8;
    probeBook(side);
    fuzz::expect(
        predictedReply == 0 || ((predictedReply >> 8) < 64 && (predictedReply & 0xff) < 64),
        "the book predicts a reply off the board");
    // probeBook reorders the root moves: find the move of the line again.
    generateLegalMoves(side, 1);
    const int from = (text[1] - '1') * 8 + (text[0] - 'a'),
              to = (text[3] - '1') * 8 + (text[2] - 'a');
    int found = -1;
    for (int i = plyStart[1]; i < plyStart[2]; ++i)
      if (moveTree[i].from == from && moveTree[i].to == to) found = i;
    if (found < 0 || count == 16) break;
    played[count] = moveTree[found];
    undo[count] = makeMove(side, played[count]);
    ++count;
    side ^= 1;
  }
  while (count > 0) {
    --count;
    side ^= 1;
    unmakeMove(side, played[count], undo[count]);
  }
}

void askTheBook() {
  askAlong({"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6"});
  askAlong({"d2d4", "d7d5", "c2c4", "e7e6", "b1c3"});
  askAlong({"c2c4", "e7e5", "b1c3", "g8f6"});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpWorld();
  fuzz::InWorkDirectory here;
  fuzz::resetWorld();
  std::remove("velmarch.book");
  fuzz::writeFile("velmarch.dat", data, size);

  if (openBook()) {
    askTheBook();
    fuzz::writeFile("velmarch.book", TEXT_BOOK);
    if (openBook()) askTheBook();
    std::remove("velmarch.book");
  }

  if (bookFile >= 0) close(bookFile);
  bookFile = -1;
  bookUsed = 0;
  std::remove("velmarch.dat");
  return 0;
}
