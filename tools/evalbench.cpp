// velmarch-evalbench [rounds]: full evaluations per second over a fixed set of positions.
// Each position is examined once, as at the root of a search, and then evaluated fully
// `rounds` times (default 200000). The sum of the scores is printed as a signature: a
// change in it means the evaluation changed.

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/text.h"
#include "eval/evaluate.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/geometry.h"
#include "position/hashing.h"

namespace {

constexpr const char* POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4",
    "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 6",
    "2kr3r/ppp1qppp/2n1bn2/2bpp3/4P3/2NP1N2/PPPBBPPP/R2Q1RK1 w - - 0 9",
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4",
    "r2q1rk1/pp2bppp/2n1bn2/3p4/3N4/2N1B3/PP2BPPP/R2Q1RK1 w - - 0 11",
    "2r2rk1/1q3ppp/p3p3/1p1n4/3P4/P2Q1N2/1P3PPP/2RR2K1 b - - 0 22",
    "r3k2r/ppp2ppp/2n1b3/3qN3/3P4/2P5/PP3PPP/R1BQR1K1 b kq - 0 12",
    "8/5pk1/6p1/8/3R4/1r4P1/5PK1/8 w - - 0 40",
    "8/pp3k2/2p1p3/3pP1p1/3P2P1/2P2K2/PP6/8 w - - 0 35",
    "3r2k1/1P3ppp/8/8/8/8/5PPP/6K1 w - - 0 30",
    "6k1/5ppp/8/8/2q5/8/1Q3PPP/6K1 b - - 0 40",
};

}  // namespace

int main(int argc, char** argv) {
  long rounds = 200000;
  if (argc > 1) {
    if (!readWholeNumber(argv[1], 1, LONG_MAX, rounds)) {
      std::fprintf(stderr, "usage: velmarch-evalbench [rounds]\n");
      return 2;
    }
  }

  buildDistanceTables();
  buildMoveTables();
  buildHashCodes(1);
  computerSide = BLACK;
  opponentSide = WHITE;

  long evaluations = 0;
  long signature = 0;
  double seconds = 0;
  for (const char* fen : POSITIONS) {
    int side = WHITE;
    std::string error;
    if (!setupFromFen(fen, side, error)) {
      std::fprintf(stderr, "bad bench position %s: %s\n", fen, error.c_str());
      return 1;
    }
    int drawn = 0;
    int inCheck = 0;
    evaluateAtRoot(side, drawn, inCheck);
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < rounds; ++i)
      signature += evaluate(side, 1, 1, 0, -9999, 9999, drawn, inCheck);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    evaluations += rounds;
  }

  std::printf("positions %zu, evaluations %ld, signature %ld\n",
              sizeof(POSITIONS) / sizeof(POSITIONS[0]), evaluations, signature / rounds);
  std::printf("seconds %.3f, evaluations per second %.0f\n", seconds,
              seconds > 0 ? evaluations / seconds : 0.0);
  return 0;
}
