#pragma once
// The program's thinking for one move: budget, book, iterative deepening, game results.

#include <cstdint>

#include "position/types.h"
#include "search/bestlines.h"
#include "search/line.h"

extern constinit thread_local int32_t rootScore;
extern constinit thread_local int32_t expectedRootScore;
extern constinit thread_local int32_t previousRootScore;
extern constinit thread_local int32_t rootAlpha, rootBeta;
extern constinit thread_local int32_t windowSlack;
extern constinit thread_local int32_t rootRepetitions;
extern constinit thread_local Move rootLine[ROOT_LINE_SIZE];
extern int32_t bookHit;
extern constinit thread_local int32_t failLowCount, failHighCount;
extern Move predictedReply;  // the reply expected to the move chosen, 0 = none
// A depth limit of 1 searches one ply when set (UCI's go depth 1); otherwise a fresh search
// starts at depth 2, the legal-move scores standing for depth 1.
extern int32_t depthOneSearched;

// 1: a root with a single legal move is searched one iteration, for the score and the line
// a front end wants to show; 0 (the program's own way): that move is played at once.
extern int32_t searchSingleMove;

// The side the program resigned for (its game record full) and the record's length then;
// side NEUTRAL before any resignation. Set with gameOver, read by the game records.
struct Resignation {
  int32_t side = NEUTRAL;
  int32_t length = -1;
};
extern Resignation resignation;

// The opening book as the move selection asks it at the root: 1 when it chose a root move
// for side (now first in the list), 0 when the search is to choose. Start-up installs the
// book's probe; with none installed the book is never asked.
using BookProbe = int (*)(int side);
extern BookProbe bookProbe;

constexpr int CHOOSE_PLAY = 1;
constexpr int CHOOSE_BACKGROUND = 2;


// Thinks for side and, in CHOOSE_PLAY mode, plays and announces the move. In
// CHOOSE_BACKGROUND mode it searches until input arrives and plays nothing.
void chooseMove(int side, int mode);

// The thinking alone (the fresh start unless a search is to be continued, then the
// iterations until the search stops): leaves the chosen move in moveTree[0], its score in
// rootScore and the principal variation in rootLine. The budget fields must be set.
void thinkAt(int side, int mode);

void resetSearchStatistics();
