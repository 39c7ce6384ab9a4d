#pragma once
// Parallel search: helper threads that search the same root as the program's own thread,
// each with a record of its own, sharing only the transposition table. The program's
// thread alone keeps the clock, reports, stops the search and chooses the move.

#include <csignal>
#include <cstdint>

constexpr int MIN_SEARCH_THREADS = 1, MAX_SEARCH_THREADS = 64;

// Threads of a search, the program's own included; 1 searches as the program always has.
// Written only between searches (setSearchThreads).
int searchThreads();
void setSearchThreads(int count);  // clamped to MIN_SEARCH_THREADS .. MAX_SEARCH_THREADS

// The stop flag the searching thread obeys: settings.searchStopped in the program's thread
// (set by the clock, the input and SIGINT), a flag of its own in a helper.
extern constinit thread_local volatile std::sig_atomic_t* searchStop;
// True in a helper thread: no clock, no reports, no position file.
extern constinit thread_local bool helperThread;

// A helper's look at the stop request of the program's thread, every few thousand moves in
// place of the clock check.
void helperCheck();

// Starts the helpers on the program's thread's current root (moveTree, plyStart[1..2] as
// move selection prepared them) for side, unless the search is already stopped or there
// is only one thread, and ends them (stops and waits) when the object goes. Nothing of the
// program's thread's record is changed.
class HelperSearch {
 public:
  explicit HelperSearch(int side);
  ~HelperSearch();
  HelperSearch(const HelperSearch&) = delete;
  HelperSearch& operator=(const HelperSearch&) = delete;

 private:
  bool started = false;
};

// Moves the helpers took up in the last search (0 with one thread).
uint64_t helperNodes();
// Ends the helper threads (at exit; a later search starts them again).
void endHelperThreads();
