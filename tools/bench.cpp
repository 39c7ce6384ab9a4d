// velmarch-bench [DEPTH] [--threads N]: searches the bench positions to a fixed depth and
// prints the total node count (the search's signature at one thread) and the speed. With
// N threads the count is the moves of all of them.

#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "search/threads.h"
#include "tools/bench.h"

int main(int argc, char** argv) {
  int searchDepth = BENCH_DEFAULT_DEPTH;
  int threads = 1;
  bool good = true, depthGiven = false;
  for (int k = 1; k < argc && good; ++k) {
    long value = 0;
    if (std::strcmp(argv[k], "--threads") == 0) {
      good = k + 1 < argc && readWholeNumber(argv[++k], MIN_SEARCH_THREADS, MAX_SEARCH_THREADS, value);
      if (good) threads = static_cast<int>(value);
    } else {
      good = !depthGiven && readWholeNumber(argv[k], 1, MAX_SEARCH_PLY, value);
      if (good) searchDepth = static_cast<int>(value);
      depthGiven = true;
    }
  }
  if (!good) {
    std::fprintf(stderr, "usage: velmarch-bench [DEPTH] [--threads N], DEPTH 1 to %d, N %d to %d\n",
                 MAX_SEARCH_PLY, MIN_SEARCH_THREADS, MAX_SEARCH_THREADS);
    return 1;
  }
  setSearchThreads(threads);
  const BenchResult result = runBench(searchDepth, stdout);
  if (!result.ok) return 1;
  const double seconds = result.seconds > 0 ? result.seconds : 1e-9;
  std::printf("depth %d  positions %d  time %.2f s\n", searchDepth, result.positions,
              result.seconds);
  std::printf("nodes %llu\n", static_cast<unsigned long long>(result.nodes));
  std::printf("nps %llu\n", static_cast<unsigned long long>(result.nodes / seconds));
  return 0;
}
