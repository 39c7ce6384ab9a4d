// Moves to text and typed text to moves. All letters come from the catalogue, so the
// notation follows the language file: message 1 promotion letters, message 2 piece
// letters, message 3 file letters, message 4 rank digits, messages 5 to 8 castling.

#include "position/notation.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "position/board.h"
#include "position/legality.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "base/catalogue.h"

char coordinateText[MOVE_TEXT_SIZE];
char shortText[MOVE_TEXT_SIZE];
char rankFormText[MOVE_TEXT_SIZE];
char fileFormText[MOVE_TEXT_SIZE];
char fullFormText[MOVE_TEXT_SIZE];

void clearMoveTexts() {
  coordinateText[0] = shortText[0] = rankFormText[0] = fileFormText[0] = fullFormText[0] = '\0';
}

namespace {

// The letter tables and castling texts of messages 1 to 8 in the standard English notation,
// which is how opening books are written whatever the program's language.
constexpr const char* ENGLISH_LETTERS[9] = {
    "", " pnbrqk", " PNBRQK", "abcdefgh", "12345678", "o-o", "o-o-o", "O-O", "O-O-O"};

bool englishLetters = false;  // set for the duration of moveToTextInEnglish

const char* notationText(int k) { return englishLetters ? ENGLISH_LETTERS[k] : message(k); }

// Entry index of a catalogue letter table; a table shorter than the index (a sparse
// language file) yields '?' rather than reading past its end.
char letter(int k, int index) {
  const char* table = notationText(k);
  if (table == nullptr || index < 0 || index >= static_cast<int>(std::strlen(table))) return '?';
  return table[index];
}

char fileLetter(int square) { return letter(3, fileOf(square)); }
char rankDigit(int square) { return letter(4, rankOf(square)); }

void setText(char* text, const char* value) {
  std::snprintf(text, MOVE_TEXT_SIZE, "%s", value == nullptr ? "" : value);
}

// Pawn moves have empty file and full forms, so an empty text ("x" or "+" once cleaned)
// names nothing; otherwise it would play the only pawn move of a position.
bool matchesAnyForm(const char* text) {
  if (text[0] == '\0') return false;
  return std::strcmp(text, coordinateText) == 0 || std::strcmp(text, shortText) == 0 ||
         std::strcmp(text, rankFormText) == 0 || std::strcmp(text, fileFormText) == 0 ||
         std::strcmp(text, fullFormText) == 0;
}

// Castling as players write it whatever the language: with zeros (FIDE's form) or with
// capital letters O. None of these words can name another move.
bool namesCastling(const char* text, bool kingSide) {
  static constexpr const char* KING_SIDE[] = {"0-0", "O-O"};
  static constexpr const char* QUEEN_SIDE[] = {"0-0-0", "O-O-O"};
  for (const char* word : kingSide ? KING_SIDE : QUEEN_SIDE)
    if (std::strcmp(text, word) == 0) return true;
  return false;
}

bool isIn(char c, int k) { return c != '\0' && std::strchr(message(k), c) != nullptr; }

}  // namespace

void moveToText(int from, int to, int flags) {
  coordinateText[0] = shortText[0] = rankFormText[0] = fileFormText[0] = fullFormText[0] = '\0';
  if (from == to || from < 0 || from > 63 || to < 0 || to > 63) return;

  const char fromFile = fileLetter(from), fromRank = rankDigit(from);
  const char toFile = fileLetter(to), toRank = rankDigit(to);
  char coordinates[5] = {fromFile, fromRank, toFile, toRank, '\0'};
  setText(coordinateText, coordinates);
  const char piece = letter(2, pieceAt[from]);

  if (piece == letter(2, PAWN) || (flags & PROMOTE)) {
    if (fromFile == toFile) {
      const char straight[3] = {toFile, toRank, '\0'};
      setText(shortText, straight);
      setText(rankFormText, straight);
    } else {
      const char capture[3] = {fromFile, toFile, '\0'};
      const char captureTo[4] = {fromFile, toFile, toRank, '\0'};
      setText(shortText, capture);
      setText(rankFormText, captureTo);
    }
    if (flags & PROMOTE) {
      const char promoted[2] = {letter(1, flags & PROMOTE_PIECE), '\0'};
      std::strncat(coordinateText, promoted, 1);
      std::strncat(shortText, promoted, 1);
      std::strncat(rankFormText, promoted, 1);
    }
    return;
  }

  const char byPiece[4] = {piece, toFile, toRank, '\0'};
  const char byRank[5] = {piece, fromRank, toFile, toRank, '\0'};
  const char byFile[5] = {piece, fromFile, toFile, toRank, '\0'};
  const char full[6] = {piece, fromFile, fromRank, toFile, toRank, '\0'};
  setText(shortText, byPiece);
  setText(rankFormText, byRank);
  setText(fileFormText, byFile);
  setText(fullFormText, full);

  if (flags & CASTLE) {
    // The king's own move (e1g1) stays typeable; the castling words take the other forms.
    setText(shortText, coordinateText);
    const bool kingSide = to > from;
    setText(coordinateText, notationText(kingSide ? 5 : 6));
    setText(rankFormText, notationText(kingSide ? 7 : 8));
  }
}

void moveToTextInEnglish(int from, int to, int flags) {
  englishLetters = true;
  moveToText(from, to, flags);
  englishLetters = false;
}

bool usesEnglishLetters() {
  for (int k = 1; k <= 8; ++k)
    if (std::strcmp(message(k), ENGLISH_LETTERS[k]) != 0) return false;
  return true;
}

std::string normalizeTypedMove(const std::string& text) {
  std::string cleaned;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == 'x' || c == '+') continue;
    // The dash of the long form (e2-e4, Ng1-f3) stands between a rank digit and a file
    // letter; the dashes of the castling words (o-o, 0-0) do not.
    if (c == '-' && !cleaned.empty() && i + 1 < text.size() && isIn(cleaned.back(), 4) &&
        isIn(text[i + 1], 3))
      continue;
    if (c == '=') {
      // "e8=Q" becomes "e8q": the promotion letter is written in lower case.
      if (i + 1 < text.size()) {
        cleaned += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
        ++i;
      }
      continue;
    }
    cleaned += c;
  }
  return cleaned;
}

bool textNamesMove(const char* text, const TreeEntry& entry) {
  moveToText(entry.from, entry.to, entry.flags);
  return matchesAnyForm(text) || ((entry.flags & CASTLE) && namesCastling(text, entry.to > entry.from));
}

Move textToMove(const char* text, int side) {
  if (text == nullptr) return 0;
  const size_t length = std::strlen(text);
  if (length >= 5 && text[4] == 'o') return side == BLACK ? 0x3C3A : 0x0402;
  if (length >= 1 && text[0] == 'o') return side == BLACK ? 0x3C3E : 0x0406;
  // Game files are outside input: text that does not name two squares gives no move
  // rather than a code from outside the board.
  if (length < 4) return 0;
  for (int i = 0; i < 4; i += 2) {
    if (text[i] < 'a' || text[i] > 'h' || text[i + 1] < '1' || text[i + 1] > '8') return 0;
  }
  const int from = squareNamed(text[0], text[1]);
  const int to = squareNamed(text[2], text[3]);
  return makeMoveCode(from, to);
}
