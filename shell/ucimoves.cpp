/*
 * Converts moves between coordinate text and the packed number used for line moves, and matches
 * that number against generated entries. Parsing checks only the form of the text, so whether the
 * move exists in the position shows only when entryIs finds an entry for it.
 */
#include "shell/ucimoves.h"

#include <algorithm>
#include <cctype>

#include "position/board.h"
#include "search/line.h"

namespace {

int promotionPiece(char letter) {
  switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'q': return QUEEN;
    case 'r': return ROOK;
    case 'b': return BISHOP;
    case 'n': return KNIGHT;
    default: return NO_PIECE;
  }
}

}  // namespace

std::string uciMoveText(int from, int to, int promotedPiece) {
  std::string text{fileLetterOf(from), rankDigitOf(from), fileLetterOf(to), rankDigitOf(to)};
  // The index is the piece code less one: 2 gives n, 5 gives q.
  if (promotedPiece >= KNIGHT && promotedPiece <= QUEEN) text += " nbrq"[promotedPiece - 1];
  return text;
}

int64_t parseMoveText(const std::string& text) {
  if (text.size() != 4 && text.size() != 5) return -1;
  for (int i = 0; i < 4; i += 2)
    if (!isFileLetter(text[i]) || !isRankDigit(text[i + 1])) return -1;
  const int from = squareNamed(text[0], text[1]);
  const int to = squareNamed(text[2], text[3]);
  const int promoted = text.size() == 5 ? promotionPiece(text[4]) : NO_PIECE;
  // Without this, e7e8x would pass as a move without promotion.
  if (text.size() == 5 && promoted == NO_PIECE) return -1;
  return int64_t{promoted} << 16 | makeMoveCode(from, to);
}

bool entryIs(const TreeEntry& entry, int64_t move) {
  const int promoted = static_cast<int>(move >> 16);
  if (makeMoveCode(entry.from, entry.to) != (move & 0xffff)) return false;
  // Plain e7e8 matches no promoting entry, since the piece must agree too.
  return (entry.flags & PROMOTE) ? (entry.flags & PROMOTE_PIECE) == promoted : promoted == 0;
}

LineBoard::LineBoard() { std::copy(std::begin(pieceAt), std::end(pieceAt), pieces_); }

std::string LineBoard::play(Move move) {
  const int from = moveFrom(move), to = moveTo(move);
  int promoted = NO_PIECE;
  if (pieces_[from] == PAWN && (rankOf(to) == 0 || rankOf(to) == 7))
    promoted = linePromotion(move) != NO_PIECE ? linePromotion(move) : QUEEN;
  // Castling leaves the rook behind and en passant the captured pawn; the text depends only on
  // whether the moving piece is a pawn.
  pieces_[to] = promoted != NO_PIECE ? promoted : pieces_[from];
  pieces_[from] = NO_PIECE;
  return uciMoveText(from, to, promoted);
}
