// Counts the leaf nodes of the legal move tree to a fixed depth: the check of move
// generation and make/unmake against well-known counts, and their benchmark.
//
//   velmarch-perft [--divide] FEN DEPTH     (FEN may be "startpos")

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/text.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/perft.h"

namespace {

constexpr int MAX_DEPTH = 20;  // deeper counts would not finish, and the tree has 1500 entries

// The masked flag bits index the letters by piece number, with a blank at 0. For a promotion,
// number 5 picks q, so a pawn going from e7 to e8 reads e7e8q.
std::string coordinateText(const TreeEntry& move) {
  std::string text{fileLetterOf(move.from), rankDigitOf(move.from), fileLetterOf(move.to),
                   rankDigitOf(move.to)};
  if (move.flags & PROMOTE) text += " pnbrqk"[move.flags & PROMOTE_PIECE];
  return text;
}

// Returns the exit status, so main can report a usage error and leave in one statement.
int usage(const char* message) {
  std::fprintf(stderr, "velmarch-perft: %s\nusage: velmarch-perft [--divide] FEN DEPTH\n", message);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool divide = false;
  int first = 1;
  // The option is recognised only in first place; anywhere later it would be joined into the FEN
  // or read as the depth.
  if (first < argc && std::string(argv[first]) == "--divide") {
    divide = true;
    first++;
  }
  if (argc - first < 2) return usage("a position and a depth are needed");

  const std::string depthText = argv[argc - 1];
  long depth = 0;
  // The upper bound also keeps the later casts of depth to int free of loss.
  if (!readWholeNumber(depthText.c_str(), 1, MAX_DEPTH, depth))
    return usage(("the depth must be a number from 1 to " + std::to_string(MAX_DEPTH)).c_str());

  // The FEN may come as one quoted argument or as its separate fields.
  std::string fen;
  // The last argument is the depth and everything before it is the FEN. Six unquoted fields
  // followed by 5 are joined with single spaces into one FEN, searched to depth 5.
  for (int i = first; i < argc - 1; i++) {
    if (!fen.empty()) fen += ' ';
    fen += argv[i];
  }
  if (fen == "startpos") fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

  buildDistanceTables();
  buildMoveTables();
  buildHashCodes(1);
  int side = WHITE;
  std::string error;
  if (!setupFromFen(fen, side, error)) {
    std::fprintf(stderr, "velmarch-perft: bad FEN \"%s\": %s\n", fen.c_str(), error.c_str());
    return 2;
  }

  const auto started = std::chrono::steady_clock::now();
  // Root moves are stored from entry 0 of moveTree. Generating for ply 1 leaves their end in
  // plyStart[2], which the divide loop reads as its limit.
  plyStart[1] = 0;
  uint64_t nodes = 0;
  bool treeFull = false;
  if (divide) {
    generateLegalMoves(side, 1);
    const int end = plyStart[2];
    for (int i = 0; i < end; i++) {
      const TreeEntry move = moveTree[i];
      // At depth 1 each root move is itself a leaf and counts 1 without being made. At depth 3 the
      // move is made and perft counts two more plies for the other side, starting at ply 2.
      uint64_t count = 1;
      if (depth > 1) {
        const UndoInfo undo = makeMove(side, move);
        count = perft(side ^ 1, 2, static_cast<int>(depth) - 1, treeFull);
        // Takes back the move with the same side, move and undo record, because the next root move
        // must start from the root position.
        unmakeMove(side, move, undo);
      }
      std::printf("%s %llu\n", coordinateText(move).c_str(), static_cast<unsigned long long>(count));
      nodes += count;
    }
  } else {
    nodes = perft(side, 1, static_cast<int>(depth), treeFull);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // One flag serves the whole count, so a single subtree that ran out of room rejects the total,
  // even after divide has printed its lines.
  if (treeFull) {
    std::fprintf(stderr, "velmarch-perft: the move tree filled up; the count is incomplete\n");
    return 2;
  }
  // Prints a rate of 0 instead of dividing by zero when the clock shows no elapsed time.
  const double perSecond = seconds > 0 ? static_cast<double>(nodes) / seconds : 0.0;
  std::printf("time %.3f s, %.0f nodes per second\n", seconds, perSecond);
  std::printf("nodes %llu\n", static_cast<unsigned long long>(nodes));
  return 0;
}
