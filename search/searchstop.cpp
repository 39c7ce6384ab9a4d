#include "search/searchstop.h"

#include <atomic>

#include "base/settings.h"

constinit thread_local volatile std::sig_atomic_t* searchStop = &settings.searchStopped;
constinit thread_local bool helperThread = false;

namespace {

std::atomic<bool> stopRequested{false};
constinit thread_local volatile std::sig_atomic_t ownStop = 0;

}  // namespace

void becomeHelper() {
  helperThread = true;
  ownStop = 0;
  searchStop = &ownStop;
}

bool helperStopped() { return ownStop != 0; }
void clearHelperStop() { ownStop = 0; }

void helperCheck() {
  if (stopRequested.load(std::memory_order_relaxed)) ownStop = 1;
}

void requestHelperStop(bool stop) { stopRequested.store(stop, std::memory_order_relaxed); }
bool helperStopRequested() { return stopRequested.load(std::memory_order_relaxed); }
