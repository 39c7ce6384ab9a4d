#pragma once
// The program's thinking for one move: budget, book, iterative deepening, game results.

#include <cstdint>

#include "position/types.h"

constexpr int ROOT_LINE_SIZE = 36;

extern constinit thread_local int32_t rootScore;
extern constinit thread_local int32_t expectedRootScore;
extern constinit thread_local int32_t previousRootScore;
extern constinit thread_local int32_t rootAlpha, rootBeta;
extern constinit thread_local int32_t windowSlack;
extern constinit thread_local int32_t rootRepetitions;
extern constinit thread_local Move rootLine[ROOT_LINE_SIZE];
extern int32_t bookHit;
extern constinit thread_local int32_t failLowCount, failHighCount;
extern constinit thread_local int32_t extensionGranted;  // set by the search's "New Response" rule, read here
extern int32_t sideToMove;  // the side whose turn it is
extern constinit thread_local const char* resultText;  // how the game ended, a catalogue text; nullptr when none
extern Move predictedReply;  // the reply expected to the move chosen, 0 = none
// A depth limit of 1 searches one ply when set (UCI's go depth 1); otherwise a fresh search
// starts at depth 2, the legal-move scores standing for depth 1.
extern int32_t depthOneSearched;

// Several best lines: the root searches the best move, then the best among the moves left,
// and so on, multiPv lines in all (1: the best move only, the program's own way). A
// protocol sets multiPv; lineInSearch (from 1) is the line the root search is finding.
constexpr int MAX_MULTI_PV = 16;
extern int32_t multiPv;
extern constinit thread_local int32_t lineInSearch;

// 1: a root with a single legal move is searched one iteration, for the score and the line
// a front end wants to show; 0 (the program's own way): that move is played at once.
extern int32_t searchSingleMove;

// The best lines of the last iteration as they are reported: bestLines[0] is the principal
// variation, rootLine, the others (bestLinesFound in all) those of multiPv. A root move
// whose score is final is not searched again, which leaves rootLine with that move alone:
// its line is then the one it was found with.
struct BestLine {
  int32_t score;
  Move moves[ROOT_LINE_SIZE];  // moves[1] on, ended by a 0
};
extern constinit thread_local BestLine bestLines[MAX_MULTI_PV];
extern constinit thread_local int32_t bestLinesFound;
// The line to report for a root search's line (line[1] on): the line itself, or the line
// its first move was found with when the search left that move alone.
const Move* shownRootLine(const Move line[]);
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

constexpr int NO_MOVE_SCORE = -9999;  // rootScore when side has no legal move

// Thinks for side and, in CHOOSE_PLAY mode, plays and announces the move. In
// CHOOSE_BACKGROUND mode it searches until input arrives and plays nothing.
void chooseMove(int side, int mode);

// The thinking alone (the fresh start unless a search is to be continued, then the
// iterations until the search stops): leaves the chosen move in moveTree[0], its score in
// rootScore and the principal variation in rootLine. The budget fields must be set.
void thinkAt(int side, int mode);

void resetSearchStatistics();
