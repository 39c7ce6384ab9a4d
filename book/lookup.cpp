// The book at the board: a weighted random choice among the book moves of the root position,
// and the listing of a position's book moves.

#include "book/lookup.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include <unistd.h>

#include "book/binarybook.h"
#include "position/board.h"
#include "position/hashing.h"
#include "search/search.h"
#include "search/selection.h"
#include "position/notation.h"
#include "base/settings.h"

namespace {

// Records of one position gathered per probe; a position with more book moves than this
// offers only its first ones.
constexpr int MAX_CANDIDATES = 128;

bool bookIsOpen() { return bookFile >= 0 && bookUsed > 0 && bookSlots > 0; }

// Walks the probe chain of the current position for `side` to move, handing each record of
// the position to visit, until an empty slot, the position's newest record, or one full round
// of the table. visit returns false to stop early. Returns true when the walk ended on the
// newest record.
template <typename Visit>
bool walkPositionRecords(int side, Visit visit) {
  uint16_t keyHigh = bookKeyHigh(hashKey, side);
  int64_t offset = bookHomeOffset(hashKey, bookSlots);
  for (int32_t step = 0; step < bookSlots; ++step, offset = bookNextOffset(offset, bookBytes)) {
    BookRecord record;
    if (!readBookRecord(offset, record) || record.move == 0) return false;
    if (record.keyHigh != keyHigh || record.check != hashCheck) continue;
    if (!visit(record)) return false;
    if (record.move & BOOK_LAST) return true;
  }
  return false;
}

// The root move between the squares of a book record. A record holds no promotion piece, and
// the book only stores promotions to a queen.
int rootMoveIndex(int code) {
  for (int i = plyStart[1]; i < plyStart[2]; ++i) {
    const TreeEntry& entry = moveTree[i];
    if (makeMoveCode(entry.from, entry.to) != code) continue;
    if (!(entry.flags & PROMOTE) || (entry.flags & PROMOTE_PIECE) == QUEEN) return i;
  }
  return -1;
}

// Spreads every bit of value over the whole word, so that values that differ in a few bits
// give unrelated results.
uint32_t mixBits(uint32_t value) {
  value ^= value >> 16;
  value *= 0x85ebca6bu;
  value ^= value >> 13;
  value *= 0xc2b2ae35u;
  value ^= value >> 16;
  return value;
}

// The generator is seeded from the clock at every probe so that games differ; the seconds
// alone would give every probe of the same second the same choice. Probes close together
// read nanoseconds that differ in a few bits, which would draw related first moves of the
// generator: the seed is mixed first.
void seedFromClock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  seedRandom(mixBits(uint32_t(now.tv_sec) ^ uint32_t(now.tv_nsec) * 2654435761u ^
                     uint32_t(getpid()) << 16));
}

// A draw in 0..total-1 from two 16-bit draws, so that any total of up to 128 counts is covered.
uint32_t drawBelow(uint32_t total) {
  uint32_t high = nextRandom();
  uint32_t low = nextRandom();
  return (high << 16 | low) % total;
}

int bookMiss() {
  countBookMiss();
  return 0;
}

}  // namespace

int probeBook(int side) {
  int rootCount = plyStart[2] - plyStart[1];
  seedFromClock();
  if (!bookIsOpen()) return bookMiss();

  BookRecord candidates[MAX_CANDIDATES];
  int found = 0;
  walkPositionRecords(side, [&](const BookRecord& record) {
    candidates[found++] = record;
    return found < MAX_CANDIDATES;
  });
  if (found == 0) return bookMiss();

  // A bad move is pushed to the bottom of the root list so that neither the book nor the search
  // plays it, unless it is the only move left.
  uint32_t total = 0;
  for (int k = 0; k < found; ++k) {
    if (candidates[k].move & BOOK_BAD) {
      int i = rootMoveIndex(candidates[k].move & 0x3f3f);
      if (i >= 0) {
        if (--rootCount != 0) moveTree[i].score = EXCLUDED_SCORE;
        pickBest(plyStart[1], plyStart[2] - 1);
      }
    } else {
      total += candidates[k].count;
    }
  }
  if (total == 0) return bookMiss();

  uint32_t r = drawBelow(total);
  const BookRecord* chosen = &candidates[0];
  for (int k = 0; k < found; ++k) {
    if (candidates[k].move & BOOK_BAD) continue;
    if (r < candidates[k].count) {
      chosen = &candidates[k];
      break;
    }
    r -= candidates[k].count;
  }

  int code = chosen->move & 0x3f3f;
  int i = rootMoveIndex(code);
  if (i >= 0) {
    moveTree[i].score = 0;
    moveTree[i].flags |= BOOK;
  }
  pickBest(plyStart[1], plyStart[2] - 1);
  const TreeEntry& first = moveTree[plyStart[1]];
  if (first.score != 0 || makeMoveCode(first.from, first.to) != code) {
    // The search will choose among these moves: none of them comes from the book.
    for (int j = plyStart[1]; j < plyStart[2]; ++j) moveTree[j].flags &= ~BOOK;
    return bookMiss();
  }
  expectReply(chosen->next & 0x3f3f);
  return 1;
}

void listBookMoves(int side, BookListing framing) {
  const bool frontEnd = framing == BookListing::FrontEnd;
  if (!bookIsOpen()) {
    if (frontEnd) printf("\n");
    return;
  }
  if (!frontEnd) printf("\n");
  bool complete = walkPositionRecords(side, [](const BookRecord& record) {
    char moveText[MOVE_TEXT_SIZE + 1];
    moveToText((record.move >> 8) & 0x3f, record.move & 0x3f, 0);
    strcpy(moveText, shortText);
    if (record.move & BOOK_BAD) strcat(moveText, "?");
    moveToText((record.next >> 8) & 0x3f, record.next & 0x3f, 0);
    printf("\t%s\t%s\t%d\n", moveText, shortText, int(record.count));
    return true;
  });
  if (complete || frontEnd) printf("\n");
}
