#pragma once
// The thinking as a front end of the Universal Chess Interface sees it: info lines with
// the depth, score, counts, time and line, and once a second the root move being searched.

#include <string>
#include <vector>

#include "position/types.h"

class SearchReporter;

// The reporter a UCI session installs.
SearchReporter& uciSearchReporter();

// The root moves a go restricts the search to (line moves: squares and promotion); empty:
// all of them. The others are passed over once the root moves are generated.
void restrictRootMoves(const std::vector<Move>& moves);

// One info string line.
void infoString(const std::string& text);
