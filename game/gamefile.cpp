// Game files (the whole state of a game, written and read back), position files (one line
// of FEN placement, read) and list files (a printable record, written).
//
// A file is read completely and checked before anything of the game in play changes: a file
// with a fault is reported and loads nothing, exactly like a file that cannot be opened.

#include "game/gamefile.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "eval/evaluate.h"
#include "game/newgame.h"
#include "game/pgn.h"
#include "game/takeback.h"
#include "game/turn.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/hashing.h"
#include "position/types.h"
#include "search/clock.h"
#include "search/search.h"
#include "search/selection.h"
#include "base/catalogue.h"
#include "base/input.h"
#include "base/text.h"
#include "position/notation.h"
#include "base/settings.h"

namespace {

// Every game the program can hold it can save and load again.
constexpr int MAX_SAVED_MOVES = MAX_GAME_MOVES;

// Centiseconds charged per move on top of the time measured: an hour is far beyond any use
// and keeps every charge of a long game inside the clock's range.
constexpr long MAX_MOVE_TIME_CHARGE = 360000;

constexpr int FILE_LINE_BUFFER = 256;  // 255 characters and the terminator
constexpr int HEADER_LINES = 6;  // lines 1 to 6 before the board
constexpr int GAP_LINES = 3;  // file letters and the two heading lines before the moves
constexpr uint16_t KNOWN_FLAGS =
    PROMOTE_PIECE | PROMOTE | CASTLE | EN_PASSANT | EXACT | PAWN_ADVANCE | CAPTURE | DRAW | BOOK;

// RAII for a C stream.
struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File openFile(const char* name, const char* mode) { return File(std::fopen(name, mode)); }

// Character i of message k, or '\0' when the text is shorter.
char letterOf(int k, int i) {
  const char* text = message(k);
  return text != nullptr && i >= 0 && i < static_cast<int>(std::strlen(text)) ? text[i] : '\0';
}

char firstOf(int k) { return letterOf(k, 0); }

// The piece type (PAWN..KING) whose letter in message k is c, or NO_PIECE.
int pieceOfLetter(int k, char c) {
  for (int i = PAWN; i <= KING; ++i)
    if (c == letterOf(k, i)) return i;
  return NO_PIECE;
}

// Catalogue texts are printf formats checked against their arguments when they are loaded.
void filePrint(FILE* file, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(file, format, arguments);
  va_end(arguments);
}

// Reads one line without its newline (and without a carriage return before it); the
// excess of a longer line is read and dropped. False at the end of the file.
bool readFileLine(FILE* file, char* line, int size) {
  int c = std::getc(file);
  if (c == EOF) {
    line[0] = '\0';
    return false;
  }
  int length = 0;
  while (c != EOF && c != '\n') {
    if (length < size - 1) line[length++] = static_cast<char>(c);
    c = std::getc(file);
  }
  if (length > 0 && line[length - 1] == '\r') --length;
  line[length] = '\0';
  return true;
}

// Word and column reading over one line; only the space counts as a blank, and nothing
// moves past the end of the line.
struct Cursor {
  const char* text;
  int length;
  int position = 0;

