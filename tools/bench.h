#pragma once
// The bench: a fixed list of positions searched to a fixed depth with the book off, no
// clock and the tables cleared before each position. The search is deterministic, so the
// total node count is a signature of its behaviour.

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "eval/evaluate.h"
#include "eval/examine.h"
#include "eval/pieces.h"
#include "position/board.h"
#include "position/fen.h"
#include "search/clock.h"
#include "search/posfile.h"
#include "search/search.h"
#include "search/selection.h"
#include "search/threads.h"
#include "search/ttable.h"
#include "base/input.h"
#include "base/settings.h"

constexpr int BENCH_DEFAULT_DEPTH = 6;
constexpr uint32_t BENCH_TABLE_ENTRIES = SMALLEST_TABLE_ENTRIES;  // as -T 8001 gives it
constexpr int32_t BENCH_PROBE_LIMIT = 7;

// Openings, middlegames, endgames and a few mates.
constexpr const char* BENCH_POSITIONS[] = {
    // Openings.
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 0 6",
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4",
    "rnbqkbnr/ppp2ppp/4p3/3p4/3PP3/2N5/PPP2PPP/R1BQKBNR b KQkq - 1 3",
    "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R w KQ - 1 6",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2P2N2/PP1P1PPP/RNBQK2R w KQkq - 1 5",
    "rnbqkbnr/pp2pppp/2p5/3p4/3PP3/8/PPP2PPP/RNBQKBNR w KQkq d6 0 3",
    "rnbqkb1r/pppp1ppp/5n2/4p3/2P5/2N3P1/PP1PPP1P/R1BQKBNR b KQkq - 0 3",
    // Middlegames.
    "r2q1rk1/pp1bbppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R1BQ1RK1 w - - 0 10",
    "r1bqr1k1/pp3pbp/2np1np1/2p1p3/2P1P3/2NP1NP1/PP3PBP/R1BQR1K1 w - - 0 10",
    "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1PNBPN2/PB3PPP/2RQ1RK1 w - - 0 12",
    "r4rk1/1bq1bppp/p2ppn2/1p6/3NP3/1BN1B3/PPPQ1PPP/2KR3R w - - 0 12",
    "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPB2PP1/RNBQR1K1 w - - 0 12",
    "3r1rk1/p1q2ppp/1pn1pn2/2b5/2P5/P1N1PN2/1PQ2PPP/R1B2RK1 w - - 0 13",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 1 7",
    "r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 3 7",
    "r2qk2r/ppp2ppp/2n1bn2/2bpp3/4P3/2PP1N2/PP1NBPPP/R1BQK2R w KQkq - 0 7",
    "2kr3r/pppq1ppp/2n1bn2/2b1p3/4P3/2NP1N2/PPPQBPPP/R3K2R w KQ - 4 9",
    // Endgames.
    "8/8/4k3/8/2p5/8/1P3K2/8 w - - 0 1",
    "8/5pk1/6p1/8/8/6P1/5PK1/8 w - - 0 1",
    "8/8/8/4k3/8/8/8/R3K3 w - - 0 1",
    "8/8/8/8/4k3/8/8/2BBK3 w - - 0 1",
    "8/2k5/8/8/8/3K4/3P4/8 w - - 0 1",
    "8/8/1p2k3/p1p2p2/P1P2P2/1P2K3/8/8 w - - 0 1",
    "8/6k1/5p2/3r3p/7P/5PK1/4R3/8 w - - 0 1",
    "2r3k1/5pp1/7p/8/8/1Q5P/5PP1/6K1 w - - 0 1",
    "8/pp3k2/2p5/8/5N2/8/PP3PP1/6K1 w - - 0 1",
    "8/8/3k4/8/2BN4/8/8/4K3 w - - 0 1",
    // Mates: in one for White and for Black, in two for White.
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1",
    "2r3k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1",
};

struct BenchResult {
  uint64_t nodes = 0;
  double seconds = 0;
  int positions = 0;
  bool ok = true;  // false when a position could not be set up
};

// What a new game resets and the search depends on, so that every position starts alike.
inline void prepareBenchSearch(int searchDepth, int side) {
  settings.useHash = 1;
  settings.threat = 1;
  settings.pvs = 0;
  settings.evalSwitch = 1;
  settings.recaptureExtension = 1;
  settings.materialDraw = 1;
  settings.bookAllowed = 0;
  settings.searchStopped = 0;
  settings.searchInterrupted = 0;
  settings.computerPlaysBoth = 0;
  bookMissesLeft = 0;
  randomMode = 0;
  contempt = 0;
  WAwindow = BAwindow = WBwindow = BBwindow = 50;
  timeControlActive = 0;
  MaxResponseTime = 0;
  ResponseTime = ExtraTime = AddTime = 0;
  TCcount = 5;
  depth = searchDepth;
  computerSide = side;
  opponentSide = side ^ 1;
  stage = lateStage = -1;
  rammedPawnPenalty = centrePawnBonus = 5;
  positionalScore[0] = 12000;
  recaptureSquare[0] = seventhRankPush[0] = 0;
  iterationDepth = 0;
  extensionGranted = 0;
  backgroundSearch = 0;
  // The node counts are pinned with the smallest table, whatever size the program's default.
  if (transpositionTable[WHITE] == nullptr || ttableSize != BENCH_TABLE_ENTRIES ||
      ttableProbeLimit != BENCH_PROBE_LIMIT) {
    ttableSize = BENCH_TABLE_ENTRIES;
    ttableProbeLimit = BENCH_PROBE_LIMIT;
    allocateTable();
  }
  clearTable(0);
}

// Searches every bench position to searchDepth. report receives one line per position
// (may be nullptr).
inline BenchResult runBench(int searchDepth, FILE* report) {
  // Keep standard input quiet: waiting input would cut the searches short. The pipe's
  // write end stays open, so nothing ever waits on it.
  static int quietInput[2] = {-1, -1};
  if (quietInput[0] < 0 && pipe(quietInput) == 0) resetInput(quietInput[0]);

  BenchResult result;
  const auto start = std::chrono::steady_clock::now();
  for (const char* fen : BENCH_POSITIONS) {
    int side = WHITE;
    std::string error;
    if (!setupFromFen(fen, side, error)) {
      if (report != nullptr) std::fprintf(report, "bad position %s: %s\n", fen, error.c_str());
      result.ok = false;
      continue;
    }
    prepareBenchSearch(searchDepth, side);
    thinkAt(side, CHOOSE_PLAY);
    // With helper threads the count is the moves of all threads.
    const uint64_t nodes = searchedNodes();
    result.nodes += nodes;
    ++result.positions;
    if (report != nullptr)
      std::fprintf(report, "%2d  %6d  %8llu  %s\n", result.positions, rootScore,
                   static_cast<unsigned long long>(nodes), fen);
  }
  iterationDepth = 0;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}
