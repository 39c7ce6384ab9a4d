#include "position/fen.h"

#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "position/board.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "position/legality.h"
#include "position/movegen.h"

namespace {

// Indexed by piece type; the blank fills the slot of NO_PIECE.
constexpr char pieceLetters[] = " PNBRQK";

constexpr int rookHome[2][2] = {{7, 0}, {63, 56}};  // [side][king side, queen side]

// The position in the letter string gives both results: 'n' is at index 7, so it is black and 7 %
// 6 + 1 = 2, a knight. The terminator is refused by name because strchr would find it. On NO_PIECE
// colour is left unchanged.
int pieceFromLetter(char letter, int& colour) {
  const char* at = std::strchr("PNBRQKpnbrqk", letter);
  if (letter == '\0' || at == nullptr) return NO_PIECE;
  const int index = static_cast<int>(at - "PNBRQKpnbrqk");
  colour = index < 6 ? WHITE : BLACK;
  return index % 6 + 1;
}

// The fields of the text, at most seven so that trailing junk is caught.
int splitFields(const std::string& text, std::string fields[7]) {
  int count = 0;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isWordSpace(text[i])) i++;
    if (i >= text.size()) break;
    size_t j = i;
    while (j < text.size() && !isWordSpace(text[j])) j++;
    if (count == 7) return 8;
    fields[count++] = text.substr(i, j - i);
    i = j;
  }
  return count;
}

// Accepts one to six digits, so a sign or an empty field fails. The value itself is never
// converted.
bool isCounter(const std::string& field) {
  if (field.empty() || field.size() > 6) return false;
  for (char c : field)
    if (c < '0' || c > '9') return false;
  return true;
}

// The position globals that a rejected text must leave as they were.
struct BoardSnapshot {
  // Holds what the board copy and recomputeStatistics overwrite. The other globals of a setup are
  // written after the last rejection and need no copy.
  int32_t pieceAt[64], colorAt[64], pieceSquares[2][64], pieceCount[2], pieceSlot[64];
  int32_t material[2], pawnMaterial[2], pawnsOnFile[2][8], epSquare;
  uint64_t colorBits[2], pieceBits[8];
  uint32_t hashKey, hashCheck;
};

// The globals are references to arrays, so sizeof yields the whole array. Each member must keep
// the element type and size of its global.
void saveBoard(BoardSnapshot& s) {
  std::memcpy(s.pieceAt, pieceAt, sizeof pieceAt);
  std::memcpy(s.colorAt, colorAt, sizeof colorAt);
  std::memcpy(s.pieceSquares, pieceSquares, sizeof pieceSquares);
  std::memcpy(s.pieceCount, pieceCount, sizeof pieceCount);
  std::memcpy(s.pieceSlot, pieceSlot, sizeof pieceSlot);
  std::memcpy(s.material, material, sizeof material);
  std::memcpy(s.pawnMaterial, pawnMaterial, sizeof pawnMaterial);
  std::memcpy(s.pawnsOnFile, pawnsOnFile, sizeof pawnsOnFile);
  std::memcpy(s.colorBits, colorBits, sizeof colorBits);
  std::memcpy(s.pieceBits, pieceBits, sizeof pieceBits);
  s.epSquare = epSquare;
  s.hashKey = hashKey;
  s.hashCheck = hashCheck;
}

// Mirrors saveBoard: a field added to one must be added to the other and to the snapshot.
void restoreBoard(const BoardSnapshot& s) {
  std::memcpy(pieceAt, s.pieceAt, sizeof pieceAt);
  std::memcpy(colorAt, s.colorAt, sizeof colorAt);
  std::memcpy(pieceSquares, s.pieceSquares, sizeof pieceSquares);
  std::memcpy(pieceCount, s.pieceCount, sizeof pieceCount);
  std::memcpy(pieceSlot, s.pieceSlot, sizeof pieceSlot);
  std::memcpy(material, s.material, sizeof material);
  std::memcpy(pawnMaterial, s.pawnMaterial, sizeof pawnMaterial);
  std::memcpy(pawnsOnFile, s.pawnsOnFile, sizeof pawnsOnFile);
  std::memcpy(colorBits, s.colorBits, sizeof colorBits);
  std::memcpy(pieceBits, s.pieceBits, sizeof pieceBits);
  epSquare = s.epSquare;
  hashKey = s.hashKey;
  hashCheck = s.hashCheck;
}

