/*
 * Gives each thread its own stop flag to poll through searchStop, while two shared atomics carry
 * the stop request to the helpers and their move counts back.
 */
#include "search/searchstop.h"

#include <atomic>

#include "base/settings.h"

constinit thread_local volatile std::sig_atomic_t* searchStop = &settings.searchStopped;
constinit thread_local bool helperThread = false;

namespace {

std::atomic<bool> stopRequested{false};
std::atomic<uint64_t> helperNodes{0};
constinit thread_local volatile std::sig_atomic_t ownStop = 0;
constinit thread_local uint32_t publishedNodes = 0;  // of this helper's search

}  // namespace

void becomeHelper() {
  helperThread = true;
  ownStop = 0;
  searchStop = &ownStop;
}

bool helperStopped() { return ownStop != 0; }
void clearHelperStop() {
  ownStop = 0;
  // The next search counts from zero again; an old total left here would make the unsigned
  // difference in publishHelperNodes wrap.
  publishedNodes = 0;
}

void publishHelperNodes(uint32_t nodes) {
  // Adds only the growth since the last call: totals of 2000, then 5000, add 2000 and 3000.
  helperNodes.fetch_add(nodes - publishedNodes, std::memory_order_relaxed);
  publishedNodes = nodes;
}

void helperCheck(uint32_t nodes) {
  publishHelperNodes(nodes);
  // Withdrawing the request does not lower the flag; clearHelperStop does.
  if (stopRequested.load(std::memory_order_relaxed)) ownStop = 1;
}

uint64_t helperNodesPublished() { return helperNodes.load(std::memory_order_relaxed); }
void clearHelperNodes() { helperNodes.store(0, std::memory_order_relaxed); }

void requestHelperStop(bool stop) { stopRequested.store(stop, std::memory_order_relaxed); }
bool helperStopRequested() { return stopRequested.load(std::memory_order_relaxed); }
