/*
 * Copies the position record and both generator values out and back; PositionKeeper ties this to
 * its scope, so an early return also restores the board.
 */
#include "game/snapshot.h"

#include "position/movegen.h"

void takeSnapshot(PositionSnapshot& snapshot) {
  snapshot.position = positionState;
  snapshot.hashMove = hashMove;
  snapshot.generatedMoves = generatedMoves;
}

void giveSnapshot(const PositionSnapshot& snapshot) {
  positionState = snapshot.position;
  hashMove = snapshot.hashMove;
  generatedMoves = snapshot.generatedMoves;
}

PositionKeeper::PositionKeeper() : saved_(std::make_unique<PositionSnapshot>()) { takeSnapshot(*saved_); }

PositionKeeper::~PositionKeeper() { giveSnapshot(*saved_); }
