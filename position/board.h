#pragma once
// The one global position: board arrays, piece lists, incremental sums, hash words,
// the game record and the move tree. Written only by the move maker, by
// recomputeStatistics and by the code that sets up a position from scratch.

#include <array>
#include <iterator>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "position/types.h"

// The whole position lives in one record, so that the move maker, the generator and the
// evaluation reach every part of it from one base address. The names below are the ones
// the program reads and writes: each stands for one part of the record.
struct PositionState {
  int32_t pieceAt[64];  // piece type per square, NO_PIECE when empty
  int32_t colorAt[64];  // colour per square, NEUTRAL when empty
  int32_t pieceSlot[64];  // slot of the piece on an occupied square
  int16_t squareScore[64];  // positional score of the piece on each square
  int32_t movedCount[64];  // moves from the square plus captures on it
  int32_t pieceSquares[2][64];  // slot 0 the king, 1..pieceCount the others
  int32_t pieceCount[2];  // index of the last used slot
  int32_t material[2];  // pieceValue of all pieces, king included
  int32_t pawnMaterial[2];  // 100 per pawn
  int32_t pawnsOnFile[2][8];
  int32_t castled[2];
  int32_t epSquare = -1;  // square passed by the last double step, or -1
  uint32_t hashKey;  // selects table slots
  uint32_t hashCheck;  // verifies a match
  // The same board as bit sets (bit s for square s), kept with pieceAt and colorAt by the
  // move maker and recomputeStatistics: the squares of each colour and of each piece type.
  uint64_t colorBits[2];
  uint64_t pieceBits[8];
  int32_t gameLength;
  int32_t lastIrreversible = 1;
  Square lastDestination;
  int32_t positionalDelta;  // positional effect of the last move, read by evaluation
  int32_t opponentSide = WHITE;  // the colour the user plays
  int32_t computerSide = BLACK;  // the colour the program plays
  int32_t plyStart[PLY_TABLE_SIZE];  // moves of ply p: plyStart[p] .. plyStart[p+1]-1
  int32_t repetitionCount[2][256];  // by mover and hashKey & 0xff before the move
  TreeEntry moveTree[MOVE_TREE_SIZE];
  GameEntry gameRecord[GAME_RECORD_SIZE];  // entries 1..gameLength in use
};

// Each searching thread has a record of its own: the program's thread holds the game's
// position, a helper thread of a parallel search a copy of it.
extern constinit thread_local PositionState positionState;

// One part of the searching thread's record, under the name the program uses for it: it
// reads, writes, indexes and converts like the array or number it stands for, in whichever
// thread it is used. It takes the size of that part too, so that sizeof and a copy by
// memcpy see the part itself. A part is not copied by value (auto x = gameLength does not
// compile: write int32_t x = gameLength).
template <auto Part>
struct PositionPart {
  using Value = std::remove_reference_t<decltype(positionState.*Part)>;
  constexpr PositionPart() = default;
  PositionPart(const PositionPart&) = delete;
  PositionPart& operator=(const PositionPart&) = delete;

  static Value& get() { return positionState.*Part; }
  operator Value&() const { return get(); }
  Value* operator&() const { return &get(); }
  decltype(auto) operator[](std::ptrdiff_t index) const { return get()[index]; }
  template <class V = Value>
  auto begin() const -> decltype(std::begin(std::declval<V&>())) { return std::begin(get()); }
  template <class V = Value>
  auto end() const -> decltype(std::end(std::declval<V&>())) { return std::end(get()); }
  template <class V>
  Value& operator=(V&& value) const { return get() = std::forward<V>(value); }
  template <class V>
  Value& operator+=(V&& value) const { return get() += std::forward<V>(value); }
  template <class V>
  Value& operator-=(V&& value) const { return get() -= std::forward<V>(value); }
  template <class V>
  Value& operator^=(V&& value) const { return get() ^= std::forward<V>(value); }
  template <class V>
  Value& operator|=(V&& value) const { return get() |= std::forward<V>(value); }
  template <class V>
  Value& operator&=(V&& value) const { return get() &= std::forward<V>(value); }
  Value& operator++() const { return ++get(); }
  Value& operator--() const { return --get(); }
  template <class V = Value>
  V operator++(int) const { return get()++; }
  template <class V = Value>
  V operator--(int) const { return get()--; }

  unsigned char sizeOfPart[sizeof(Value)] = {};
};

inline constexpr PositionPart<&PositionState::pieceAt> pieceAt{};
inline constexpr PositionPart<&PositionState::colorAt> colorAt{};
inline constexpr PositionPart<&PositionState::pieceSquares> pieceSquares{};
inline constexpr PositionPart<&PositionState::pieceCount> pieceCount{};
inline constexpr PositionPart<&PositionState::pieceSlot> pieceSlot{};
inline constexpr PositionPart<&PositionState::material> material{};
inline constexpr PositionPart<&PositionState::pawnMaterial> pawnMaterial{};
inline constexpr PositionPart<&PositionState::pawnsOnFile> pawnsOnFile{};
inline constexpr PositionPart<&PositionState::movedCount> movedCount{};
inline constexpr PositionPart<&PositionState::castled> castled{};
inline constexpr PositionPart<&PositionState::epSquare> epSquare{};
inline constexpr PositionPart<&PositionState::colorBits> colorBits{};
inline constexpr PositionPart<&PositionState::pieceBits> pieceBits{};
inline uint64_t occupiedSquares() { return colorBits[WHITE] | colorBits[BLACK]; }

