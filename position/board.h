#pragma once
// The one global position: board arrays, piece lists, incremental sums, hash words,
// the game record and the move tree. Written only by the move maker, by
// recomputeStatistics and by the code that sets up a position from scratch.

#include <array>
#include <cstdint>

#include "position/types.h"

extern int32_t pieceAt[64];  // piece type per square, NO_PIECE when empty
extern int32_t colorAt[64];  // colour per square, NEUTRAL when empty
extern int32_t pieceSquares[2][64];  // slot 0 the king, 1..pieceCount the others
extern int32_t pieceCount[2];  // index of the last used slot
extern int32_t pieceSlot[64];  // slot of the piece on an occupied square
extern int32_t material[2];  // pieceValue of all pieces, king included
extern int32_t pawnMaterial[2];  // 100 per pawn
extern int32_t pawnsOnFile[2][8];
extern int32_t movedCount[64];  // moves from the square plus captures on it
extern int32_t castled[2];
extern int32_t epSquare;  // square passed by the last double step, or -1

// The same board as bit sets (bit s for square s), kept with pieceAt and colorAt by the
// move maker and recomputeStatistics: the squares of each colour and of each piece type.
extern uint64_t colorBits[2];
extern uint64_t pieceBits[8];
inline uint64_t occupiedSquares() { return colorBits[WHITE] | colorBits[BLACK]; }

extern uint32_t hashKey;  // selects table slots
extern uint32_t hashCheck;  // verifies a match

extern GameEntry gameRecord[GAME_RECORD_SIZE];  // entries 1..gameLength in use
extern int32_t gameLength;
extern int32_t lastIrreversible;

// A hundred half-moves without a capture or a pawn move lie behind the position: the
// fifty-move rule.
inline bool fiftyMovesBehind() { return gameLength - lastIrreversible > 99; }

extern int32_t repetitionCount[2][256];  // by mover and hashKey & 0xff before the move
void clearRepetitionCounts();

extern Square lastDestination;
extern int32_t positionalDelta;  // positional effect of the last move, read by evaluation
extern int16_t squareScore[64];  // positional score of the piece on each square

extern int32_t opponentSide;  // the colour the user plays
extern int32_t computerSide;  // the colour the program plays

extern TreeEntry moveTree[MOVE_TREE_SIZE];
extern int32_t plyStart[PLY_TABLE_SIZE];  // moves of ply p: plyStart[p] .. plyStart[p+1]-1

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
