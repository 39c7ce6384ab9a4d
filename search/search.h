#pragma once
// The alpha-beta search with its extensions, pruning, draw detection and table probes.

#include <cstdint>

#include "position/types.h"
#include "search/line.h"
#include "search/scores.h"

// Search-wide state. Move selection resets it at the start of each search.
extern constinit thread_local uint32_t nodeCount;  // moves taken up in any node's move loop
extern constinit thread_local uint32_t nextTimeCheck;  // clock is consulted when nodeCount exceeds it
extern constinit thread_local int32_t plyLimit;
extern constinit thread_local int32_t rootStage;
extern constinit thread_local int32_t inNullSearch;
extern constinit thread_local int32_t onPrincipalPath;
extern constinit thread_local int32_t deepestPly;  // the highest ply a node reached; move selection resets it
extern constinit thread_local const char* resultText;  // how the game ended, a catalogue text; nullptr when none

// Per-ply records, indexed by ply.
extern constinit thread_local int32_t expectedScore[PLY_TABLE_SIZE];
extern constinit thread_local int32_t recaptureSquare[PLY_TABLE_SIZE];  // 1 + destination of a capture, else 0
extern constinit thread_local int32_t seventhRankPush[PLY_TABLE_SIZE];  // PAWN_ADVANCE flag of the move
// The traces of the root's last move (none), and for a new game the counters and expected
// score of the last search too.
void clearRootTraces();
void forgetLastSearch();
// iterationDepth, and the check records the evaluation writes for each ply, are declared
// with the evaluation (eval/evaluate.h), which reads and writes them.

// Score of the current position for side to move at ply, searched depth plies deep within
// (alpha, beta). Writes the best line from line[ply] on; repetitions receives the earlier
// occurrences of the position when the repetition scan ran. Needs the root list of ply 1
// prepared by move selection: moveTree[plyStart[1]] .. moveTree[plyStart[2] - 1], the
// root's best move kept first (plyStart[1] is 0 but while a further best line is sought
// among the moves the earlier lines leave).
int32_t search(int side, int ply, int depth, int extensions, int alpha, int beta, Move line[],
               int& repetitions, int nullChild);

// The clock check of a running search: checkClock(CLOCK_SEARCH), and the next check
// scheduled 4000 moves on (no later than a limit of moves is reached).
void checkSearchClock();

// A search with a limit of moves stops once it has taken them up: looked at after each
// best line reported, as the clock check looks at it.
void stopAtNodeLimit();

// The moves of all threads of the search: the program's thread's and what its helpers have
// told so far (all of theirs once the search has ended). reportedNodes: the same for a
// record, held at UINT32_MAX.
uint64_t searchedNodes();
uint32_t reportedNodes();

// Where the search stands, for a report: the iteration's depth, the moves taken up, the
// times, the table's fill.
struct SearchProgress;
SearchProgress searchProgress();

// Swaps into entry first the first later entry (up to last) that scores higher than it
// and every earlier candidate, passing over scores of exactly 9999. 1 when it swapped.
int pickBest(int first, int last);
// Earlier occurrences of the current position since the last irreversible move,
// found by walking the game record (no counter filter).
int scanRepetitions();
