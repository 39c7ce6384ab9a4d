// velmarch-eval FEN [computer-side]: the developer's view of the evaluation. Scores the
// position for the side to move as the root of a search would, and draws the board with
// each piece's own score, so one can see which pieces and terms make the total.

#include <cstdio>
#include <cstring>
#include <string>

#include "eval/evaluate.h"
#include "eval/examine.h"
#include "eval/pieces.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/geometry.h"
#include "position/hashing.h"

namespace {

// Indexed by the piece number held in pieceAt, so the letters must stay in the order of the piece
// numbering. printBoard handles empty squares before it looks here.
constexpr const char* PIECE_LETTERS = ".PNBRQK";
constexpr const char* SIDE_NAMES[2] = {"white", "black"};

// The match is exact and case-sensitive, so "White" gives -1. The caller must test for a negative
// result before using it as a side or an index.
int parseSide(const char* text) {
  if (std::strcmp(text, "w") == 0 || std::strcmp(text, "white") == 0) return WHITE;
  if (std::strcmp(text, "b") == 0 || std::strcmp(text, "black") == 0) return BLACK;
  return -1;
}

// Ranks run from 7 down to 0, which puts a1 (square 0) at the bottom left and h8 (square 63) at
// the top right. Both cell formats are six characters wide, like the file header, so columns line
// up while a score fits in four characters.
void printBoard(bool withScores) {
  std::printf("\n    ");
  for (int file = 0; file < 8; ++file) std::printf("     %c", 'a' + file);
  std::printf("\n");
  for (int rank = 7; rank >= 0; --rank) {
    std::printf("%d   ", rank + 1);
    for (int file = 0; file < 8; ++file) {
      const int square = rank * 8 + file;
      if (pieceAt[square] == NO_PIECE) {
        std::printf("     .");
        continue;
      }
      char letter = PIECE_LETTERS[pieceAt[square]];
      // Moves the capital to the same place in the lower-case alphabet, as in FEN: N becomes n for
      // a black knight.
      if (colorAt[square] == BLACK) letter = static_cast<char>(letter - 'A' + 'a');
      if (withScores)
        std::printf(" %c%4d", letter, squareScore[square]);
      else
        std::printf("     %c", letter);
    }
    std::printf("   %d\n", rank + 1);
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr,
                 "usage: velmarch-eval \"FEN\" [computer-side]\n"
                 "  computer-side: white or black (default black, as in a new game)\n");
    return 2;
  }
  computerSide = BLACK;
  if (argc == 3) {
    computerSide = parseSide(argv[2]);
    if (computerSide < 0) {
      std::fprintf(stderr, "computer side must be white or black, not \"%s\"\n", argv[2]);
      return 2;
    }
  }
  // Flips between side numbers 0 and 1, which also index SIDE_NAMES. A failed parse has already
  // returned, so -1 never gets here.
  opponentSide = computerSide ^ 1;

  buildDistanceTables();
  buildMoveTables();
  buildHashCodes(1);

  int side = WHITE;
  std::string error;
  // Replaces the initial WHITE in side with the side to move from the FEN. A bad position exits
  // with 1, bad usage with 2.
  if (!setupFromFen(argv[1], side, error)) {
    std::fprintf(stderr, "bad position: %s\n", error.c_str());
    return 1;
  }

  // Snapshot of the full-evaluation counter. If evaluateAtRoot leaves it unchanged, the score came
  // from the bare-king rules, and the per-piece figures do not belong to this position.
  const int32_t fullBefore = evalCount;
  int drawn = 0;
  int inCheck = 0;
  const int32_t score = evaluateAtRoot(side, drawn, inCheck);
  const bool full = evalCount != fullBefore;

  // This value is a marker, not an evaluation, so it is tested before the normal report and the
  // board is drawn without piece scores.
  if (score == KING_CAPTURE_SCORE - 1) {
    std::printf("%s to move can take the king: the last move was illegal (score %d)\n",
                SIDE_NAMES[side], score);
    printBoard(false);
    return 0;
  }

  std::printf("score %d for %s to move (%s)%s\n", score, SIDE_NAMES[side],
              full ? "full evaluation" : "bare-king rules", drawn ? ", a dead draw" : "");
  std::printf("stage %d, late stage %d, computer plays %s, %s %s in check\n", stage, lateStage,
              SIDE_NAMES[computerSide], SIDE_NAMES[side], inCheck ? "is" : "is not");
  std::printf("material: white %d, black %d (pieces without pawns: %d, %d)\n", material[WHITE],
              material[BLACK], pieceMaterial[WHITE], pieceMaterial[BLACK]);
  // The same flag guards these totals and the scores on the board, so both appear only when a full
  // evaluation has filled them.
  if (full) {
    std::printf("piece scores: white %d, black %d; hanging: white %d, black %d\n",
                pieceScore[WHITE], pieceScore[BLACK], enPrise[WHITE], enPrise[BLACK]);
    std::printf("(piece scores include the hanging and bishop-pair terms; the total adds\n"
                " the material balance, 10 for the side to move and the pawnless rules)\n");
  }
  printBoard(full);
  return 0;
}
