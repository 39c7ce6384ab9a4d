// Thinking on the opponent's time leaves the game as it found it: the opponent's clock runs
// from the end of the program's move, and the en passant right of the position stands.

#include <gtest/gtest.h>

#include <string>

#include "position/board.h"
#include "search/clock.h"
#include "search/search.h"
#include "search/selection.h"
#include "base/catalogue.h"
#include "shell/commands.h"
#include "base/settings.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

// The clock stands at ten seconds while the user thinks.
int32_t tenSeconds() { return 1000; }

class Pondering : public TablesTest {
 protected:
  void SetUp() override {
    useBoardLetters();
    catalogue[75] = "Illegal move: %s\n";
    catalogue[180] = "quit";
    settings.noPonder = 0;
    settings.forceMode = 0;
    settings.quitRequested = 0;
    settings.gameOver = 0;
    userMoveNumber = 0;
    iterationDepth = 0;
    depth = 3;
    moveTree[0].score = 0;
    plyStart[2] = 30;
  }
  void TearDown() override {
    setTestClock(nullptr);
    timeControlActive = 0;
    iterationDepth = 0;
    settings.noPonder = 1;
  }
};

TEST_F(Pondering, TheOpponentIsChargedFromTheEndOfTheProgramsMove) {
  setupForUser("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  timeControlActive = 1;
  timeLeft[WHITE] = 30000;
  movesLeft[WHITE] = 40;
  currentIncrement = 0;
  setTestClock(tenSeconds);
  clockStart = 0;  // the program's move ended at 0; the background search starts at 1000
  predictedReply = code("e2e4");
  feedInput("e4\n");
  const std::string printed = printedBy(readCommands);
  EXPECT_NE(printed.find("Background - Response Time"), std::string::npos) << printed;
  ASSERT_EQ(gameLength, 1);
  EXPECT_EQ(gameRecord[1].time, 10);
  EXPECT_EQ(timeLeft[WHITE], 30000 - 1000);
}

TEST_F(Pondering, TheEnPassantRightStandsAfterThePonderedReplyIsTakenBack) {
  // Black has just played d7d5: White may take en passant. The program ponders another reply.
  setupForUser("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2");
  timeControlActive = 0;
  MaxResponseTime = 0;
  predictedReply = code("g1f3");
  feedInput("e5d6\n");
  const std::string printed = printedBy(readCommands);
  EXPECT_NE(printed.find("Background - Response Time"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("Illegal"), std::string::npos) << printed;
  ASSERT_EQ(gameLength, 1);
  EXPECT_EQ(pieceAt[sq("d5")], NO_PIECE);  // the pawn taken en passant
  EXPECT_EQ(pieceAt[sq("d6")], PAWN);
}

}  // namespace