// Tools and tests may set up a position before start-up has built the tables; the
// tables are the same whoever builds them.
void ensureTables() {
  // Zero means not built: once filled, this entry is 1, the rook's first step from a1 to b1.
  if (rayStep[ROOK][0][0] == 0) {
    buildDistanceTables();
    buildMoveTables();
  }
  // A built key is never 0, since each of its halves has at least 8 bits set.
  if (hashCodes[WHITE][PAWN][0].key == 0) buildHashCodes(1);
}

}  // namespace

bool setupFromFen(const std::string& fen, int& sideToMoveOut, std::string& error, int* moveNumberOut) {
  std::string fields[7];
  const int fieldCount = splitFields(fen, fields);
  if (fieldCount < 2 || fieldCount > 6) {
    error = "expected placement, side to move, castling, en passant and optional move counters";
    return false;
  }

  int board[64];
  int colours[64];
  for (int s = 0; s < 64; s++) {
    board[s] = NO_PIECE;
    colours[s] = NEUTRAL;
  }
  int kings[2] = {0, 0};
  int rank = 7;
  int file = 0;
  for (char c : fields[0]) {
    if (c == '/') {
      if (file != 8 || rank == 0) {
        error = "each rank of the placement must hold exactly eight squares";
        return false;
      }
      rank--;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) {
        error = "a rank of the placement holds more than eight squares";
        return false;
      }
    } else {
      int colour = NEUTRAL;
      const int piece = pieceFromLetter(c, colour);
      if (piece == NO_PIECE) {
        // Built piece by piece: the one-expression form trips a false overflow warning of
        // the link-time optimiser.
        error = "unknown piece letter '";
        error += c;
        error += "' in the placement";
        return false;
      }
      if (file >= 8) {
        error = "a rank of the placement holds more than eight squares";
        return false;
      }
      if (piece == PAWN && (rank == 0 || rank == 7)) {
        error = "a pawn stands on the first or last rank";
        return false;
      }
      if (piece == KING) kings[colour]++;
      board[rank * 8 + file] = piece;
      colours[rank * 8 + file] = colour;
      file++;
    }
  }
  if (rank != 0 || file != 8) {
    error = "the placement must describe eight ranks of eight squares";
    return false;
  }
  if (kings[WHITE] != 1 || kings[BLACK] != 1) {
    error = "each side must have exactly one king";
    return false;
  }
  if (!armiesFit(board, colours)) {
    error = "a side has more than 16 pieces";
    return false;
  }

  int side;
  if (fields[1] == "w") {
    side = WHITE;
  } else if (fields[1] == "b") {
    side = BLACK;
  } else {
    error = "the side to move must be w or b";
    return false;
  }

  bool rights[2][2] = {{false, false}, {false, false}};  // [side][king side, queen side]
  const std::string castlingField = fieldCount > 2 ? fields[2] : "-";
  if (castlingField != "-") {
    for (char c : castlingField) {
      const char* at = std::strchr("KQkq", c);
      if (c == '\0' || at == nullptr) {
        error = "the castling field may hold only K, Q, k, q or -";
        return false;
      }
      const int index = static_cast<int>(at - "KQkq");
      bool& right = rights[index / 2][index % 2];
      if (right) {
        error = "a castling right is given twice";
        return false;
      }
      right = true;
    }
  }

  int enPassant = -1;
  const std::string epField = fieldCount > 3 ? fields[3] : "-";
  if (epField != "-") {
    if (epField.size() != 2 || epField[0] < 'a' || epField[0] > 'h' || epField[1] < '1' || epField[1] > '8') {
      error = "the en passant field must be a square or -";
      return false;
    }
    enPassant = squareNamed(epField[0], epField[1]);
    // The square passed by the double step of the side that just moved. A square that
    // follows no such step is one no pawn can take on: it is read over, not refused.
    const int forward = side == WHITE ? -8 : 8;  // from the square toward the pawn
    const int passedRank = side == WHITE ? 5 : 2;
    if ((enPassant >> 3) != passedRank) {
      enPassant = -1;
    } else {
      const int pawn = enPassant + forward;
      const int origin = enPassant - forward;
      if (board[enPassant] != NO_PIECE || board[origin] != NO_PIECE || board[pawn] != PAWN ||
          colours[pawn] != (side ^ 1))
        enPassant = -1;
    }
  }
  for (int k = 4; k < fieldCount; k++) {
    if (!isCounter(fields[k])) {
      error = "the move counters must be numbers";
      return false;
    }
  }
  int halfMoves = 0, moveNumber = 1;
  if (fieldCount > 4) halfMoves = std::min(std::stoi(fields[4]), MAX_HALF_MOVE_CLOCK);
  if (fieldCount > 5) moveNumber = std::max(std::stoi(fields[5]), 1);

  ensureTables();
  BoardSnapshot saved;
  saveBoard(saved);
  for (int s = 0; s < 64; s++) {
    pieceAt[s] = board[s];
    colorAt[s] = colours[s];
  }
  recomputeStatistics();
  if (squareAttacked(pieceSquares[side ^ 1][0], side)) {
    restoreBoard(saved);
    error = "the side not to move is in check";
    return false;
  }

  // Castling rights live in movedCount. Every square that does not hold its piece of
  // the starting position counts as moved (10, as the position reader marks them);
  // a right present clears the king's and that rook's squares, a right absent marks
  // the rook's square, and a king with no right left is marked as moved. A right
  // whose king or rook is not at home cannot be used and is dropped.
  for (int s = 0; s < 64; s++)
    movedCount[s] = (board[s] == initialPieces[s] && colours[s] == initialColors[s]) ? 0 : 10;
  for (int c = 0; c < 2; c++) {
    const int king = kingHome[c];
    bool anyRight = false;
    for (int wing = 0; wing < 2; wing++) {
      const int rook = rookHome[c][wing];
      const bool usable = rights[c][wing] && board[king] == KING && colours[king] == c && board[rook] == ROOK &&
                          colours[rook] == c;
      movedCount[rook] = usable ? 0 : 10;
      anyRight = anyRight || usable;
    }
    movedCount[king] = anyRight ? 0 : 10;
  }

  epSquare = enPassant;
  castled[WHITE] = castled[BLACK] = 0;
  // The fifty-move count is gameLength - lastIrreversible; a clock of 0 starts as a new
  // game does.
  startGameRecord(lastIrreversibleFor(halfMoves));
  clearRepetitionCounts();
  std::memset(squareScore, 0, sizeof squareScore);
  sideToMoveOut = side;
  if (moveNumberOut != nullptr) *moveNumberOut = moveNumber;
  error.clear();
  return true;
}

