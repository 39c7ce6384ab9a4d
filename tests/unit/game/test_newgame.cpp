// A new game: the switches of the command line under each protocol's rule, and the record
// beginning with White to move at move 1.

#include <gtest/gtest.h>

#include "game/newgame.h"
#include "game/turn.h"
#include "position/board.h"
#include "base/settings.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

class NewGame : public GameTest {
 protected:
  static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(startSuite("newgame")); }
  void TearDown() override {
    keepStartSwitches(StartSwitches{});
    newGame();
  }
};

TEST_F(NewGame, TheConsoleResetsTheSwitchesOfTheCommandLineAndUciKeepsThem) {
  StartSwitches switches;
  switches.noPonder = 0;
  switches.pvs = 1, switches.pvsGiven = true;
  switches.threat = 0, switches.threatGiven = true;
  switches.evalSwitch = 0, switches.evalGiven = true;
  switches.window = 60, switches.windowGiven = true;
  keepStartSwitches(switches);

  startNewGame();
  EXPECT_EQ(settings.noPonder, 1);
  EXPECT_EQ(settings.pvs, 0);
  EXPECT_EQ(settings.threat, 1);
  EXPECT_EQ(settings.evalSwitch, 1);
  EXPECT_EQ(xwndw, 50);

  startNewGame(NewGameRule::KeepStartSwitches);
  EXPECT_EQ(settings.noPonder, 0);
  EXPECT_EQ(settings.pvs, 1);
  EXPECT_EQ(settings.threat, 0);
  EXPECT_EQ(settings.evalSwitch, 0);
  EXPECT_EQ(xwndw, 60);

  // A switch the command line did not give keeps what the new game set.
  switches.pvsGiven = switches.threatGiven = false;
  keepStartSwitches(switches);
  startNewGame(NewGameRule::KeepStartSwitches);
  EXPECT_EQ(settings.pvs, 0);
  EXPECT_EQ(settings.threat, 1);
  EXPECT_EQ(settings.evalSwitch, 0);
}

TEST_F(NewGame, TheRecordBeginsWithWhiteToMoveAtMoveOne) {
  setupForUser("4k3/8/8/8/8/8/4P3/4K3 b - - 0 40");
  beginRecord(BLACK, 40);
  ASSERT_EQ(sideOnMove(), BLACK);
  startNewGame();
  EXPECT_EQ(sideOnMove(), WHITE);
  EXPECT_EQ(firstMover(), WHITE);
  EXPECT_EQ(firstMoveNumber(), 1);
  EXPECT_EQ(gameLength, 0);
  EXPECT_EQ(opponentSide, WHITE);
  EXPECT_EQ(computerSide, BLACK);
}

}  // namespace
