// Replays a text book through the program's own book reader and prints every position of
// every game line with the move the line plays from it, for a checker to examine:
//
//   velmarch-bookline BOOK          (run where the language file is found)
//
// Output, one record a line, fields separated by tabs:
//   LINE  number  title            a game line begins (numbered from 1 in book order)
//   MOVE  ply  fen  move  bad      the position before the move, the move in coordinates
//                                  (with the promotion letter), 1 for a move marked "?"
//   FINAL fen                      the position the game line ends in
// Whatever else appears is the reader's own report on a move it did not store.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "book/textbook.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "base/catalogue.h"
#include "base/settings.h"

namespace {

std::string squareText(int square) {
  return {fileLetterOf(square), rankDigitOf(square)};
}

// The move just made from `from` to `to`, with the piece a pawn became on the last rank.
std::string moveText(int from, int to, bool pawnMoved) {
  std::string text = squareText(from) + squareText(to);
  if (pawnMoved && (to >> 3 == 0 || to >> 3 == 7)) text += " pnbrqk"[pieceAt[to]];
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmarch-bookline BOOK\n");
    return 2;
  }
  struct CloseFile {
    void operator()(FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<FILE, CloseFile> text(std::fopen(argv[1], "r"));
  if (!text) {
    std::perror(argv[1]);
    return 1;
  }
  loadCatalogue(nullptr);
  buildDistanceTables();
  buildMoveTables();
  buildHashCodes(1);

  static char title[BOOK_TITLE_SIZE];
  title[0] = '\0';
  resetForBook();
  int side = WHITE;
  int plies = 0;
  int lines = 0;
  std::string before = positionToFen(side);
  Move code = 0;
  int movedPiece[64];  // the board before the move read last
  std::copy(std::begin(pieceAt), std::end(pieceAt), movedPiece);
  int result = readBookMove(text.get(), side, plies, title, code);
  while (result >= 0) {
    if (result == 1) {
      if (plies == 0) std::printf("LINE\t%d\t%s\n", ++lines, title);
      int from = (code >> 8) & 0x3f, to = code & 0x3f;
      std::printf("MOVE\t%d\t%s\t%s\t%d\n", plies + 1, before.c_str(),
                  moveText(from, to, movedPiece[from] == PAWN).c_str(),
                  code & 0x8000 ? 1 : 0);
      ++plies;
      computerSide = opponentSide;
      opponentSide ^= 1;
      side ^= 1;
      before = positionToFen(side);
    } else if (plies > 0) {
      std::printf("FINAL\t%s\n", before.c_str());
      resetForBook();
      plies = 0;
      side = WHITE;
      before = positionToFen(side);
    }
    std::fflush(stdout);
    std::copy(std::begin(pieceAt), std::end(pieceAt), movedPiece);
    result = readBookMove(text.get(), side, plies, title, code);
  }
  if (plies > 0) std::printf("FINAL\t%s\n", before.c_str());
  return 0;
}
