// Standard algebraic notation with the English piece letters that PGN prescribes, whatever
// the language of the catalogue, named and read over the program's own move generator.

#include "game/san.h"

#include <cctype>
#include <cstring>

#include "position/board.h"
#include "position/legality.h"
#include "position/makemove.h"
#include "position/movegen.h"

// Returns a copy, not a view of moveTree, so the list stays valid while a caller plays moves or
// generates at this ply again. Its moves run from plyStart[ply] up to, not including, plyStart[ply
// + 1].
std::vector<TreeEntry> legalMovesOf(int side, int ply) {
  generateLegalMoves(side, ply);
  return std::vector<TreeEntry>(moveTree + plyStart[ply], moveTree + plyStart[ply + 1]);
}

namespace {

// Indexed by piece code, so the letters must stand in the order of the piece constants; the blank
// fills index 0.
constexpr const char* PIECE_LETTERS = " PNBRQK";

std::string squareName(Square s) { return {fileLetterOf(s), rankDigitOf(s)}; }

// The square a pawn enters en passant is empty, so its colour alone would miss that capture.
bool isCapture(const TreeEntry& move) {
  return colorAt[move.to] != NEUTRAL || (move.flags & EN_PASSANT) != 0;
}

// The mark after a move: '#' for mate, '+' for check, nothing otherwise.
const char* checkSuffix(int side, const TreeEntry& move) {
  // The move must be on the board before the other king is tested, and undone before returning.
  // Replies are generated only when that king is attacked, so stalemate gets no mark.
  const UndoInfo undo = makeMove(side, move);
  const char* mark = "";
  if (squareAttacked(pieceSquares[side ^ 1][0], side))
    mark = legalMovesOf(side ^ 1, SAN_PLY + 1).empty() ? "#" : "+";
  unmakeMove(side, move, undo);
  return mark;
}

// -1 means the text did not give that part. The piece starts as PAWN because SAN leaves a pawn's
// letter out; NO_PIECE lets any piece fit.
struct SanParts {
  bool castles = false, kingSide = false;
  int piece = PAWN, promotion = NO_PIECE;
  int fromFile = -1, fromRank = -1;
  Square to = -1;
};

// strchr also finds the terminating zero, which would give index 7, one past the king, so that
// character is excluded beforehand.
int pieceOfLetter(char c) {
  const char* at = c != '\0' && c != ' ' ? std::strchr(PIECE_LETTERS, c) : nullptr;
  return at != nullptr ? static_cast<int>(at - PIECE_LETTERS) : NO_PIECE;
}

// Splits a SAN text into its parts; false when it cannot be a move.
bool readSan(std::string text, SanParts& parts) {
  auto dropMarks = [&text] {
    while (!text.empty() && std::strchr("+#!?", text.back()) != nullptr) text.pop_back();
  };
  // Marks are dropped on both sides of the suffix, so exd6e.p.+ and exd6+e.p. both come down to
  // exd6.
  dropMarks();
  const size_t passant = text.rfind("e.p.");
  if (passant != std::string::npos && passant + 4 == text.size()) text.resize(passant);
  dropMarks();
  std::string castling;
  for (char c : text) castling += (c == '0' || c == 'o') ? 'O' : c;
  if (castling == "O-O" || castling == "O-O-O") {
    parts.castles = true;
    parts.kingSide = castling == "O-O";
    return true;
  }
  // Without separators, e2-e4 becomes e2e4 and e8=Q becomes e8Q, so one reading serves the long
  // and short forms.
  std::string rest;
  for (char c : text)
    if (c != 'x' && c != ':' && c != '-' && c != '=') rest += c;
  // A promotion letter follows the destination's rank: e8=Q, e8Q, e8q.
  if (rest.size() >= 3 && std::isdigit(static_cast<unsigned char>(rest[rest.size() - 2]))) {
    parts.promotion = pieceOfLetter(static_cast<char>(std::toupper(static_cast<unsigned char>(rest.back()))));
    if (parts.promotion < KNIGHT || parts.promotion > QUEEN) return false;
    rest.pop_back();
  }
  // The destination is read from the end, since what precedes it varies: Nbd2 gives d2 and leaves
  // Nb, then the knight and file 1.
  if (rest.size() < 2) return false;
  const char file = rest[rest.size() - 2], rank = rest[rest.size() - 1];
  if (!isFileLetter(file) || !isRankDigit(rank)) return false;
  parts.to = squareNamed(file, rank);
  rest.resize(rest.size() - 2);
  // Case decides here: Bxc3 is a bishop's move, while bxc3 is a pawn's from the b-file.
  const bool lettered = !rest.empty() && std::isupper(static_cast<unsigned char>(rest[0]));
  if (lettered) {
    parts.piece = pieceOfLetter(rest[0]);
    if (parts.piece == NO_PIECE) return false;
    rest.erase(0, 1);
  }
  size_t at = 0;
  if (at < rest.size() && isFileLetter(rest[at])) parts.fromFile = rest[at++] - 'a';
  if (at < rest.size() && isRankDigit(rest[at])) parts.fromRank = rest[at++] - '1';
  // Both squares without a letter (g1f3, e1g1, e7e8q): the move of whatever stands there.
  if (!lettered && parts.fromFile >= 0 && parts.fromRank >= 0) parts.piece = NO_PIECE;
  // Characters left over refuse the text, and so does a promotion by a lettered piece other than a
  // pawn, as in Nf8=Q.
  return at == rest.size() && (parts.promotion == NO_PIECE || parts.piece == PAWN || parts.piece == NO_PIECE);
}

bool fits(const SanParts& parts, const TreeEntry& move) {
  if (parts.castles)
    return (move.flags & CASTLE) != 0 && (move.to > move.from) == parts.kingSide;
  if (move.to != parts.to || (parts.piece != NO_PIECE && pieceAt[move.from] != parts.piece)) return false;
  if (parts.fromFile >= 0 && fileOf(move.from) != parts.fromFile) return false;
  if (parts.fromRank >= 0 && rankOf(move.from) != parts.fromRank) return false;
  // Compared even when the text names no promotion, so a bare e8 fits none of the promoting moves.
  const int promoted = (move.flags & PROMOTE) ? (move.flags & PROMOTE_PIECE) : NO_PIECE;
  return promoted == parts.promotion;
}

}  // namespace

