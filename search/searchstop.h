#pragma once
// Which thread is searching and when it stops. The program's thread obeys
// settings.searchStopped (set by the clock, the input and SIGINT); a helper thread of a
// parallel search obeys a flag of its own, which it raises when it sees the stop request
// of the program's thread.

#include <csignal>
#include <cstdint>

constexpr uint32_t CLOCK_CHECK_INTERVAL = 4000;  // the program's moves between looks at the clock
constexpr uint32_t HELPER_CHECK_INTERVAL = 2000;  // a helper's moves between looks at the request

// The stop flag the searching thread obeys.
extern constinit thread_local volatile std::sig_atomic_t* searchStop;
// True in a helper thread: no clock, no reports, no position file.
extern constinit thread_local bool helperThread;

// Makes the calling thread a helper, its stop flag lowered.
void becomeHelper();
// A helper's stop flag: raised by helperCheck once the request stands, lowered (and its
// published moves set to none) for a search.
bool helperStopped();
void clearHelperStop();
// A helper's look at the stop request, every HELPER_CHECK_INTERVAL moves: it also adds the
// moves it took up since its last look (nodes: its count of the search) to the helpers'
// count.
void helperCheck(uint32_t nodes);
// A helper's search ends: the rest of its moves go to the helpers' count.
void publishHelperNodes(uint32_t nodes);
// The moves all helpers took up in the current or last search, as far as they have told
// (each tells every HELPER_CHECK_INTERVAL moves and at its end); 0 with one thread.
uint64_t helperNodesPublished();
// The program's thread starts a fresh count, between searches only.
void clearHelperNodes();
// The program's thread asks its helpers to stop (true) or lets them search (false).
void requestHelperStop(bool stop);
bool helperStopRequested();
