// The text book reader: titles, comments, move numbers and annotations are skipped; each
// move text is compared with the text forms of the legal moves and the one match is made.

#include "book/textbook.h"

#include <cstring>

#include "base/text.h"
#include "position/board.h"
#include "position/legality.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "search/search.h"
#include "base/catalogue.h"
#include "position/notation.h"
#include "base/settings.h"

uint32_t savedKey = 0;
uint32_t savedCheck = 0;

namespace {

bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isUpper(int c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isTitleStart(int c) { return c == '#' || c == '[' || c == '%'; }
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

// Skips move numbers and characters that cannot begin a move until a token begins. On Token,
// c is the next character of the token and token holds what has been read of it already (the
// digits of a token that begins with digits).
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
    if (afterDot && c != '.' && !isWordSpace(c)) return TokenStart::Token;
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

// Reads the token from c on, dropping annotation characters. A "?" ends the token and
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
      const char fileLetter = pass == 0 ? pieceLetter(3, fileOf(entry.to)) : fileLetterOf(entry.to);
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
    while (isWordSpace(c));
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
  assignSides(BLACK);
  resetSettingsToStart();
  setupStartPosition();
  clearGeneratedCount();
  clearRootTraces();
  // The lines played leave their traces in the game state a new game starts from: the last
  // irreversible move and the repetition filter must be those of an empty game.
  startGameRecord(1);
  clearRepetitionCounts();
}
