#pragma once
// The position put aside and given back whole, while moves are played on the board to name
// or check them: a copy of the position record and of the two generator values beside it.
// A part added to the position record is put aside with the rest.

#include <memory>

#include "position/board.h"
#include "position/types.h"

struct PositionSnapshot {
  PositionState position;
  Move hashMove;  // the generator's stored best move
  int32_t generatedMoves;  // its running total
};

void takeSnapshot(PositionSnapshot& snapshot);
void giveSnapshot(const PositionSnapshot& snapshot);

// Puts the position aside for the life of the keeper and back when it goes.
class PositionKeeper {
 public:
  PositionKeeper();
  ~PositionKeeper();
  PositionKeeper(const PositionKeeper&) = delete;
  PositionKeeper& operator=(const PositionKeeper&) = delete;
  const PositionSnapshot& saved() const { return *saved_; }

 private:
  std::unique_ptr<PositionSnapshot> saved_;
};
