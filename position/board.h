#pragma once
// The one global position: board arrays, piece lists, incremental sums, hash words,
// the game record and the move tree. Written only by the move maker, by
// recomputeStatistics and by the code that sets up a position from scratch.

#include <array>
#include <cstdint>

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

extern PositionState positionState;

inline constexpr auto& pieceAt = positionState.pieceAt;
inline constexpr auto& colorAt = positionState.colorAt;
inline constexpr auto& pieceSquares = positionState.pieceSquares;
inline constexpr auto& pieceCount = positionState.pieceCount;
inline constexpr auto& pieceSlot = positionState.pieceSlot;
inline constexpr auto& material = positionState.material;
inline constexpr auto& pawnMaterial = positionState.pawnMaterial;
inline constexpr auto& pawnsOnFile = positionState.pawnsOnFile;
inline constexpr auto& movedCount = positionState.movedCount;
inline constexpr auto& castled = positionState.castled;
inline constexpr auto& epSquare = positionState.epSquare;
inline constexpr auto& colorBits = positionState.colorBits;
inline constexpr auto& pieceBits = positionState.pieceBits;
inline uint64_t occupiedSquares() { return colorBits[WHITE] | colorBits[BLACK]; }

inline constexpr auto& hashKey = positionState.hashKey;
inline constexpr auto& hashCheck = positionState.hashCheck;

inline constexpr auto& gameRecord = positionState.gameRecord;
inline constexpr auto& gameLength = positionState.gameLength;
inline constexpr auto& lastIrreversible = positionState.lastIrreversible;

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

inline constexpr auto& repetitionCount = positionState.repetitionCount;
void clearRepetitionCounts();

inline constexpr auto& lastDestination = positionState.lastDestination;
inline constexpr auto& positionalDelta = positionState.positionalDelta;
inline constexpr auto& squareScore = positionState.squareScore;

inline constexpr auto& opponentSide = positionState.opponentSide;
inline constexpr auto& computerSide = positionState.computerSide;

inline constexpr auto& moveTree = positionState.moveTree;
inline constexpr auto& plyStart = positionState.plyStart;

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
