/*
 * Derives the side to move from the record's first mover and the parity of gameLength, so
 * shortening the record needs no update here.
 */
#include "game/turn.h"

#include "position/board.h"

namespace {

int32_t recordFirstMover = WHITE;
int32_t recordFirstMoveNumber = 1;

}  // namespace

int sideOnMove() { return recordFirstMover ^ (gameLength & 1); }

int firstMover() { return recordFirstMover; }

int firstMoveNumber() { return recordFirstMoveNumber; }

void beginRecord(int32_t side, int32_t moveNumber) {
  recordFirstMover = side;
  recordFirstMoveNumber = moveNumber;
}
