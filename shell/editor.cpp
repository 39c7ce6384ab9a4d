#include "shell/editor.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "eval/evaluate.h"
#include "game/newgame.h"
#include "game/snapshot.h"
#include "game/turn.h"
#include "position/board.h"
#include "search/search.h"
#include "base/catalogue.h"
#include "base/input.h"
#include "base/settings.h"

namespace {

// Character i of message k, or '\0' when the text is shorter (a typed character never is).
char letterOf(int k, int i) {
  const char* text = message(k);
  return text != nullptr && i < static_cast<int>(std::strlen(text)) ? text[i] : '\0';
}

char firstOf(int k) { return letterOf(k, 0); }

void emptySquare(Square s) { placePiece(s, NO_PIECE, NEUTRAL); }

// The rook's home square doubles as the switch for that castling right.
void toggleCastlingRight(Square rookHome) { setMovedCount(rookHome, movedCount[rookHome] == 0 ? 1 : 0); }

// A placement word names the square in its second and third characters.
bool placementSquare(const char* word, Square& square) {
  if (std::strlen(word) < 3) return false;
  if (!isFileLetter(word[1]) || !isRankDigit(word[2])) return false;
  square = squareNamed(word[1], word[2]);
  return true;
}

// A board no game of chess can reach in piece count: the piece lists have no room for it.
void refuseArmies() {
  printMessage(303, MAX_ARMY);
}

// A board as typed, rank by rank, before it is placed.
struct TypedBoard {
  int32_t pieceAt[64], colorAt[64], movedCount[64];
};

void placeBoard(const TypedBoard& typed) { setBoard(typed.pieceAt, typed.colorAt, typed.movedCount); }

}  // namespace

void editPosition() {
  const auto before = std::make_unique<PositionSnapshot>();
  takeSnapshot(*before);
  settings.bookAllowed = 1;
  resetBookMisses();
  for (int k : {29, 28, 136, 155}) {
    printMessage(k);
    std::fputs("\n", stdout);
  }
  int color = WHITE;
  char word[LINE_BUFFER];
  while (readWord(word, sizeof word)) {
    char first = word[0];
    Square square = 0;
    if (first == firstOf(28)) {
      for (Square s = 0; s < 64; ++s) {
        setMovedCount(s, 0);
        emptySquare(s);
      }
    } else if (first == firstOf(136)) {
      color ^= 1;
    } else if (first == firstOf(5) && std::strcmp(word, message(6)) != 0) {
      // The two castling words usually share their first letter; the long one is
      // told apart by being typed whole.
      toggleCastlingRight(color == WHITE ? 7 : 63);
    } else if (first == firstOf(6)) {
      toggleCastlingRight(color == WHITE ? 0 : 56);
    } else if (placementSquare(word, square)) {
      int piece = NO_PIECE;
      for (int i = PAWN; i <= KING && piece == NO_PIECE; ++i)
        if (first == letterOf(2, i) || first == letterOf(1, i)) piece = i;
      if (piece == NO_PIECE) {
        emptySquare(square);
      } else {
        placePiece(square, piece, color);
      }
    }
    if (first == firstOf(29)) break;
  }
  if (!armiesFit(pieceAt, colorAt)) {
    // The game in play goes on as it stood before the editor was entered.
    giveSnapshot(*before);
    refuseArmies();
    return;
  }
  // The edited board keeps the side to move (a front end that wants Black to move plays a
  // move in force mode before it edits); its game record starts afresh.
  beginRecord(sideOnMove(), firstMoveNumber());
  startGameRecord(1);
  clearRepetitionCounts();
  forgetIterations();
  recomputeStatistics();
}

void readPosition() {
  // The ranks are read whole before the game in play is replaced.
  TypedBoard typed;
  char line[LINE_BUFFER];
  readLine(line, sizeof line);
  for (int rank = 7; rank >= 0; --rank) {
    if (!readLine(line, sizeof line)) line[0] = '\0';
    size_t length = std::strlen(line);
    for (int file = 0; file < 8; ++file) {
      Square s = makeSquare(rank, file);
      typed.pieceAt[s] = NO_PIECE;
      typed.colorAt[s] = NEUTRAL;
      if (static_cast<size_t>(file) >= length) continue;
      char c = line[file];
      for (int i = PAWN; i <= KING; ++i) {
        if (c == letterOf(2, i)) {
          typed.pieceAt[s] = i;
          typed.colorAt[s] = BLACK;
          break;
        }
        if (c == letterOf(1, i)) {
          typed.pieceAt[s] = i;
          typed.colorAt[s] = WHITE;
          break;
        }
      }
    }
  }
  if (!armiesFit(typed.pieceAt, typed.colorAt)) {
    refuseArmies();
    return;
  }
  // Pieces not on their starting squares count as moved, so they cannot castle.
  for (Square s = 0; s < 64; ++s) typed.movedCount[s] = typed.pieceAt[s] != initialPieces[s] ? 10 : 0;
  startNewGame();
  placeBoard(typed);
  recomputeStatistics();
  printMessage(106);
}