  explicit Cursor(const char* line, int column = 0)
      : text(line), length(static_cast<int>(std::strlen(line))) {
    moveOn(column);
  }
  char here() const { return position < length ? text[position] : '\0'; }
  bool atEnd() const { return position >= length; }
  void moveOn(int count) { position = position + count < length ? position + count : length; }
  void skipBlanks() {
    while (position < length && text[position] == ' ') ++position;
  }
  void skipWord() {
    while (position < length && text[position] != ' ') ++position;
    skipBlanks();
  }
  // A decimal number with an optional sign; false without digits or outside [low, high].
  bool readNumber(long& value, long low, long high) {
    int at = position;
    bool negative = false;
    if (at < length && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    if (at >= length || text[at] < '0' || text[at] > '9') return false;
    // Counted in 64 bits: a long may have only 32.
    long long magnitude = 0;
    bool tooLarge = false;
    for (; at < length && text[at] >= '0' && text[at] <= '9'; ++at) {
      if (magnitude > 100000000000LL) tooLarge = true;
      if (!tooLarge) magnitude = magnitude * 10 + (text[at] - '0');
    }
    position = at;
    if (tooLarge) return false;
    const long long number = negative ? -magnitude : magnitude;
    if (number < low || number > high) return false;
    value = static_cast<long>(number);
    return true;
  }
  bool readInt(int32_t& value, long low, long high) {
    long number = 0;
    if (!readNumber(number, low, high)) return false;
    value = static_cast<int32_t>(number);
    return true;
  }
  // A hexadecimal word of 32 bits, with or without the 0x in front.
  bool readHex(uint32_t& value) {
    int at = position;
    if (at + 1 < length && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) at += 2;
    uint64_t number = 0;
    int digits = 0;
    for (; at < length; ++at, ++digits) {
      char c = text[at];
      int digit = c >= '0' && c <= '9' ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) break;
      if (number <= 0xffffffffu) number = number * 16 + static_cast<uint64_t>(digit);
    }
    position = at;
    if (digits == 0 || number > 0xffffffffu) return false;
    value = static_cast<uint32_t>(number);
    return true;
  }
};

// Reads a file name from the user: the first word of the next line, empty when that line is
// blank (the caller then takes the default name) or input has ended. A name longer than the
// name buffers is refused (returns false) rather than cut to another file's name.
bool askFileName(char* name, int size) {
  printMessage(63);
  std::fputs("\n", stdout);
  char answer[2 * FILE_NAME_BUFFER];
  if (!readLine(answer, sizeof answer)) answer[0] = '\0';
  const char* start = answer;
  while (isBlank(*start)) ++start;
  size_t length = 0;
  while (start[length] != '\0' && !isBlank(start[length])) ++length;
  if (length >= static_cast<size_t>(size)) return false;
  std::memcpy(name, start, length);
  name[length] = '\0';
  return true;
}

// A game file or position file that opened but cannot be used: it loads nothing.
void reportBadFile(const char* name, int lineNumber) { printMessage(300, name, lineNumber); }

// A game file's words and letters are those of the language it was saved in. Its first
// line begins with the first word of message 37 in that language; a file that does not is
// refused before anything is read from it, which a board of other piece letters would be
// read wrong.
bool savedInThisLanguage(FILE* file) {
  char line[FILE_LINE_BUFFER];
  const bool read = readFileLine(file, line, sizeof line);
  std::rewind(file);
  if (!read) return true;  // an empty file is only damaged
  const char* heading = message(37);
  const size_t word = std::strcspn(heading, " \t\n");
  const char* start = line + std::strspn(line, " \t");
  return std::strncmp(start, heading, word) == 0 && (start[word] == ' ' || start[word] == '\t' || start[word] == '\0');
}

// Whose turn it was at the start of a loaded game's record: the side that did not make its
// last move had the turn after it. The file does not say who moved first in a game without
// moves (nor in one whose last move stands on no piece): then the user is to move.
int loadedFirstMover() {
  if (gameLength > 0) {
    const GameEntry& last = gameRecord[gameLength];
    const int lastMover = (last.flags & CASTLE) ? last.capturedColor : colorAt[moveTo(last.move)];
    if (lastMover == WHITE || lastMover == BLACK) return (lastMover ^ 1) ^ (gameLength & 1);
  }
  return opponentSide ^ (gameLength & 1);
}

// Everything after loading: the repetition counters and the search start afresh.
void finishLoading(int loadedEpSquare) {
  clearRepetitionCounts();
  recomputeStatistics();
  setEnPassantSquare(loadedEpSquare);
  forgetIterations();
  expectReply(0);
}

// ---- Game files --------------------------------------------------------------------------

// The whole content of a game file, checked, before it replaces the game in play.
struct SavedGame {
  int32_t computerSide = BLACK;
  int32_t lastIrreversible = 1;
  int32_t epSquare = -1;
  int32_t castled[2] = {0, 0};
  int32_t timeControlActive = 0;
  int32_t moveTimeCharge = 0;
  int32_t timeLeft[2] = {0, 0};
  int32_t movesLeft[2] = {0, 0};
  int32_t pieceAt[64];
  int32_t colorAt[64];
  int32_t movedCount[64];
  int32_t length = 0;
  GameEntry moves[MAX_SAVED_MOVES + 1];
};

// An en passant square is only believable behind a pawn that has just made its double step.
bool plausibleEpSquare(const int32_t* pieces, const int32_t* colors, int square) {
  if (square == -1) return true;
  if (square >= 16 && square < 24)
    return pieces[square] == NO_PIECE && pieces[square + 8] == PAWN && colors[square + 8] == WHITE;
  if (square >= 40 && square < 48)
    return pieces[square] == NO_PIECE && pieces[square - 8] == PAWN && colors[square - 8] == BLACK;
  return false;
}

bool readHeader(FILE* file, SavedGame& game, int& lineNumber) {
  char lines[HEADER_LINES][FILE_LINE_BUFFER];
  for (int i = 0; i < HEADER_LINES; ++i) {
    ++lineNumber;
    if (!readFileLine(file, lines[i], FILE_LINE_BUFFER)) return false;
  }

  // Line 1: role words of Black and White, lastIrreversible, the en passant square.
  lineNumber = 1;
  Cursor first(lines[0]);
  first.skipBlanks();
  first.skipWord();
  if (first.atEnd()) return false;
  game.computerSide = first.here() == 'c' ? BLACK : WHITE;
  for (int i = 2; i < 5; ++i) first.skipWord();
  // Below 1 in a game set up with a half-move clock and no irreversible move since.
  if (!first.readInt(game.lastIrreversible, -MAX_HALF_MOVE_CLOCK, MAX_SAVED_MOVES)) return false;
  first.skipWord();
  first.skipWord();
  if (!first.readInt(game.epSquare, -1, 63)) return false;

  // Line 2: the castled words; only their first letters count.
  lineNumber = 2;
  Cursor second(lines[1], 14);
  if (second.atEnd()) return false;
  game.castled[WHITE] = second.here() == firstOf(214);
  second.skipWord();
  second.skipWord();
  if (second.atEnd()) return false;
  game.castled[BLACK] = second.here() == firstOf(214);

  // Line 3: time control on or off, and the time charged per move.
  lineNumber = 3;
  Cursor third(lines[2], 11);
  third.skipBlanks();
  if (!third.readInt(game.timeControlActive, 0, 1)) return false;
  third.skipWord();
  third.moveOn(14);
  third.skipBlanks();
  if (!third.readInt(game.moveTimeCharge, 0, MAX_MOVE_TIME_CHARGE)) return false;

  // Lines 4 and 5: each side's clock and moves left, within what the clocks of the program
  // ever hold; line 6 closes the block.
  for (int side = WHITE; side <= BLACK; ++side) {
    lineNumber = 4 + side;
    Cursor clock(lines[3 + side], 11);
    clock.skipBlanks();
    if (!clock.readInt(game.timeLeft[side], -CLOCK_LIMIT, CLOCK_LIMIT)) return false;
    clock.skipWord();
    clock.skipWord();
    if (!clock.readInt(game.movesLeft[side], -CLOCK_LIMIT, CLOCK_LIMIT)) return false;
  }
  lineNumber = HEADER_LINES;
  return true;
}

// Lines 7 to 14: the board from rank 8 down, with the move counters of each square. A
// character that is neither '.' nor a piece letter leaves the square as a new game has it.
bool readBoard(FILE* file, SavedGame& game, int& lineNumber) {
  for (Square s = 0; s < 64; ++s) {
    game.pieceAt[s] = initialPieces[s];
    game.colorAt[s] = initialColors[s];
  }
  char line[FILE_LINE_BUFFER];
  for (int rank = 7; rank >= 0; --rank) {
    ++lineNumber;
    if (!readFileLine(file, line, FILE_LINE_BUFFER)) return false;
    Cursor cursor(line, 2);
    for (int fileIndex = 0; fileIndex < 8; ++fileIndex) {
      Square s = makeSquare(rank, fileIndex);
      char c = cursor.here();
      cursor.moveOn(1);
      int black = pieceOfLetter(2, c), white = pieceOfLetter(1, c);
      if (c == '.') {
        game.pieceAt[s] = NO_PIECE;
        game.colorAt[s] = NEUTRAL;
      } else if (white != NO_PIECE) {
        game.pieceAt[s] = white;
        game.colorAt[s] = WHITE;
      } else if (black != NO_PIECE) {
        game.pieceAt[s] = black;
        game.colorAt[s] = BLACK;
      }
    }
    Cursor counts(line, 11);
    counts.skipBlanks();
    for (int fileIndex = 0; fileIndex < 8; ++fileIndex) {
      if (!counts.readInt(game.movedCount[makeSquare(rank, fileIndex)], 0, INT32_MAX)) return false;
      counts.skipWord();
    }
  }
  return true;
}

// One move line: the move, its search data and what it captured.
bool readMoveLine(const char* line, GameEntry& entry) {
  entry = GameEntry{};
  Cursor cursor(line);
  cursor.skipBlanks();
  char text[MOVE_TEXT_SIZE + 1] = {};
  for (int i = 0; i < MOVE_TEXT_SIZE && !cursor.atEnd() && cursor.here() != ' '; ++i) {
    text[i] = cursor.here();
    cursor.moveOn(1);
  }
  int32_t score = 0, searchDepth = 0, nodes = 0, time = 0, flags = 0, prevEp = 0;
  cursor.skipWord();
  if (!cursor.readInt(score, INT16_MIN, INT16_MAX)) return false;
  cursor.skipWord();
  if (!cursor.readInt(searchDepth, INT16_MIN, INT16_MAX)) return false;
  cursor.skipWord();
  if (!cursor.readInt(nodes, INT32_MIN, INT32_MAX)) return false;
  cursor.skipWord();
  if (!cursor.readInt(time, INT32_MIN, INT32_MAX)) return false;
  cursor.skipWord();
  if (!cursor.readInt(flags, 0, UINT16_MAX)) return false;
  cursor.skipWord();
  if (!cursor.readHex(entry.prevHashKey)) return false;
  cursor.skipWord();
  if (!cursor.readHex(entry.prevHashCheck)) return false;
  cursor.skipWord();
  if (!cursor.readInt(prevEp, -1, 63)) return false;

  // Flags that no move of ours carries, or that contradict each other, mean damage.
  uint16_t moveFlags = static_cast<uint16_t>(flags);
  if ((moveFlags & ~KNOWN_FLAGS) != 0) return false;
  int promoted = moveFlags & PROMOTE_PIECE;
  if ((moveFlags & PROMOTE) ? promoted < KNIGHT || promoted > QUEEN : promoted != 0) return false;
  if ((moveFlags & EN_PASSANT) && !(moveFlags & CAPTURE)) return false;
  if ((moveFlags & CASTLE) && (moveFlags & (CAPTURE | PROMOTE))) return false;

  // What stood on the destination square: the captured piece's letter, then a colour
  // word (for castling the side that castled). The pawn taken en passant did not stand
  // there, so that square was empty; and the letter of "no piece" may be a blank.
  char tail[2] = {'\0', '\0'};
  int tailWords = 0;
  for (cursor.skipWord(); !cursor.atEnd() && tailWords < 2; cursor.skipWord()) tail[tailWords++] = cursor.here();
  entry.capturedPiece = NO_PIECE;
  entry.capturedColor = NEUTRAL;
  char colorLetter = tailWords > 0 ? tail[tailWords - 1] : '\0';
  if ((moveFlags & CAPTURE) && !(moveFlags & EN_PASSANT)) {
    if (tailWords < 2) return false;
    entry.capturedPiece = static_cast<int16_t>(pieceOfLetter(2, tail[0]));
    if (entry.capturedPiece == NO_PIECE) return false;
    entry.capturedColor = static_cast<int16_t>(colorLetter == firstOf(119) ? BLACK : WHITE);
  } else if (moveFlags & CASTLE) {
    if (tailWords < 1) return false;
    entry.capturedColor = static_cast<int16_t>(colorLetter == firstOf(119) ? BLACK : WHITE);
  }

  // Castling texts do not say whose castling it is; the side that castled does.
  int mover = (moveFlags & CASTLE) ? entry.capturedColor : WHITE;
  Move move = textToMove(text, mover);
  int from = moveFrom(move), to = moveTo(move);
  if (move == 0 || (move & ~0x3f3f) != 0 || from == to) return false;
  entry.move = static_cast<int16_t>(move);
  entry.score = static_cast<int16_t>(score);
  entry.depth = static_cast<int16_t>(searchDepth);
  entry.nodes = nodes;
  entry.time = time;
  entry.flags = moveFlags;
  entry.prevEpSquare = static_cast<int16_t>(prevEp);
  return true;
}

// Takes the moves back one by one from the saved board, the way the undo command will,
// and checks that every position met is the one the record describes (its hash words and
// en passant square). So undo after loading cannot meet a square it does not expect.
// Also fills in prevIrreversible, which the file does not keep. Returns the number of the
// first move found at fault, or 0.
int checkMoves(SavedGame& game) {
  int32_t pieces[64], colors[64], moved[64], castledFlags[2] = {0, 0};
  std::memcpy(pieces, game.pieceAt, sizeof pieces);
  std::memcpy(colors, game.colorAt, sizeof colors);
  std::memcpy(moved, game.movedCount, sizeof moved);
  const BoardView board{pieces, colors, moved, castledFlags};
  if (!plausibleEpSquare(pieces, colors, game.epSquare)) return game.length + 1;
  bool irreversible[MAX_SAVED_MOVES + 1] = {};

  for (int i = game.length; i >= 1; --i) {
    const GameEntry& entry = game.moves[i];
    if (unwind(board, entry) == NEUTRAL) return i;
    const int from = moveFrom(entry.move);
    irreversible[i] = (entry.flags & (CASTLE | CAPTURE)) || pieces[from] == PAWN;
    if (!plausibleEpSquare(pieces, colors, entry.prevEpSquare)) return i;
    uint32_t key = 0, check = 0;
    for (Square s = 0; s < 64; ++s) {
      if (colors[s] == NEUTRAL) continue;
      key ^= hashCodes[colors[s]][pieces[s]][s].key;
      check ^= hashCodes[colors[s]][pieces[s]][s].check;
    }
    if (key != entry.prevHashKey || check != entry.prevHashCheck) return i;
  }

  // A game record starts with lastIrreversible 1, or with the count its set-up position
  // brought, which stands until the first irreversible move; each irreversible move moves it on.
  int32_t last = game.lastIrreversible < 1 ? game.lastIrreversible : 1;
  for (int i = 1; i <= game.length; ++i) {
    game.moves[i].prevIrreversible = static_cast<int16_t>(last);
    if (irreversible[i]) last = i;
  }
  return 0;
}

// Reads and checks the whole file; returns 0 when it is sound, else the line at fault.
int readSavedGame(FILE* file, SavedGame& game) {
  int lineNumber = 0;
  if (!readHeader(file, game, lineNumber)) return lineNumber;
  if (!readBoard(file, game, lineNumber)) return lineNumber;
  if (!armiesFit(game.pieceAt, game.colorAt)) return HEADER_LINES + 1;  // the board's first line
  char line[FILE_LINE_BUFFER];
  for (int i = 0; i < GAP_LINES; ++i) {
    ++lineNumber;
    if (!readFileLine(file, line, FILE_LINE_BUFFER)) return lineNumber;
  }
  int firstMoveLine = lineNumber + 1;
  game.length = 0;
  bool trailingBlank = false;
  while (readFileLine(file, line, FILE_LINE_BUFFER)) {
    ++lineNumber;
    Cursor blankTest(line);
    blankTest.skipBlanks();
    if (blankTest.atEnd()) {  // blank lines may end the file, nothing else may follow them
      trailingBlank = true;
      continue;
    }
    if (trailingBlank || game.length >= MAX_SAVED_MOVES) return lineNumber;
    if (!readMoveLine(line, game.moves[game.length + 1])) return lineNumber;
    ++game.length;
  }
  if (std::ferror(file)) return lineNumber + 1;
  int faultyMove = checkMoves(game);
  if (faultyMove > game.length) return 1;  // the en passant square of line 1
  if (faultyMove != 0) return firstMoveLine + faultyMove - 1;
  return 0;
}

void applySavedGame(const SavedGame& game) {
  const int32_t controlInForce = timeControlActive;
  startNewGame();
  assignSides(game.computerSide);
  setCastled(game.castled[WHITE], game.castled[BLACK]);
  // The time control in force stays (a fixed time per move keeps its time, MaxResponseTime
  // is not touched); the saved clocks resume when the file was saved under the same kind of
  // control, else the clocks stand as the new game above set them.
  moveTimeCharge = game.moveTimeCharge;
  timeControlActive = controlInForce;
  if (timeControlActive == game.timeControlActive) restoreClocks(game.timeLeft, game.movesLeft);
  setBoard(game.pieceAt, game.colorAt, game.movedCount);
  replaceGameRecord(game.moves, game.length, game.lastIrreversible);
  settings.bookAllowed = 1;
  resetBookMisses();
}

bool writeGame(FILE* file) {
  const char* blackRole = message(computerSide == BLACK ? 141 : 74);
  const char* whiteRole = message(computerSide == WHITE ? 141 : 74);
  filePrint(file, message(37), blackRole, whiteRole, static_cast<int>(lastIrreversible),
            static_cast<int>(epSquare));
  filePrint(file, message(42), message(castled[WHITE] ? 214 : 215), message(castled[BLACK] ? 214 : 215));
  filePrint(file, message(111), static_cast<int>(timeControlActive), static_cast<int>(moveTimeCharge));
  filePrint(file, message(117), static_cast<long>(timeLeft[WHITE]), static_cast<int>(movesLeft[WHITE]),
            static_cast<long>(timeLeft[BLACK]), static_cast<int>(movesLeft[BLACK]));
  for (int rank = 7; rank >= 0; --rank) {
    std::fprintf(file, "%1d ", rank + 1);
    for (int fileIndex = 0; fileIndex < 8; ++fileIndex) {
      Square s = makeSquare(rank, fileIndex);
      char letter = colorAt[s] == NEUTRAL ? '.' : letterOf(colorAt[s] == WHITE ? 1 : 2, pieceAt[s]);
      std::fputc(letter != '\0' ? letter : '?', file);
    }
    for (int fileIndex = 0; fileIndex < 8; ++fileIndex)
      std::fprintf(file, " %d", static_cast<int>(movedCount[makeSquare(rank, fileIndex)]));
    std::fputs("\n", file);
  }
  std::fprintf(file, "  %s\n", message(3));
  filePrint(file, message(126));
  int moves = gameLength < MAX_SAVED_MOVES ? gameLength : MAX_SAVED_MOVES;
  for (int i = 1; i <= moves; ++i) {
    const GameEntry& entry = gameRecord[i];
    moveToText(moveFrom(entry.move), moveTo(entry.move), entry.flags);
    char captured = letterOf(2, entry.capturedPiece);
    const char* capturedColor =
        entry.capturedColor == WHITE || entry.capturedColor == BLACK ? colorName[entry.capturedColor] : "     ";
    std::fprintf(file, "%s %5d %5d %7ld %6ld %5d  %#08lx %#08lx %d %c   %s\n", coordinateText, entry.score,
                 entry.depth, static_cast<long>(entry.nodes), static_cast<long>(entry.time), entry.flags,
                 static_cast<unsigned long>(entry.prevHashKey), static_cast<unsigned long>(entry.prevHashCheck),
                 entry.prevEpSquare, captured != '\0' ? captured : '.', capturedColor);
  }
  return std::ferror(file) == 0;
}

// ---- Position files ----------------------------------------------------------------------

struct SavedPosition {
  int32_t pieceAt[64];
  int32_t colorAt[64];
  int32_t computerSide = BLACK;
  int halfMoves = 0, moveNumber = 1;  // from a line that goes on as a FEN does
};

// FEN placement from rank 8 down, ranks separated by '/' or a blank, then 'w' or 'b'.
bool parsePlacement(const char* line, SavedPosition& position) {
  const char* at = line;
  for (int rank = 7; rank >= 0; --rank) {
    int fileIndex = 0;
    while (fileIndex < 8) {
      char c = *at++;
      if (c >= '0' && c <= '9') {
        int count = c - '0';
        if (fileIndex + count > 8) return false;
        for (int i = 0; i < count; ++i) {
          position.pieceAt[makeSquare(rank, fileIndex + i)] = NO_PIECE;
          position.colorAt[makeSquare(rank, fileIndex + i)] = NEUTRAL;
        }
        fileIndex += count;
        continue;
      }
      // Message 2 holds White's letters here and message 1 Black's, so standard FEN reads.
      int white = pieceOfLetter(2, c), black = pieceOfLetter(1, c);
      if (c == '\0' || (white == NO_PIECE && black == NO_PIECE)) return false;
      Square s = makeSquare(rank, fileIndex++);
      position.pieceAt[s] = white != NO_PIECE ? white : black;
      position.colorAt[s] = white != NO_PIECE ? WHITE : BLACK;
    }
    char separator = *at++;
    if (separator != '/' && separator != ' ') return false;
  }
  if (*at == 'b')
    position.computerSide = BLACK;
  else if (*at == 'w')
    position.computerSide = WHITE;
  else
    return false;
  readFenCounters(at + 1, position.halfMoves, position.moveNumber);
  return true;
}

// ---- List files --------------------------------------------------------------------------

constexpr const char* MONTH_NAMES[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool writeList(FILE* file) {
  filePrint(file, message(161), PATCH_LEVEL);
  filePrint(file, message(10));
  filePrint(file, message(11));
  int moves = gameLength < GAME_RECORD_SIZE ? gameLength : GAME_RECORD_SIZE - 1;
  for (int i = 1; i <= moves; ++i) {
    const GameEntry& entry = gameRecord[i];
    moveToText(moveFrom(entry.move), moveTo(entry.move), entry.flags);
    if (entry.flags & BOOK)
      std::fprintf(file, "%6s  %5d    Book%7ld %5ld", coordinateText, entry.score, static_cast<long>(entry.nodes),
                   static_cast<long>(entry.time));
    else
      std::fprintf(file, "%6s  %5d     %2d %7ld %5ld", coordinateText, entry.score, entry.depth,
                   static_cast<long>(entry.nodes), static_cast<long>(entry.time));
    if (i % 2 == 0) std::fputs("\n", file);
  }
  std::fputs("\n\n", file);
  if (moves > 0) {
    const GameEntry& last = gameRecord[moves];
    const int side = sideOnMove();
    if (last.flags & DRAW)
      filePrint(file, message(54), resultText != nullptr ? resultText : "");
    else if (last.score == NO_MOVE_SCORE)
      std::fprintf(file, "%s\n", colorName[side]);
    else if (last.score == MATE_AT_ROOT)
      std::fprintf(file, "%s\n", colorName[side ^ 1]);
  }
  return std::ferror(file) == 0;
}

}  // namespace

// ---- Commands ----------------------------------------------------------------------------

bool saveGameAs(const char* name) {
  if (isPgnName(name)) return savePgnGame(name);
  File file = openFile(name, "w");
  if (!file) return false;
  bool written = writeGame(file.get());
  return std::fclose(file.release()) == 0 && written;
}

void writeGameFile() {
  char name[FILE_NAME_BUFFER];
  bool nameFits = true;
  if (saveFileName[0] != '\0') {
    std::snprintf(name, sizeof name, "%s", saveFileName);
  } else {
    nameFits = askFileName(name, sizeof name);
    if (nameFits && name[0] == '\0') std::snprintf(name, sizeof name, "%s", message(137));
  }
  if (!nameFits || !saveGameAs(name)) {
    printMessage(48);
    std::fputs("\n", stdout);
    return;
  }
  printMessage(70);
  std::fputs("\n", stdout);
}

void loadGameFrom(const char* name) {
  if (isPgnName(name)) return loadPgnGame(name);
  File file = openFile(name, "r");
  if (!file) {
    finishLoading(-1);
    return;
  }
  if (!savedInThisLanguage(file.get())) {
    printMessage(301, name);
    finishLoading(-1);
    return;
  }
  auto game = std::make_unique<SavedGame>();
  int faultLine = readSavedGame(file.get(), *game);
  file.reset();
  if (faultLine != 0) {
    reportBadFile(name, faultLine);
    finishLoading(-1);
    return;
  }
  applySavedGame(*game);
  beginRecord(loadedFirstMover());
  finishLoading(game->epSquare);
}

void readGameFile() {
  char name[FILE_NAME_BUFFER];
  if (!askFileName(name, sizeof name)) {
    finishLoading(-1);
    return;
  }
  if (name[0] == '\0') std::snprintf(name, sizeof name, "%s", message(137));
  loadGameFrom(name);
}

void loadPositionFrom(const char* name) {
  File file = openFile(name, "r");
  if (!file) {
    finishLoading(-1);
    return;
  }
  char line[FILE_LINE_BUFFER];
  SavedPosition position;
  bool sound = readFileLine(file.get(), line, sizeof line) && !std::ferror(file.get()) &&
               parsePlacement(line, position) && armiesFit(position.pieceAt, position.colorAt);
  file.reset();
  if (!sound) {
    reportBadFile(name, 1);
    finishLoading(-1);
    return;
  }
  startNewGame();
  settings.bookAllowed = 0;
  leaveBook();
  setBoard(position.pieceAt, position.colorAt, nullptr);
  assignSides(position.computerSide);
  beginRecord(position.computerSide, position.moveNumber);  // the colour letter names the side to move, as in FEN
  startGameRecord(lastIrreversibleFor(position.halfMoves));  // the record is empty still
  xwndw = 50;
  finishLoading(-1);
}

void loadPosition() {
  char name[FILE_NAME_BUFFER];
  if (!askFileName(name, sizeof name)) {
    finishLoading(-1);
    return;
  }
  if (name[0] == '\0') std::snprintf(name, sizeof name, "%s", message(205));
  loadPositionFrom(name);
}

void buildListFileName(const std::tm& when, char* name, int size) {
  int month = when.tm_mon >= 0 && when.tm_mon < 12 ? when.tm_mon : 0;
  const char* color = colorName[computerSide == WHITE ? WHITE : BLACK];
  char colorLetter = color != nullptr ? color[0] : '\0';
  std::snprintf(name, static_cast<size_t>(size), "CLp%s.%s%2d-%02d%02d%02d%c", PATCH_LEVEL, MONTH_NAMES[month],
                when.tm_mday % 100, when.tm_hour % 100, when.tm_min % 100, when.tm_sec % 100, colorLetter);
  for (char* c = name; *c != '\0'; ++c)
    if (*c == ' ') *c = '0';
}

bool writeListAs(const char* name) {
  File file = openFile(name, "w");
  if (!file) return false;
  bool written = writeList(file.get());
  return std::fclose(file.release()) == 0 && written;
}

void writeListFile() {
  char name[FILE_NAME_BUFFER];
  if (listFileName[0] != '\0') {
    std::snprintf(name, sizeof name, "%s", listFileName);
  } else {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    buildListFileName(local, name, sizeof name);
  }
  // Play goes on when the list cannot be written: the game matters more than its record.
  if (!writeListAs(name)) printMessage(219, name);
}