bool readFenCounters(const std::string& afterSide, int& halfMoves, int& moveNumber) {
  std::string fields[7];
  const int fieldCount = splitFields(afterSide, fields);
  if (fieldCount < 4 || !isCounter(fields[2]) || !isCounter(fields[3])) return false;
  halfMoves = std::min(std::stoi(fields[2]), MAX_HALF_MOVE_CLOCK);
  moveNumber = std::max(std::stoi(fields[3]), 1);
  return true;
}

std::string positionToFen(int sideToMove, int firstMoveNumber) {
  std::string text;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const int s = rank * 8 + file;
      const int piece = pieceAt[s];
      if (colorAt[s] == NEUTRAL || piece < PAWN || piece > KING) {
        empty++;
        continue;
      }
      if (empty > 0) text += static_cast<char>('0' + empty);
      empty = 0;
      const char letter = pieceLetters[piece];
      text += colorAt[s] == WHITE ? letter : static_cast<char>(letter - 'A' + 'a');
    }
    if (empty > 0) text += static_cast<char>('0' + empty);
    if (rank > 0) text += '/';
  }
  text += sideToMove == BLACK ? " b " : " w ";

  std::string rightsText;
  for (int c = 0; c < 2; c++) {
    const int king = kingHome[c];
    const bool kingAtHome = pieceAt[king] == KING && colorAt[king] == c && movedCount[king] == 0;
    for (int wing = 0; wing < 2; wing++) {
      const int rook = rookHome[c][wing];
      if (kingAtHome && pieceAt[rook] == ROOK && colorAt[rook] == c && movedCount[rook] == 0)
        rightsText += "KQkq"[c * 2 + wing];
    }
  }
  text += rightsText.empty() ? "-" : rightsText;

  text += ' ';
  const int passedRank = sideToMove == BLACK ? 2 : 5;
  if (epSquare >= 0 && epSquare < 64 && (epSquare >> 3) == passedRank) {
    text += fileLetterOf(epSquare);
    text += rankDigitOf(epSquare);
  } else {
    text += '-';
  }
  // The position keeps no move counters of its own: count from the game record.
  const int sinceIrreversible = fiftyMoveCount();
  text += ' ' + std::to_string(sinceIrreversible > 0 ? sinceIrreversible : 0);
  const int firstMover = sideToMove ^ (gameLength & 1);
  text += ' ' + std::to_string(firstMoveNumber + (gameLength + (firstMover == BLACK ? 1 : 0)) / 2);
  return text;
}
