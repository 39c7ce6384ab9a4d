// velmarch-bench [DEPTH]: searches the bench positions to a fixed depth and prints the
// total node count (the search's signature) and the speed.

#include <cstdio>
#include <cstdlib>

#include "tools/bench.h"
#include "base/text.h"

int main(int argc, char** argv) {
  int searchDepth = BENCH_DEFAULT_DEPTH;
  if (argc > 1) {
    long value = 0;
    if (!readWholeNumber(argv[1], 1, MAX_SEARCH_PLY, value)) {
      std::fprintf(stderr, "usage: velmarch-bench [DEPTH], DEPTH 1 to %d\n", MAX_SEARCH_PLY);
      return 1;
    }
    searchDepth = static_cast<int>(value);
  }
  const BenchResult result = runBench(searchDepth, stdout);
  if (!result.ok) return 1;
  const double seconds = result.seconds > 0 ? result.seconds : 1e-9;
  std::printf("depth %d  positions %d  time %.2f s\n", searchDepth, result.positions,
              result.seconds);
  std::printf("nodes %llu\n", static_cast<unsigned long long>(result.nodes));
  std::printf("nps %llu\n", static_cast<unsigned long long>(result.nodes / seconds));
  return 0;
}
