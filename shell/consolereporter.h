#pragma once
// The thinking as the console and the graphical front ends see it: the timing log lines
// always, the progress lines and statistics when thinking output is on, the announcement
// of the program's move and of the result.

#include "position/types.h"

class SearchReporter;
struct LineReport;
struct SearchStart;
struct ChosenMove;

// The reporter of the console and of the graphical front ends, installed at start-up.
SearchReporter& consoleSearchReporter();

void printSearchStart(const SearchStart& start);
// A progress line: depth, marker, score, seconds, nodes and the line.
void printProgress(const LineReport& report);
void printLine(const Move line[]);  // line[1], line[2], ... up to a 0
void announceMove(const ChosenMove& move);
// The result of a game won by winner, in the protocol's form: "1-0 {White mates}".
void announceResult(int winner, const char* how);
// The program gives up a game it cannot go on with (the game record is full).
void announceResignation(int side);
