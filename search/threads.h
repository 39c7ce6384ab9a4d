#pragma once
// Parallel search: helper threads that search the same root as the program's own thread,
// each with a record of its own, sharing only the transposition table. The program's
// thread alone keeps the clock, reports, stops the search and chooses the move.

#include <cstdint>

constexpr int MIN_SEARCH_THREADS = 1, MAX_SEARCH_THREADS = 64;

// Threads of a search, the program's own included; 1 searches as the program always has.
// Written only between searches (setSearchThreads).
int searchThreads();
void setSearchThreads(int count);  // clamped to MIN_SEARCH_THREADS .. MAX_SEARCH_THREADS

// Starts the helpers on the program's thread's current root (moveTree, plyStart[1..2] as
// move selection prepared them) for side, unless the search is already stopped or there
// is only one thread, and ends them (stops and waits) when the object goes; the helpers'
// first window is around expectedRootScore. Nothing of the program's thread's record is
// changed.
class HelperSearch {
 public:
  HelperSearch(int side, int expectedRootScore);
  ~HelperSearch();
  HelperSearch(const HelperSearch&) = delete;
  HelperSearch& operator=(const HelperSearch&) = delete;

 private:
  bool started = false;
};

// Ends the helper threads (at exit; a later search starts them again).
void endHelperThreads();
