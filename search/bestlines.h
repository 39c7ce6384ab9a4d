#pragma once
// The best lines of an iteration as they are reported, and the several best lines a
// protocol may ask for.

#include <cstdint>

#include "position/types.h"
#include "search/line.h"

// Several best lines: the root searches the best move, then the best among the moves left,
// and so on, multiPv lines in all (1: the best move only, the program's own way). A
// protocol sets multiPv; lineInSearch (from 1) is the line the root search is finding.
constexpr int MAX_MULTI_PV = 16;
extern int32_t multiPv;
extern constinit thread_local int32_t lineInSearch;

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
// The root moves whose scores are final when a root search begins (their EXACT flag): the
// search takes their scores as they stand and finds no line for them. Noted before each
// root search.
void noteSettledRootMoves();
// Keeps the line of a root search (line[1] on) and its score as a best line, in the form
// shownRootLine gives it.
void keepLine(BestLine& kept, int score, const Move line[]);
// No best line yet: the start of a fresh search.
void forgetBestLines();
