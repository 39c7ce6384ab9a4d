/*
 * Puts the game's shared state back to its starting values and keeps the command line's switches
 * for reuse. Start-up work is installed through a pointer and runs once, inside the first reset.
 * The stored switches go over the defaults at the end of a reset, if the caller's rule asks for
 * them, since earlier they would be overwritten.
 */
#include "game/newgame.h"

#include "eval/evaluate.h"
#include "eval/examine.h"
#include "eval/pieces.h"
#include "game/pgn.h"
#include "game/turn.h"
#include "position/board.h"
#include "position/hashing.h"
#include "position/movegen.h"
#include "search/clock.h"
#include "search/search.h"
#include "search/selection.h"
#include "search/ttable.h"
#include "base/settings.h"

namespace {

bool firstGameDone = false;
FirstGameWork firstGameWork = nullptr;
StartSwitches startSwitches;

}  // namespace

void startNewGame(NewGameRule rule) {
  forgetStage();
  WAwindow = BAwindow = WBwindow = BBwindow = xwndw = 50;
  // A depth already set survives a new game; only zero is replaced.
  if (depth == 0) depth = 34;

  opponentTimeSlot = computerTimeSlot = 0;
  settings.searchInterrupted = 0;
  forgetIterations();  // nothing of a search of the last game may be continued
  clearExtensionGranted();
  singleMovePeriod = 0;
  settings.forceMode = settings.quitRequested = 0;
  settings.computerPlaysBoth = 0;
  settings.gameOver = settings.kingCaptured = settings.suddenDeath = 0;
  settings.noPonder = 1;
  settings.threat = 1;
  settings.evalSwitch = 1;
  settings.pvs = 0;

  resetMoveNumbers();
  tcNextPeriod = 0;
  randomMode = 0;
  clearGeneratedCount();
  contempt = 0;
  startGameRecord(1);
  expectReply(0x0C14);  // e2e3

  clearRepetitionCounts();
  forgetLastSearch();
  resetPositionalScore();
  clearMoveTree();
  assignSides(BLACK);
  beginRecord(WHITE, 1);
  // The PGN reader's applyGame fills loadedGame after calling startNewGame, so this drops the old
  // game and not the new one.
  forgetLoadedGame();

  if (!firstGameDone) buildHashCodes(1);

  setupStartPosition();

  clockStart = clockNow();
  checkClock(CLOCK_RESTART);
  settings.bookAllowed = 1;
  resetBookMisses();
  emptyClocks();
  startTimeControlPeriod();

  if (!firstGameDone) {
    if (firstGameWork != nullptr) firstGameWork();
    // Set only once the work has returned: work that itself called startNewGame would be started
    // again without end.
    firstGameDone = true;
  }
  clearTable(0);
  resetPawnTerms();
  if (rule == NewGameRule::KeepStartSwitches) applyStartSwitches();
}

void keepStartSwitches(const StartSwitches& switches) { startSwitches = switches; }

void applyStartSwitches() {
  // These two are copied whether given or not; the four below change only when their flag is set.
  settings.noPonder = startSwitches.noPonder;
  settings.useHash = startSwitches.useHash;
  if (startSwitches.threatGiven) settings.threat = startSwitches.threat;
  if (startSwitches.evalGiven) settings.evalSwitch = startSwitches.evalSwitch;
  if (startSwitches.pvsGiven) settings.pvs = startSwitches.pvs;
  if (startSwitches.windowGiven) xwndw = static_cast<int16_t>(startSwitches.window);
}

void setFirstGameWork(FirstGameWork work) { firstGameWork = work; }
