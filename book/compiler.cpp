// The book compiler: reads the text book line by line, plays every line on the real board
// from the starting position and merges each position reached, with the move played from it,
// into the binary book. Then opens the binary book for the lookup.

#include "book/compiler.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "position/board.h"
#include "position/legality.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "search/search.h"
#include "base/catalogue.h"
#include "position/notation.h"
#include "base/datafolder.h"
#include "base/settings.h"

int bookFile = -1;
int32_t bookUsed = 0, bookSlots = 0, bookBytes = 0;

namespace {

// Hash words of the position before the move readBookMove made last.
uint32_t savedKey = 0;
uint32_t savedCheck = 0;

// ---------------------------------------------------------------------------------------------
// The file: fixed little-endian layout whatever the host.

void putWord16(unsigned char* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void putWord32(unsigned char* p, uint32_t v) {
  putWord16(p, uint16_t(v));
  putWord16(p + 2, uint16_t(v >> 16));
}
uint16_t getWord16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t getWord32(const unsigned char* p) { return getWord16(p) | uint32_t(getWord16(p + 2)) << 16; }

bool readHeader(int file, BookHeader& header) {
  unsigned char bytes[BOOK_HEADER_SIZE];
  if (pread(file, bytes, sizeof bytes, 0) != BOOK_HEADER_SIZE) return false;
  header.used = int32_t(getWord32(bytes));
  header.slots = int32_t(getWord32(bytes + 4));
  header.bytes = int32_t(getWord32(bytes + 8));
  return true;
}

void writeHeader(int file, const BookHeader& header) {
  unsigned char bytes[BOOK_HEADER_SIZE];
  putWord32(bytes, uint32_t(header.used));
  putWord32(bytes + 4, uint32_t(header.slots));
  putWord32(bytes + 8, uint32_t(header.bytes));
  [[maybe_unused]] ssize_t written = pwrite(file, bytes, sizeof bytes, 0);
}

void writeRecord(int64_t offset, const BookRecord& record) {
  unsigned char bytes[BOOK_RECORD_SIZE];
  putWord32(bytes, record.check);
  putWord16(bytes + 4, record.keyHigh);
  putWord16(bytes + 6, record.move);
  putWord16(bytes + 8, record.next);
  putWord16(bytes + 10, record.count);
  [[maybe_unused]] ssize_t written = pwrite(bookFile, bytes, sizeof bytes, offset);
}

// A header that would make the probe arithmetic meaningless: a size that disagrees with the
// slot count, no slots at all (every home slot is a division by it), or a negative count.
bool headerIsBad(const BookHeader& header) {
  return header.slots <= 0 || header.used < 0 ||
         int64_t(header.bytes) != int64_t(header.slots) * BOOK_RECORD_SIZE;
}

// Writes a new binary book, the header and `slots` empty records, into the open file.
bool writeEmptyBook(int file) {
  BookHeader header{0, bookSize, bookSize * BOOK_RECORD_SIZE};
  writeHeader(file, header);
  static const unsigned char zeros[BOOK_RECORD_SIZE * 1024] = {};
  int64_t offset = BOOK_HEADER_SIZE;
  int64_t end = BOOK_HEADER_SIZE + int64_t(header.bytes);
  while (offset < end) {
    int64_t chunk = end - offset < int64_t(sizeof zeros) ? end - offset : int64_t(sizeof zeros);
    if (pwrite(file, zeros, size_t(chunk), offset) != chunk) return false;
    offset += chunk;
  }
  return true;
}

enum class Creation { Created, Exists, Failed };

// Creates the binary book whole, so that a start running beside this one never sees it half
// written: the empty book is written under a temporary name and linked to its own name, which
// fails when another start was first.
Creation createBinaryBook(const char* name) {
  if (bookSize <= 0 || bookSize > (INT32_MAX - BOOK_HEADER_SIZE) / BOOK_RECORD_SIZE) return Creation::Failed;
  std::string temporary = std::string(name) + ".XXXXXX";
  int file = mkstemp(temporary.data());
  if (file < 0) return Creation::Failed;
  mode_t mask = umask(0);
  umask(mask);
  fchmod(file, 0644 & ~mask);
  bool written = writeEmptyBook(file);
  close(file);
  int linked = written ? link(temporary.c_str(), name) : -1;
  int linkError = errno;
  unlink(temporary.c_str());
  if (!written) return Creation::Failed;
  if (linked != 0 && linkError == EEXIST) return Creation::Exists;
  if (linked != 0) {
    // A file system without links: the book is written in place.
    file = open(name, O_RDWR | O_CREAT | O_EXCL, 0644);
    if (file < 0) return errno == EEXIST ? Creation::Exists : Creation::Failed;
    written = writeEmptyBook(file);
    close(file);
    if (!written) return Creation::Failed;
  }
  printf("creating bookfile %s  %ld %ld\n", name, long(bookSize) * BOOK_RECORD_SIZE, long(bookSize));
  return Creation::Created;
}

enum class MergeTarget { Open, Unavailable, BadFormat };

// Opens the binary book for merging, creating it when it does not exist, and holds an
// exclusive lock on it: a second start in the same directory waits here until the first has
// merged, so that no count update is lost.
MergeTarget openBinaryBookForMerge(const char* name) {
  bookFile = open(name, O_RDWR);
  if (bookFile < 0 && errno == ENOENT) {
    if (createBinaryBook(name) == Creation::Failed) return MergeTarget::Unavailable;
    bookFile = open(name, O_RDWR);
  }
  if (bookFile < 0) return MergeTarget::Unavailable;
  while (flock(bookFile, LOCK_EX) != 0 && errno == EINTR) {
  }
  BookHeader header;
  if (!readHeader(bookFile, header) || headerIsBad(header)) {
    close(bookFile);
    bookFile = -1;
    return MergeTarget::BadFormat;
  }
  bookUsed = header.used;
  bookSlots = header.slots;
  bookBytes = header.bytes;
  return MergeTarget::Open;
}

// ---------------------------------------------------------------------------------------------
// The text book's fingerprint. A text book is merged once: the binary book keeps, after its
// last slot, the fingerprint of the text last merged into it (with the ply limit it was merged
// with), and a start that finds the same text does not count its lines again. A binary book
// without the fingerprint (one written before it was kept) is merged once more and gets it.

constexpr unsigned char FINGERPRINT_TAG[4] = {'V', 'M', 'T', 'B'};

uint64_t textFingerprint(FILE* text) {
  uint64_t hash = 0xcbf29ce484222325ull;  // 64-bit FNV-1a
  auto mix = [&hash](unsigned char c) { hash = (hash ^ c) * 0x100000001b3ull; };
  int c;
  while ((c = getc(text)) != EOF) mix(static_cast<unsigned char>(c));
  for (int shift = 0; shift < 32; shift += 8) mix(static_cast<unsigned char>(uint32_t(bookMaxPlies) >> shift));
  rewind(text);
  return hash;
}

int64_t fingerprintOffset() { return BOOK_HEADER_SIZE + int64_t(bookBytes); }

bool fingerprintMatches(uint64_t fingerprint) {
  unsigned char bytes[BOOK_RECORD_SIZE];
  if (pread(bookFile, bytes, sizeof bytes, fingerprintOffset()) != BOOK_RECORD_SIZE) return false;
  if (memcmp(bytes, FINGERPRINT_TAG, sizeof FINGERPRINT_TAG) != 0) return false;
  return (uint64_t(getWord32(bytes + 8)) << 32 | getWord32(bytes + 4)) == fingerprint;
}

void writeFingerprint(uint64_t fingerprint) {
  unsigned char bytes[BOOK_RECORD_SIZE];
  memcpy(bytes, FINGERPRINT_TAG, sizeof FINGERPRINT_TAG);
  putWord32(bytes + 4, uint32_t(fingerprint));
  putWord32(bytes + 8, uint32_t(fingerprint >> 32));
  [[maybe_unused]] ssize_t written = pwrite(bookFile, bytes, sizeof bytes, fingerprintOffset());
}

// ---------------------------------------------------------------------------------------------
// The merge.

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
      computerSide = opponentSide;
      opponentSide ^= 1;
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

// ---------------------------------------------------------------------------------------------
// The text book reader.

bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isUpper(int c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isTitleStart(int c) { return c == '#' || c == '[' || c == '%'; }
bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
int toLower(int c) { return isUpper(c) ? c - 'A' + 'a' : c; }

// One character with the comments in parentheses and braces dropped. The character after a
// closing bracket is returned as it is, even if it opens another comment.
int readFiltered(FILE* text) {
  int c = getc(text);
  if (c != '(' && c != '{') return c;
  int closing = c == '(' ? ')' : '}';
  do c = getc(text);
  while (c != EOF && c != closing);
  return c == EOF ? EOF : getc(text);
}

// Reads the rest of a title line begun by `first`; lines beginning with "[" that follow a
// "[" line are joined to it. False at end of file.
bool readTitle(FILE* text, int first, char* title) {
  int length = 0;
  bool joining = first == '[';
  int c = first;
  for (;;) {
    while (c != '\n') {
      if (c == EOF) {
        title[length] = '\0';
        return false;
      }
      if (c != '\r' && length < BOOK_TITLE_SIZE - 1) title[length++] = char(c);
      c = readFiltered(text);
    }
    if (!joining) break;
    do c = getc(text);
    while (c == ' ' || c == '\t');
    if (c != '[') {
      if (c != EOF) ungetc(c, text);
      break;
    }
  }
  title[length] = '\0';
  return true;
}

// Skips to the end of the line, brackets included. False at end of file.
bool skipLine(FILE* text) {
  int c;
  do c = getc(text);
  while (c != '\n' && c != EOF);
  return c != EOF;
}

bool isResultWord(const char* token) {
  static const char* const results[] = {"draw", "Draw", "1-0", "0-1", "2-1/2", "1/2-1/2"};
  for (const char* result : results)
    if (strcmp(token, result) == 0) return true;
  return false;
}

// Castling is written in the king's coordinates, which is how the castling move reads in its
// second text form.
bool replaceCastlingWord(char* token, int side) {
  static const char* const shortWords[] = {"o-o", "OO", "O-O", "0-0"};
  static const char* const longWords[] = {"o-o-o", "OOO", "O-O-O", "0-0-0"};
  int kingTo = -1;
  for (const char* word : shortWords)
    if (strcmp(token, word) == 0) kingTo = 6;
  for (const char* word : longWords)
    if (strcmp(token, word) == 0) kingTo = 2;
  if (kingTo < 0) return false;
  int rankBase = side == BLACK ? 56 : 0;
  moveToText(rankBase + 4, rankBase + kingTo, 0);
  strcpy(token, coordinateText);
  return true;
}

enum class TokenStart { Token, LineEnds, EndOfFile };

// Step 3 of reading a move: skips move numbers and characters that cannot begin a move until a
// token begins. On Token, c is the next character of the token and token holds what has been
// read of it already (the digits of a token that begins with digits).
TokenStart findTokenStart(FILE* text, int& c, char* token, int& length) {
  bool afterDot = false;
  length = 0;
  for (;;) {
    if (c == EOF) return TokenStart::EndOfFile;
    if (isLetter(c) || c == ';') return TokenStart::Token;
    if (isDigit(c)) {
      // A run of digits followed by "." is a move number, whatever digits it holds.
      while (isDigit(c)) {
        if (length < BOOK_TOKEN_SIZE - 1) token[length++] = char(c);
        c = readFiltered(text);
      }
      token[length] = '\0';
      if (c == '.') {
        afterDot = true;
        length = 0;
        continue;
      }
      // "0-0", "0-1", and the results "1-0", "1/2-1/2" and "2-1/2" are read whole.
      if (token[0] == '0' || afterDot || c == '-' || c == '/') return TokenStart::Token;
      length = 0;
      continue;
    }
    if (afterDot && c != '.' && !isBlank(c)) return TokenStart::Token;
    if (c == '\n') {
      c = readFiltered(text);
      if (isTitleStart(c)) {
        ungetc(c, text);
        return TokenStart::LineEnds;
      }
      continue;
    }
    c = readFiltered(text);
  }
}

enum class TokenEnd { Plain, Bad, EndOfFile };

// Step 4: reads the token from c on, dropping annotation characters. A "?" ends the token and
// marks the move as bad; an upper-case letter other than "O" begins the next token.
TokenEnd readToken(FILE* text, int c, char* token, int& length) {
  for (;;) {
    if (c == EOF) return TokenEnd::EndOfFile;
    if (c == '?') {
      token[length] = '\0';
      return TokenEnd::Bad;
    }
    if (c == '\n' || c == ' ' || c == '\t') break;
    if (length > 0 && isUpper(c) && c != 'O') {
      ungetc(c, text);
      break;
    }
    if (c == '=') {
      c = readFiltered(text);
      if (c == EOF) return TokenEnd::EndOfFile;
      c = toLower(c);
      continue;
    }
    bool dropped = c == '!' || c == '+' || c == '#' || c == '%' || c == '\r' || c == 'x';
    if (!dropped && length < BOOK_TOKEN_SIZE - 1) token[length++] = char(c);
    c = readFiltered(text);
  }
  token[length] = '\0';
  return TokenEnd::Plain;
}

// After a move that cannot be read, the rest of the game line is skipped up to the next title.
int abandonLine(FILE* text, const char* title) {
  printf("%s \n", title);
  int c;
  do c = readFiltered(text);
  while (c != '[' && c != '#' && c != EOF);
  if (c == EOF) return -1;
  ungetc(c, text);
  return 0;
}

bool isUnderpromotion(const TreeEntry& entry) {
  return (entry.flags & PROMOTE) && (entry.flags & PROMOTE_PIECE) != QUEEN;
}

char pieceLetter(int k, int piece) {
  const char* letters = message(k);
  return piece < int(strlen(letters)) ? letters[piece] : '?';
}

// What a book writer needs to find a wrong move: the token, the legal moves and the board.
void printParseDiagnostic(const char* token, int plyCount, int matches) {
  printf("matches = %d\n", matches);
  printf("inout move is :%s:move number %d side %s\n", token, plyCount / 2 + 1,
         plyCount % 2 ? "black" : "white");
  printf("legal moves are \n");
  for (int i = plyStart[2]; i < plyStart[3]; ++i) {
    moveToText(moveTree[i].from, moveTree[i].to, moveTree[i].flags);
    printf("%s %s %s %s %s\n", coordinateText, shortText, rankFormText, fileFormText, fullFormText);
  }
  printf("\n current board is\n");
  for (int rank = 7; rank >= 0; --rank) {
    for (int file = 0; file < 8; ++file) {
      Square s = makeSquare(rank, file);
      if (colorAt[s] == NEUTRAL)
        printf(" -");
      else
        printf(" %c", pieceLetter(colorAt[s] == WHITE ? 1 : 2, pieceAt[s]));
    }
    printf("\n");
  }
  printf("\n\n");
}

}  // namespace

bool readBookRecord(int64_t offset, BookRecord& record) {
  unsigned char bytes[BOOK_RECORD_SIZE];
  if (bookFile < 0 || pread(bookFile, bytes, sizeof bytes, offset) != BOOK_RECORD_SIZE) return false;
  record.check = getWord32(bytes);
  record.keyHigh = getWord16(bytes + 4);
  record.move = getWord16(bytes + 6);
  record.next = getWord16(bytes + 8);
  record.count = getWord16(bytes + 10);
  return true;
}

int parseBookMove(const char* token, int plyCount, Move& move) {
  move = 0;
  generateLegalMoves(opponentSide, 2);
  int matches = 0;
  int matched = -1;
  // A book is read in the program's letters and, when a move does not read in them, in the
  // English letters books are written in (the shipped one among them). No move reads as two
  // different moves that way: the piece letters of a language name no other piece in English.
  const bool english = usesEnglishLetters();
  for (int pass = english ? 1 : 0; pass < 2 && matches == 0; ++pass) {
    // A pawn move has empty file and full forms: an empty token ("x" alone) names no move.
    for (int i = plyStart[2]; i < plyStart[3] && token[0] != '\0'; ++i) {
      const TreeEntry& entry = moveTree[i];
      // Every text form of a move names its destination file, except the castling words:
      // a token without that letter cannot match, and the texts need not be built.
      const char fileLetter = pass == 0 ? pieceLetter(3, fileOf(entry.to)) : char('a' + fileOf(entry.to));
      if (!(entry.flags & CASTLE) && !strchr(token, fileLetter)) continue;
      if (pass == 0)
        moveToText(entry.from, entry.to, entry.flags);
      else
        moveToTextInEnglish(entry.from, entry.to, entry.flags);
      if (strcmp(token, coordinateText) == 0 || strcmp(token, shortText) == 0 ||
          strcmp(token, rankFormText) == 0 || strcmp(token, fileFormText) == 0 ||
          strcmp(token, fullFormText) == 0) {
        ++matches;
        matched = i;
      }
    }
  }
  if (matches == 1 && isUnderpromotion(moveTree[matched])) {
    // A record keeps only the two squares of its move, and the lookup promotes to a queen.
    printMessage(305, token);
    return 0;
  }
  if (matches == 1) {
    TreeEntry entry = moveTree[matched];
    UndoInfo undo = makeMove(opponentSide, entry);
    if (squareAttacked(pieceSquares[opponentSide][0], computerSide)) {
      unmakeMove(opponentSide, entry, undo);
      printMessage(77);
      printf("\n");
    } else {
      move = makeMoveCode(entry.from, entry.to);
      moveToText(entry.from, entry.to, 0);
      return 1;
    }
  } else {
    printMessage(75, token);
  }
  printParseDiagnostic(token, plyCount, matches);
  return 0;
}

int readBookMove(FILE* textFile, int side, int plyCount, char* title, Move& move) {
  move = 0;
  char token[BOOK_TOKEN_SIZE];
  for (;;) {
    int c;
    do c = readFiltered(textFile);
    while (isBlank(c));
    if (c == EOF) return -1;
    if (isTitleStart(c)) return readTitle(textFile, c, title) ? 0 : -1;

    int length = 0;
    switch (findTokenStart(textFile, c, token, length)) {
      case TokenStart::EndOfFile: return -1;
      case TokenStart::LineEnds: return 0;
      case TokenStart::Token: break;
    }
    // A comment to the end of the line; the game goes on after it (only a title ends a game).
    if (length == 0 && (c == '!' || c == ';')) {
      if (!skipLine(textFile)) return -1;
      continue;
    }
    TokenEnd end = readToken(textFile, c, token, length);
    if (end == TokenEnd::EndOfFile) return -1;
    if (isResultWord(token)) continue;
    if (!replaceCastlingWord(token, side) && length > 0 && isUpper(token[length - 1]))
      token[length - 1] = char(toLower(token[length - 1]));

    // The game record holds a bounded number of moves; a longer line cannot be played.
    if (gameLength >= MAX_GAME_MOVES) {
      printMessage(306, MAX_GAME_MOVES);
      if (end == TokenEnd::Bad) readFiltered(textFile);
      return abandonLine(textFile, title);
    }
    savedKey = hashKey;
    savedCheck = hashCheck;
    int parsed = parseBookMove(token, plyCount, move);
    if (end == TokenEnd::Bad) {
      move |= 0x8000;
      readFiltered(textFile);
    }
    if (!parsed) return abandonLine(textFile, title);
    return 1;
  }
}

void resetForBook() {
  opponentSide = WHITE;
  computerSide = BLACK;
  resetSettingsToStart();
  for (int s = 0; s < 64; ++s) {
    movedCount[s] = 0;
    pieceAt[s] = initialPieces[s];
    colorAt[s] = initialColors[s];
  }
  generatedMoves = 0;
  gameLength = 0;
  castled[WHITE] = castled[BLACK] = 0;
  recaptureSquare[0] = 0;
  seventhRankPush[0] = 0;
  // The lines played leave their traces in the game state a new game starts from: the last
  // irreversible move and the repetition filter must be those of an empty game.
  lastIrreversible = 1;
  std::memset(repetitionCount, 0, sizeof repetitionCount);
  recomputeStatistics();
}

namespace {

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

// Whether the binary book `name` was merged from exactly this text (and nothing else).
bool builtFrom(const std::string& name, FILE* text) {
  const int file = open(name.c_str(), O_RDONLY);
  if (file < 0) return false;
  BookHeader header;
  unsigned char bytes[BOOK_RECORD_SIZE];
  const bool read = readHeader(file, header) && !headerIsBad(header) &&
                    pread(file, bytes, sizeof bytes, BOOK_HEADER_SIZE + int64_t(header.bytes)) == BOOK_RECORD_SIZE;
  close(file);
  if (!read || memcmp(bytes, FINGERPRINT_TAG, sizeof FINGERPRINT_TAG) != 0) return false;
  return (uint64_t(getWord32(bytes + 8)) << 32 | getWord32(bytes + 4)) == textFingerprint(text);
}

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
  bookMissesLeft = 8;
  resetForBook();
  if (bookUsed == 0) bookMissesLeft = 0;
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
  bookMissesLeft = 0;
  resetForBook();
}