inline constexpr PositionPart<&PositionState::hashKey> hashKey{};
inline constexpr PositionPart<&PositionState::hashCheck> hashCheck{};

inline constexpr PositionPart<&PositionState::gameRecord> gameRecord{};
inline constexpr PositionPart<&PositionState::gameLength> gameLength{};
inline constexpr PositionPart<&PositionState::lastIrreversible> lastIrreversible{};

// The half-moves since the last capture or pawn move. Castling ends the repetition scan
// (it moves lastIrreversible on) but not this count, which goes on behind it.
inline int32_t fiftyMoveCount() {
  int32_t start = lastIrreversible;
  while (start >= 1 && start <= gameLength && (gameRecord[start].flags & CASTLE) &&
         gameRecord[start].prevIrreversible < start)
    start = gameRecord[start].prevIrreversible;
  return gameLength - start;
}

// A hundred half-moves without a capture or a pawn move lie behind the position: the
// fifty-move rule.
inline bool fiftyMovesBehind() { return fiftyMoveCount() > 99; }

inline constexpr PositionPart<&PositionState::repetitionCount> repetitionCount{};
void clearRepetitionCounts();

inline constexpr PositionPart<&PositionState::lastDestination> lastDestination{};
inline constexpr PositionPart<&PositionState::positionalDelta> positionalDelta{};
inline constexpr PositionPart<&PositionState::squareScore> squareScore{};

inline constexpr PositionPart<&PositionState::opponentSide> opponentSide{};
inline constexpr PositionPart<&PositionState::computerSide> computerSide{};

inline constexpr PositionPart<&PositionState::moveTree> moveTree{};
inline constexpr PositionPart<&PositionState::plyStart> plyStart{};

constexpr std::array<int32_t, 8> pieceValue = {0, 100, 350, 355, 550, 1100, 1200, 0};

// Rank 1 first (a1 .. h1), rank 8 last.
constexpr std::array<int32_t, 64> initialPieces = {
    ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK,  //
    PAWN, PAWN, PAWN, PAWN, PAWN, PAWN, PAWN, PAWN,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    PAWN, PAWN, PAWN, PAWN, PAWN, PAWN, PAWN, PAWN,  //
    ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};

constexpr std::array<int32_t, 64> initialColors = {
    WHITE, WHITE, WHITE, WHITE, WHITE, WHITE, WHITE, WHITE,  //
    WHITE, WHITE, WHITE, WHITE, WHITE, WHITE, WHITE, WHITE,  //
    NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL,  //
    NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL,  //
    NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL,  //
    NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL,  //
    BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, BLACK,  //
    BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, BLACK};

constexpr std::array<int32_t, 2> kingHome = {4, 60};
constexpr std::array<int32_t, 2> seventhRank = {6, 1};  // rank a pawn promotes from
constexpr std::array<int32_t, 8> isSlider = {0, 0, 0, 1, 1, 1, 0, 0};
// Move-table type by (side, piece type): a black pawn walks the BLACK_PAWN tables.
constexpr int32_t moveType[2][8] = {{0, 1, 2, 3, 4, 5, 6, 0}, {0, 7, 2, 3, 4, 5, 6, 0}};

// Rebuilds piece lists, counts, sums, bit sets and hash words from pieceAt and colorAt;
// sets epSquare to -1.
void recomputeStatistics();

// The starting position: board copied from the initial tables, movedCount and castled
// cleared, gameLength 0, statistics recomputed.
void setupStartPosition();

// Setting up a board by hand: a piece on a square (NO_PIECE and NEUTRAL empty it), a whole
// board with its move counts (moved nullptr: the counts stay), one move count, the castling
// marks, the en passant square. The derived values are recomputeStatistics' to make.
void placePiece(Square s, int32_t piece, int32_t color);
void setBoard(const int32_t pieces[64], const int32_t colors[64], const int32_t moved[64]);
void setMovedCount(Square s, int32_t count);
void setCastled(int32_t white, int32_t black);
void setEnPassantSquare(int32_t square);

// The program plays `computer`, the user the other colour.
void assignSides(int32_t computer);
void swapSides();

// The game record: empty, with the fifty-move count starting at lastIrreversibleAt (1 for a
// count of 0); or the entries moves[1..length] copied in; or its last entry taken off, with
// the en passant square, hash words and fifty-move start that entry kept.
void startGameRecord(int32_t lastIrreversibleAt);
void replaceGameRecord(const GameEntry* moves, int32_t length, int32_t lastIrreversibleAt);
void dropLastGameEntry();
// How the last move of the record was found: its score, the moves searched, the seconds
// taken and the depth.
void noteSearchFigures(int32_t score, uint32_t nodes, int32_t seconds, int32_t depth);
// A move tree without a move in it; or only the root's list of moves emptied.
void clearMoveTree();
void clearRootMoves();

// True when every derived value matches a fresh recomputation from the board
// (piece lists, counts, bit sets, material, pawn counts, hash words). Used by debug checks.
bool positionIsConsistent();

// True when each side has exactly one king.
bool hasOneKingEach();

// The most pieces one side can have in a game of chess, king and pawns included.
constexpr int MAX_ARMY = 16;

// True when no side has more than MAX_ARMY pieces or more than one king on the board
// given (square-indexed piece types and colours). Every way of setting up a board checks
// it: the piece lists and the evaluation hold no more.
bool armiesFit(const int32_t pieces[64], const int32_t colors[64]);
