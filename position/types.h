#pragma once
// The vocabulary every subsystem speaks: squares, colours, pieces, moves, move flags,
// score constants and the two records of a move (generated and played).

#include <cstdint>

// Square = rank * 8 + file; a1 = 0, h1 = 7, a8 = 56, h8 = 63.
using Square = int32_t;

// A set of squares as a bit set: bit s for square s.
using SquareSet = uint64_t;

constexpr SquareSet squareBit(int square) { return SquareSet{1} << square; }
inline int firstSquare(SquareSet set) { return __builtin_ctzll(set); }  // set not empty
inline int squareCount(SquareSet set) { return __builtin_popcountll(set); }

// A move code from << 8 | to (16 bits used). Flags travel beside it, never inside it,
// except in the binary book. Masking a stored code with 0x3f3f gives a clean from/to pair.
using Move = int32_t;

constexpr int WHITE = 0;
constexpr int BLACK = 1;
constexpr int NEUTRAL = 2;  // colour of an empty square

constexpr int NO_PIECE = 0;
constexpr int PAWN = 1;
constexpr int KNIGHT = 2;
constexpr int BISHOP = 3;
constexpr int ROOK = 4;
constexpr int QUEEN = 5;
constexpr int KING = 6;
constexpr int BLACK_PAWN = 7;  // move-table type of a pawn that moves toward rank 1

// Move flags, the same in TreeEntry::flags and GameEntry::flags.
constexpr uint16_t PROMOTE_PIECE = 0x0007;  // with PROMOTE: the new piece type
constexpr uint16_t PROMOTE = 0x0008;
constexpr uint16_t CASTLE = 0x0010;  // from and to are the king's squares
constexpr uint16_t EN_PASSANT = 0x0020;  // always together with CAPTURE
constexpr uint16_t EXACT = 0x0040;  // score is final (mate or draw)
constexpr uint16_t PAWN_ADVANCE = 0x0080;  // pawn move to its seventh rank
constexpr uint16_t CAPTURE = 0x0200;
constexpr uint16_t DRAW = 0x0400;
constexpr uint16_t BOOK = 0x1000;  // taken from the opening book

// Scores are from the side to move's view, pawn = 100. A side checkmated at ply p scores
// p - 10000, a side that mates at ply p scores 9999 - p; any score beyond +-9000 is a mate.
constexpr int EXCLUDED_SCORE = -32000;  // root move that must not be played
constexpr int MATE_SCORE_LIMIT = 9000;  // |score| above this is a mate score
constexpr int MATE_IN_ONE = 9999;  // 9999 - ply: the node mates at once
constexpr int MATED = -10000;  // ply - 10000: the side to move is checkmated
constexpr int KING_CAPTURE_SCORE = 10001;
constexpr int MATE_AT_ROOT = MATE_IN_ONE - 1;  // the root move mates at once
constexpr int NO_MOVE_SCORE = MATED + 1;  // rootScore when side has no legal move
constexpr int FULL_WINDOW = MATE_IN_ONE;  // the root's widest window: -FULL_WINDOW .. FULL_WINDOW

// Capacities of the global tables.
constexpr int MOVE_TREE_SIZE = 1500;
// The game record holds MAX_GAME_MOVES half-moves of the game, more than any game can last
// while fifty moves without a capture or a pawn move are claimed (under 6,000 moves), and
// a search line of 35 plies on top; entry 0 is never used.
constexpr int MAX_GAME_MOVES = 12000;
constexpr int GAME_RECORD_SIZE = MAX_GAME_MOVES + 36;
constexpr int PLY_TABLE_SIZE = 40;  // plyStart and the per-ply arrays
constexpr int MAX_SEARCH_PLY = 34;  // no node is searched beyond this ply

// One generated move (12 bytes; the search swaps whole entries).
struct TreeEntry {
  int16_t from;
  int16_t to;
  int16_t score;  // ordering score, replaced by the search score
  int16_t reply;  // best reply found below this move, 0 when none
  int16_t replyCount;  // replies generated below this move
  uint16_t flags;
};

// One move of the game record.
struct GameEntry {
  int16_t move;
  int16_t score;
  int16_t depth;
  int32_t time;  // seconds spent on the move
  int16_t capturedPiece;  // NO_PIECE when none and for castling
  int16_t capturedColor;  // NEUTRAL when none; for castling the side that castled
  uint16_t flags;
  int16_t prevIrreversible;
  int32_t nodes;
  uint32_t prevHashKey;
  uint32_t prevHashCheck;
  int16_t prevEpSquare;
};

constexpr int rankOf(Square s) { return s >> 3; }
constexpr int fileOf(Square s) { return s & 7; }
constexpr Square makeSquare(int rank, int file) { return rank * 8 + file; }
// Square names: the file letter a..h and the rank digit 1..8.
constexpr char fileLetterOf(Square s) { return static_cast<char>('a' + fileOf(s)); }
constexpr char rankDigitOf(Square s) { return static_cast<char>('1' + rankOf(s)); }
constexpr bool isFileLetter(int c) { return c >= 'a' && c <= 'h'; }
constexpr bool isRankDigit(int c) { return c >= '1' && c <= '8'; }
// The square a file letter and a rank digit name (the caller has checked both).
constexpr Square squareNamed(char fileLetter, char rankDigit) {
  return makeSquare(rankDigit - '1', fileLetter - 'a');
}
constexpr int moveFrom(Move m) { return (m >> 8) & 0x3f; }
constexpr int moveTo(Move m) { return m & 0x3f; }
constexpr Move makeMoveCode(int from, int to) { return from << 8 | to; }
