// The text book compiler: the input is the text book "velmarch.book", merged into a new
// binary book of few slots (so that a full table is met too), then merged a second time
// into the book it made. The binary book must hold as many records as its header says,
// the second merge must find every position and move of the first, the board must be
// back at the start, and the book must answer the lookups of the opening positions.

#include <unistd.h>

#include "book/lookup.h"
#include "fuzz_support.h"
#include "position/makemove.h"

namespace {

constexpr int32_t SLOTS = 257;

int32_t recordsInFile() {
  int32_t used = 0;
  for (int64_t offset = BOOK_RECORD_SIZE; offset <= bookBytes; offset += BOOK_RECORD_SIZE) {
    BookRecord record;
    if (!readBookRecord(offset, record))
      fuzz::fault("a slot of the new binary book cannot be read");
    if (record.move != 0) ++used;
  }
  return used;
}

bool atStart() {
  for (Square s = 0; s < 64; ++s)
    if (pieceAt[s] != initialPieces[s] || colorAt[s] != initialColors[s] || movedCount[s] != 0)
      return false;
  return gameLength == 0 && opponentSide == WHITE && computerSide == BLACK;
}

// The book's answers for the starting position and the positions after each first move.
void askTheBook() {
  for (int side : {WHITE, BLACK}) listBookMoves(side);
  plyStart[1] = 0;
  generateLegalMoves(WHITE, 1);
  const int firstMoves = plyStart[2];
  TreeEntry moves[256];
  for (int i = 0; i < firstMoves && i < 256; ++i) moves[i] = moveTree[i];
  bookMissesLeft = 8;
  probeBook(WHITE);
  for (int i = 0; i < firstMoves && i < 256; ++i) {
    UndoInfo undo = makeMove(WHITE, moves[i]);
    listBookMoves(BLACK);
    plyStart[1] = 0;
    generateLegalMoves(BLACK, 1);
    probeBook(BLACK);
    unmakeMove(WHITE, moves[i], undo);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpWorld();
  fuzz::InWorkDirectory here;
  fuzz::resetWorld();
  bookSize = SLOTS;
  std::remove("velmarch.dat");
  fuzz::writeFile("velmarch.book", data, size);

  fuzz::expect(openBook(), "a new binary book has a bad format");
  fuzz::expect(bookSlots == SLOTS && bookBytes == SLOTS * BOOK_RECORD_SIZE,
               "the new book has the wrong size");
  fuzz::expect(bookUsed >= 0 && bookUsed <= SLOTS, "more records than slots");
  fuzz::expect(recordsInFile() == bookUsed,
               "the header's record count disagrees with the slots in use");
  fuzz::expect(atStart(), "the board is not back at the start after compiling");
  const int32_t firstUsed = bookUsed;

  fuzz::expect(openBook(), "a compiled binary book has a bad format");
  fuzz::expect(bookUsed == firstUsed, "a second merge of the same text adds records");
  fuzz::expect(recordsInFile() == bookUsed,
               "the header's record count disagrees after the second merge");
  askTheBook();

  std::remove("velmarch.book");
  std::remove("velmarch.dat");
  if (bookFile >= 0) close(bookFile);
  bookFile = -1;
  bookUsed = 0;
  return 0;
}