std::string moveToSan(int side, const TreeEntry& move) {
  const std::vector<TreeEntry> moves = legalMovesOf(side, SAN_PLY);
  std::string san;
  const int piece = pieceAt[move.from];
  if (move.flags & CASTLE) {
    san = move.to > move.from ? "O-O" : "O-O-O";
  } else if (piece == PAWN) {
    if (isCapture(move)) san = {fileLetterOf(move.from), 'x'};
    san += squareName(move.to);
    if (move.flags & PROMOTE) san += std::string("=") + PIECE_LETTERS[move.flags & PROMOTE_PIECE];
  } else {
    san = PIECE_LETTERS[piece >= PAWN && piece <= KING ? piece : 0];
    // Name the origin only as far as another piece of the kind could go there too.
    bool rivals = false, rivalOnFile = false, rivalOnRank = false;
    // Only legal moves count as rivals, so a pinned piece that cannot go there adds nothing to the
    // name.
    for (const TreeEntry& other : moves) {
      if (other.to != move.to || other.from == move.from || pieceAt[other.from] != piece) continue;
      rivals = true;
      rivalOnFile = rivalOnFile || fileOf(other.from) == fileOf(move.from);
      rivalOnRank = rivalOnRank || rankOf(other.from) == rankOf(move.from);
    }
    // The file is preferred: rooks on a1 and h1 give Rad1. With rooks on a1 and a5 the file
    // settles nothing, so R1a3. A queen on h4 with others on e4 and h1 needs both, Qh4e1.
    if (rivals && (!rivalOnFile || rivalOnRank)) san += fileLetterOf(move.from);
    if (rivals && rivalOnFile) san += rankDigitOf(move.from);
    if (isCapture(move)) san += 'x';
    san += squareName(move.to);
  }
  return san + checkSuffix(side, move);
}

// With several matches, move holds the first one found, so the caller must check for a result of 1
// before using it; with none it is untouched.
int sanToMove(int side, const std::string& text, TreeEntry& move) {
  SanParts parts;
  if (!readSan(text, parts)) return 0;
  int matches = 0;
  for (const TreeEntry& candidate : legalMovesOf(side, SAN_PLY)) {
    if (!fits(parts, candidate)) continue;
    if (++matches == 1) move = candidate;
  }
  return matches;
}
