#pragma once
// The program's thinking for one move: budget, book, iterative deepening, the move chosen.

#include <cstdint>

#include "position/types.h"
#include "search/bestlines.h"
#include "search/line.h"
#include "search/reporter.h"

extern constinit thread_local int32_t rootScore;
extern constinit thread_local int32_t expectedRootScore;
extern constinit thread_local int32_t previousRootScore;
extern constinit thread_local int32_t rootAlpha, rootBeta;
extern constinit thread_local int32_t windowSlack;
extern constinit thread_local int32_t rootRepetitions;
// The repetitions of the position now on the board, counted again (after a move is played).
void recountRootRepetitions();
extern constinit thread_local Move rootLine[ROOT_LINE_SIZE];
extern int32_t bookHit;
extern constinit thread_local int32_t failLowCount, failHighCount;
extern Move predictedReply;  // the reply expected to the move chosen, 0 = none
void expectReply(Move reply);  // 0: none
// A depth limit of 1 searches one ply when set (UCI's go depth 1); otherwise a fresh search
// starts at depth 2, the legal-move scores standing for depth 1.
extern int32_t depthOneSearched;

// 1: a root with a single legal move is searched one iteration, for the score and the line
// a front end wants to show; 0 (the program's own way): that move is played at once.
extern int32_t searchSingleMove;

// The opening book as the move selection asks it at the root: 1 when it chose a root move
// for side (now first in the list), 0 when the search is to choose. Start-up installs the
// book's probe; with none installed the book is never asked.
using BookProbe = int (*)(int side);
extern BookProbe bookProbe;
void installBookProbe(BookProbe probe);

constexpr int CHOOSE_PLAY = 1;
constexpr int CHOOSE_BACKGROUND = 2;


// Thinks for side. In CHOOSE_PLAY mode it leaves the chosen move in moveTree[0] with its
// texts (a position without a move: an empty entry, rootScore NO_MOVE_SCORE, a stalemate
// marked as a draw) and returns true: the game is to play it. In CHOOSE_BACKGROUND mode it
// searches until input arrives and returns false, as it does without one king a side.
bool selectMove(int side, int mode);

// The figures of the search just finished, as the announcement of its move shows them.
SearchStatistics searchStatistics();

// The thinking alone (the fresh start unless a search is to be continued, then the
// iterations until the search stops): leaves the chosen move in moveTree[0], its score in
// rootScore and the principal variation in rootLine. The budget fields must be set.
void thinkAt(int side, int mode);

void resetSearchStatistics();
