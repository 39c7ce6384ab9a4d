#include "shell/mainloop.h"

#include <utility>

#include "game/playmove.h"
#include "game/turn.h"
#include "position/board.h"
#include "search/clock.h"
#include "search/selection.h"
#include "base/settings.h"
#include "shell/commands.h"

void runMainLoop() {
  for (;;) {
    opponentTimeSlot = (opponentTimeSlot + 1) % 4;
    if (settings.computerPlaysBoth && !settings.gameOver) {
      if (opponentSide != sideOnMove()) std::swap(positionState.computerSide, positionState.opponentSide);
      chooseMove(opponentSide, CHOOSE_PLAY);
    } else {
      readCommands();
    }
    if (opponentSide == BLACK) adjustMovesLeft(POINT_A);  // a full move is complete
    computerTimeSlot = (computerTimeSlot + 1) % 4;
    if (settings.quitRequested) return;
    // The program moves only when it is its turn: never twice in a row.
    if (settings.gameOver || settings.forceMode || computerSide != sideOnMove()) continue;
    chooseMove(computerSide, CHOOSE_PLAY);
    if (computerSide == BLACK) adjustMovesLeft(POINT_B);
    if (settings.quitRequested) return;
  }
}
