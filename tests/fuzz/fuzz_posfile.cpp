// The persistent position file reader: the input is the file "velmarch.has". It is opened
// as start-up does, probed and stored into for a few positions the way the search does
// (the probe must hand back a score it can use), listed as option -t does, and probed again.
//
// Option -t ends the process on a record deeper than 35 plies, which a fuzzer cannot live
// through, so the listing only sees files without one.

#include <algorithm>
#include <vector>

#include "fuzz_support.h"
#include "position/makemove.h"

namespace {

void probeAndStore(int side, int depthWanted, int ply) {
  int alpha = -200, beta = 200, score = 0;
  const Move predicted = predictedMove;
  if (probeFile(side, depthWanted, ply, alpha, beta, score))
    fuzz::expect(score >= -32768 - ply && score <= 32767 + ply,
                 "a probed score out of the stored range");
  predictedMove = predicted;
  storeFile(side, 35, depthWanted + 1, ply, -200, 200, 12, 28);
  storeFile(side, 9990, depthWanted + 2, ply, -200, 200, 6, 21);
}

// The starting position and the positions after each first move of White.
void walkOpenings(int depthWanted) {
  probeAndStore(WHITE, depthWanted, 0);
  plyStart[1] = 0;
  generateLegalMoves(WHITE, 1);
  std::vector<TreeEntry> moves(moveTree + plyStart[1], moveTree + plyStart[2]);
  for (const TreeEntry& move : moves) {
    UndoInfo undo = makeMove(WHITE, move);
    probeAndStore(BLACK, depthWanted, 1);
    unmakeMove(WHITE, move, undo);
  }
}

bool listable(const uint8_t* data, size_t size) {
  for (size_t offset = 35; offset < size; offset += POSITION_RECORD_SIZE)
    if (data[offset] > 35) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpWorld();
  fuzz::InWorkDirectory here;
  fuzz::resetWorld();
  fuzz::writeFile("velmarch.has", data, size);

  openPositionFile();
  fuzz::expect(positionFileRecords == static_cast<int64_t>(size / POSITION_RECORD_SIZE),
               "the record count is not the file size over 38");
  walkOpenings(1);
  walkOpenings(30);
  if (listable(data, size)) listPositionFile();
  walkOpenings(3);
  closePositionFile();
  std::remove("velmarch.has");
  return 0;
}
