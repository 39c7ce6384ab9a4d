// The book compiler: plays every line of the text book on the real board from the starting
// position and merges each position reached, with the move played from it, into the binary
// book. Then opens the binary book for the lookup.

#include "book/compiler.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "book/textbook.h"
#include "position/board.h"
#include "base/catalogue.h"
#include "base/datafolder.h"
#include "base/settings.h"

namespace {

// The record of the last stored position and move, kept because its next move is only known
// once the line goes on.
struct PendingRecord {
  BookRecord record;
  int64_t offset;
  bool pending;
};

void flushPending(PendingRecord& buffer) {
  if (buffer.pending) writeRecord(buffer.offset, buffer.record);
  buffer.pending = false;
}

enum class StoreResult { Stored, Full };

// Counts the move `code` (with 0x8000 for a "?" move) in the position saved before it.
StoreResult storeBookMove(Move code, int side, PendingRecord& buffer) {
  uint16_t keyHigh = bookKeyHigh(savedKey, side);
  uint16_t wanted = uint16_t(code & 0x7fff);
  // The position's newest record so far, which gives up its mark to a new move. It is only
  // written once a slot for the new move is found, so that a full table keeps its marks.
  BookRecord newest{};
  int64_t newestOffset = -1;
  int64_t offset = bookHomeOffset(savedKey, bookSlots);
  for (int32_t step = 0; step < bookSlots; ++step, offset = bookNextOffset(offset, bookBytes)) {
    BookRecord record;
    if (!readBookRecord(offset, record) || record.move == 0) {
      if (newestOffset >= 0) writeRecord(newestOffset, newest);
      ++bookUsed;
      buffer.record = {savedCheck, keyHigh, uint16_t(code | BOOK_LAST), 0, 1};
      buffer.offset = offset;
      buffer.pending = true;
      return StoreResult::Stored;
    }
    if (record.keyHigh != keyHigh || record.check != savedCheck) continue;
    if ((record.move & 0x3fff) == wanted) {
      if (record.count < BOOK_COUNT_LIMIT) ++record.count;
      if (code & 0x8000) record.move |= BOOK_BAD;
      buffer.record = record;
      buffer.offset = offset;
      buffer.pending = true;
      return StoreResult::Stored;
    }
    if (record.move & BOOK_LAST) {
      if (newestOffset >= 0) writeRecord(newestOffset, newest);  // a second mark: damaged book
      record.move &= ~BOOK_LAST;
      newest = record;
      newestOffset = offset;
    }
  }
  return StoreResult::Full;
}

// Plays every line of the text book and merges it; the board ends wherever the last line ended.
void mergeTextBook(FILE* text, const char* binaryName) {
  static char title[BOOK_TITLE_SIZE];
  title[0] = '\0';
  PendingRecord buffer{};
  resetForBook();
  int side = WHITE;
  int plies = 0;
  Move code = 0;
  int result = readBookMove(text, side, plies, title, code);
  while (result >= 0) {
    if (result == 1) {
      ++plies;
      if (plies < bookMaxPlies + 2) {
        if (plies > 1) buffer.record.next = uint16_t(code & 0x3f3f);
        if (plies < bookMaxPlies + 1) {
          flushPending(buffer);
          if (storeBookMove(code, side, buffer) == StoreResult::Full) {
            printMessage(304, binaryName, long(bookUsed));
            break;
          }
        }
      }
      swapSides();
      side ^= 1;
    } else if (plies > 0) {
      flushPending(buffer);
      resetForBook();
      plies = 0;
      side = WHITE;
    }
    result = readBookMove(text, side, plies, title, code);
  }
  flushPending(buffer);
}

struct CloseFile {
  void operator()(FILE* f) const { fclose(f); }
};
using TextFile = std::unique_ptr<FILE, CloseFile>;

// The text book: the one named by -b, else velmarch.book in the working folder, else the one
// installed with the program (installed is then set).
TextFile openTextBook(bool& installed) {
  installed = false;
  TextFile text;
  if (!textBookName.empty()) text.reset(fopen(textBookName.c_str(), "r"));
  if (!text) text.reset(fopen("velmarch.book", "r"));
  if (text) return text;
  const std::string shipped = installedDataFile("velmarch.book");
  if (!shipped.empty()) text.reset(fopen(shipped.c_str(), "r"));
  installed = text != nullptr;
  return text;
}

// Merges the text into the binary book `name` (created when missing) unless that text was
// merged into it before. The file is closed again afterwards.
MergeTarget mergeInto(FILE* text, const std::string& name) {
  const MergeTarget target = openBinaryBookForMerge(name.c_str());
  if (target != MergeTarget::Open) return target;
  const uint64_t fingerprint = textFingerprint(text);
  if (!fingerprintMatches(fingerprint)) {
    mergeTextBook(text, name.c_str());
    writeHeader(bookFile, BookHeader{bookUsed, bookSlots, bookBytes});
    writeFingerprint(fingerprint);
  }
  close(bookFile);  // and with it the lock
  bookFile = -1;
  return MergeTarget::Open;
}

bool fileExists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }

// The binary book of a text for a user whose working folder cannot hold one: kept in the
// user's cache folder under the text's fingerprint, so that each text has its own.
std::string cachedBookName(FILE* text) {
  const std::string folder = userCacheFolder();
  if (folder.empty()) return {};
  char name[64];
  snprintf(name, sizeof name, "/book-%016llx.dat", static_cast<unsigned long long>(textFingerprint(text)));
  return folder + name;
}

std::string damagedBook;  // the binary book openBook found damaged

}  // namespace

bool stopOnDamagedBook = true;

bool openBook() {
  if (bookFile >= 0) close(bookFile);
  bookFile = -1;
  damagedBook.clear();

  // The book probed from here on: normally the one merged in the working folder. Without a
  // book of its own there (no text, no binary book, no -B) the binary book installed beside
  // the installed text is played as it is: it was built from that very text.
  std::string probed = binaryBookName;
  {
    bool textInstalled = false;
    TextFile text = openTextBook(textInstalled);
    const std::string shippedBook = text ? installedDataFile("velmarch.dat") : std::string();
    const bool ownBinary = binaryBookName != DEFAULT_BINARY_BOOK || fileExists(binaryBookName);
    if (!text) {
      // Nothing to merge: the binary book is only opened.
    } else if (textInstalled && !shippedBook.empty() && !ownBinary) {
      probed = shippedBook;
    } else {
      switch (mergeInto(text.get(), binaryBookName)) {
        case MergeTarget::BadFormat:
          damagedBook = binaryBookName;
          return false;
        case MergeTarget::Open:
          break;
        case MergeTarget::Unavailable: {
          // The working folder cannot hold the book (or the book there cannot be written).
          if (fileExists(binaryBookName)) {
            printErrorMessage(293, binaryBookName.c_str());
            break;
          }
          // The installed binary book serves the installed text, and a copy of it.
          if (!shippedBook.empty() && (textInstalled || builtFrom(shippedBook, text.get()))) {
            probed = shippedBook;
          } else {
            probed = cachedBookName(text.get());
            const MergeTarget cached = probed.empty() ? MergeTarget::Unavailable : mergeInto(text.get(), probed);
            if (cached == MergeTarget::BadFormat) {
              damagedBook = probed;
              return false;
            }
            if (cached != MergeTarget::Open) probed.clear();
          }
          if (probed.empty())
            printErrorMessage(294, binaryBookName.c_str());
          else
            printErrorMessage(292, binaryBookName.c_str(), probed.c_str());
          break;
        }
      }
    }
  }

  // The binary book stays open for the lookup from here to the end of the process.
  bookUsed = 0;
  bookSlots = bookSize;
  bookBytes = 0;
  if (!probed.empty()) {
    bookFile = open(probed.c_str(), O_RDONLY);
    if (bookFile >= 0) {
      // A start merging beside this one holds the lock until its header is written.
      while (flock(bookFile, LOCK_SH) != 0 && errno == EINTR) {
      }
      BookHeader header;
      bool readable = readHeader(bookFile, header);
      flock(bookFile, LOCK_UN);
      if (!readable || headerIsBad(header)) {
        damagedBook = probed;
        return false;
      }
      bookUsed = header.used;
      bookSlots = header.slots;
      bookBytes = header.bytes;
    }
  }
  resetBookMisses();
  resetForBook();
  if (bookUsed == 0) leaveBook();
  return true;
}

void loadBook() {
  if (openBook()) return;
  // A damaged binary book is never repaired in place: its counts cannot be trusted. At the
  // console the program stops so that the user deletes it; a front end cannot show a
  // message, so the program plays on without a book and says why on the error output.
  if (stopOnDamagedBook) {
    printMessage(290, damagedBook.c_str());
    exit(1);
  }
  printErrorMessage(290, damagedBook.c_str());
  printErrorMessage(291);
  if (bookFile >= 0) close(bookFile);
  bookFile = -1;
  bookUsed = 0;
  bookSlots = bookSize;
  bookBytes = 0;
  leaveBook();
  resetForBook();
}
