// The command reader driven through a pipe: what it hands back to the main loop.

#include <gtest/gtest.h>


#include <string>

#include "position/board.h"
#include "position/fen.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "search/clock.h"
#include "search/search.h"
#include "base/catalogue.h"
#include "shell/commands.h"
#include "base/input.h"
#include "base/settings.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

class Commands : public GameTest {
 protected:
  static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(startSuite("commands")); }

  // A fresh game with no clock, nothing expected of the user and no search to go on from.
  void SetUp() override {
    GameTest::SetUp();
    timeControlActive = 0;
    predictedReply = 0;
    plyStart[2] = 30;  // as after a root search: the typed move's list lies behind it
    moveTree[0].score = 0;
  }

  // Message k as the program prints it with the text.
  static std::string printed(int k, const char* text) {
    char line[200];
    std::snprintf(line, sizeof line, message(k), text);
    return line;
  }

  // Runs one call of the command reader on the input; returns what it printed.
  static std::string readWith(const std::string& input) {
    feedInput(input);
    return printedBy(readCommands);
  }
};

TEST_F(Commands, PredictedReplyLetsTheSearchGoOn) {
  // The background search of this pass stops at once on the waiting line, a few plies deep.
  predictedReply = makeMoveCode(12, 28);  // e2e4
  settings.noPonder = 0;
  const int32_t savedDepth = depth;
  depth = 3;
  const std::string printed = readWith("e4\n");
  depth = savedDepth;
  EXPECT_NE(printed.find("1. e4\n"), std::string::npos);
  EXPECT_GT(iterationDepth, 0);
  EXPECT_EQ(gameLength, 1);

  // A depth left over from no search of this pass continues nothing.
  SetUp();
  predictedReply = makeMoveCode(12, 28);
  iterationDepth = 5;
  EXPECT_EQ(readWith("e4\n"), "1. e4\n");
  EXPECT_EQ(iterationDepth, 0);
}

TEST_F(Commands, OtherMoveOrMateScoreStartsAfresh) {
  predictedReply = makeMoveCode(12, 28);
  iterationDepth = 5;
  EXPECT_EQ(readWith("d4\n"), "1. d4\n");
  EXPECT_EQ(iterationDepth, 0);

  SetUp();
  predictedReply = makeMoveCode(12, 28);
  iterationDepth = 5;
  moveTree[0].score = 9500;  // the search had found a mate
  readWith("e4\n");
  EXPECT_EQ(iterationDepth, 0);
}

TEST_F(Commands, NoMoveEnteredNeverCountsAsThePredictedReply) {
  predictedReply = 0;
  iterationDepth = 5;
  EXPECT_EQ(readWith("quit\n"), "1. quit\n");
  EXPECT_EQ(iterationDepth, 0);
  EXPECT_EQ(settings.quitRequested, 1);
}

TEST_F(Commands, ForceModeHandsTheNextMoveToTheOtherSide) {
  EXPECT_EQ(readWith("force\ne4\n"), "1. e4\n");
  EXPECT_EQ(opponentSide, BLACK);
  EXPECT_EQ(computerSide, WHITE);
  EXPECT_EQ(readWith("e5\n"), "2. e5\n");
  EXPECT_EQ(opponentSide, WHITE);
  EXPECT_EQ(gameLength, 2);
}

TEST_F(Commands, BlankLinesAreReadOverAndTheEndOfInputQuits) {
  EXPECT_EQ(readWith("\n   \n\t \r\nnonsense\n"), printed(75, "nonsense"));
  EXPECT_EQ(settings.quitRequested, 1);
  EXPECT_EQ(userMoveNumber, 0);  // nothing was typed to echo
  EXPECT_EQ(gameLength, 0);
}

}  // namespace
