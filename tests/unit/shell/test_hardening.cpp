// What crafted boards, files and clocks must not break: every way of setting up a board
// refuses more pieces than a side can have, the game-file check stays inside the board, a
// loaded game keeps its time control and bounded clocks, and no budget outruns the clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/fen.h"
#include "search/clock.h"
#include "search/posfile.h"
#include "search/search.h"
#include "search/selection.h"
#include "base/catalogue.h"
#include "shell/commands.h"
#include "shell/editor.h"
#include "game/gamefile.h"
#include "base/input.h"
#include "game/typedmove.h"
#include "position/notation.h"
#include "game/newgame.h"
#include "game/playmove.h"
#include "game/turn.h"
#include "shell/timecontrol.h"
#include "base/settings.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

struct Board {
  std::vector<int32_t> pieces, colors, moved;
  static Board now() {
    return {{std::begin(pieceAt), std::end(pieceAt)}, {std::begin(colorAt), std::end(colorAt)},
            {std::begin(movedCount), std::end(movedCount)}};
  }
  bool operator==(const Board&) const = default;
};

class Hardening : public GameTest {
 protected:
  static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(startSuite("hardening")); }

  // A game in play to be kept: 1. e4 Nf6.
  static void playTwoMoves() {
    newGame();
    Move entered = 0;
    ASSERT_TRUE(parseTypedMove("e2e4", PARSE_PLAY, entered));
    std::swap(positionState.computerSide, positionState.opponentSide);
    ASSERT_TRUE(parseTypedMove("g8f6", PARSE_PLAY, entered));
    std::swap(positionState.computerSide, positionState.opponentSide);
  }

  // The lines of the saved game in play.
  static std::vector<std::string> savedLines() {
    EXPECT_TRUE(saveGameAs("saved.gam"));
    return splitLines(readFile("saved.gam"));
  }

  static std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }

  // Loads the file into the game in play and expects it refused as damaged with the game
  // unchanged.
  static void expectDamaged(void (*load)(const char*), const std::string& name,
                            const std::string& content) {
    writeFile(name, content);
    playTwoMoves();
    const Board before = Board::now();
    const int32_t lengthBefore = gameLength;
    const std::string output = printedBy([&] { load(name.c_str()); });
    EXPECT_NE(output.find("damaged"), std::string::npos) << name << ": " << output;
    EXPECT_TRUE(Board::now() == before) << name;
    EXPECT_EQ(gameLength, lengthBefore) << name;
    EXPECT_TRUE(positionIsConsistent()) << name;
  }
};

// ---- More pieces than a side can have ------------------------------------------------------

TEST_F(Hardening, TheEditorRefusesSixtyFourQueensAndKeepsTheGame) {
  playTwoMoves();
  const Board before = Board::now();
  std::string words = "#\nc\n";
  for (char file = 'a'; file <= 'h'; ++file)
    for (char rank = '1'; rank <= '8'; ++rank) words += std::string("Q") + file + rank + "\n";
  feedInput(words + ".\n");
  const std::string output = printedBy(editPosition);
  EXPECT_NE(output.find("at most 16 pieces"), std::string::npos) << output;
  EXPECT_TRUE(Board::now() == before);
  EXPECT_EQ(gameLength, 2);
  EXPECT_TRUE(positionIsConsistent());

  // Editing again and leaving at once keeps the same sound board.
  feedInput(".\n");
  printedBy(editPosition);
  EXPECT_EQ(Board::now().pieces, before.pieces);
  EXPECT_TRUE(positionIsConsistent());
}

TEST_F(Hardening, TheEditorRefusesASecondKingButTakesSixteenPieces) {
  playTwoMoves();
  const Board before = Board::now();
  feedInput("Kd1\n.\n");
  EXPECT_NE(printedBy(editPosition).find("one king"), std::string::npos);
  EXPECT_TRUE(Board::now() == before);

  // The start position's sixteen a side, plus nothing: accepted.
  feedInput("Pe4\n.\n");  // e4 holds White's pawn already; the count stays 16
  printedBy(editPosition);
  EXPECT_EQ(pieceCount[WHITE], 15);
}

TEST_F(Hardening, TypedRanksWithTooManyPiecesAreRefused) {
  playTwoMoves();
  const Board before = Board::now();
  // Upper case is Black here: seventeen black pieces.
  feedInput("\nRNBQKBNR\nPPPPPPPP\nP.......\n........\n........\n........\npppppppp\nrnbqkbnr\n");
  EXPECT_NE(printedBy(readPosition).find("at most 16 pieces"), std::string::npos);
  EXPECT_TRUE(Board::now() == before);
  EXPECT_EQ(gameLength, 2);
}

TEST_F(Hardening, PositionAndGameFilesWithTooManyPiecesAreDamaged) {
  expectDamaged(loadPositionFrom, "queens.pos",
                "QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ w\n");
  expectDamaged(loadPositionFrom, "kings.pos", "4k3/8/8/8/8/8/8/3KK3 w\n");

  newGame();
  std::vector<std::string> lines = savedLines();
  lines[10] = "4 qqqqqqqq 0 0 0 0 0 0 0 0";  // rank 4 full of white queens: 24 white pieces
  expectDamaged(loadGameFrom, "army.gam", joined(lines));
}

TEST_F(Hardening, FenRefusesSeventeenPieces) {
  int side = WHITE;
  std::string error;
  EXPECT_FALSE(setupFromFen("4k3/8/8/8/8/PPPPPPPP/PPPPPPPP/4K3 w - - 0 1", side, error));
  EXPECT_NE(error.find("16"), std::string::npos) << error;
  EXPECT_TRUE(setupFromFen("4k3/8/8/8/8/PPPPPPPP/PPPPPPP1/4K3 w - - 0 1", side, error)) << error;
  newGame();
}

// ---- Budgets the clock can pay --------------------------------------------------------------

struct Budget {
  long response = -1, onClock = -1, maximum = -1;
};

// The budget chooseMove printed for the program's answer to 1. e4 under the control and
// clock given; a waiting line stops the search at once.
Budget budgetFor(const char* control, const char* clock) {
  readTimeControl(control);
  if (clock != nullptr) setOwnClock(clock);
  Move entered = 0;
  EXPECT_TRUE(parseTypedMove("e2e4", PARSE_PLAY, entered));
  bookOpponentMove();  // as the command loop does with the user's move
  feedInput("stop\n");
  const std::string output = printedBy([] { chooseMove(computerSide, CHOOSE_PLAY); });
  Budget budget;
  const size_t at = output.find("Response Time: ");
  const size_t maxAt = output.find("MaxTime: ");
  EXPECT_NE(at, std::string::npos) << output;
  EXPECT_NE(maxAt, std::string::npos) << output;
  if (at == std::string::npos || maxAt == std::string::npos) return budget;
  std::sscanf(output.c_str() + at, "Response Time: %ld cs  Time On Clock: %ld", &budget.response,
              &budget.onClock);
  std::sscanf(output.c_str() + maxAt, "MaxTime: %ld", &budget.maximum);
  return budget;
}

TEST_F(Hardening, NoBudgetExceedsTheClockLessTheMargin) {
  struct Case {
    const char* control;
    const char* clock;
  };
  // Half the increment alone exceeds the clock in the first two; the book's doubling and
  // the extension steps must stay under it too.
  for (const Case& c : {Case{"level 0 0:05 10", "time 600"}, Case{"level 0 0 5", "time 600"},
                        Case{"level 40 0:05", "time 600"}, Case{"level 0 0 2", "time 100"},
                        Case{"level 40 5", nullptr}}) {
    SCOPED_TRACE(c.control);
    newGame();
    const Budget budget = budgetFor(c.control, c.clock);
    ASSERT_GE(budget.onClock, 0);
    const long ceiling = std::max(0L, budget.onClock - SAFETY_MARGIN);
    EXPECT_GE(budget.response, 0);
    EXPECT_LE(budget.response, ceiling);
    EXPECT_LE(budget.maximum, ceiling);
    EXPECT_LE(int64_t{ResponseTime} + ExtraTime, ceiling);
  }
  readTimeControl("level 40 5");
}

TEST_F(Hardening, ExtensionsStayUnderTheCeiling) {
  budgetCeiling = 1000;
  ResponseTime = 700;
  EXPECT_EQ(extraTimeWithin(200), 200);
  EXPECT_EQ(extraTimeWithin(5000), 300);
  EXPECT_EQ(extraTimeWithin(-50), -50);  // a shortened budget stays shortened
  budgetCeiling = INT32_MAX;
}

TEST_F(Hardening, EveryControlWithoutTimeStillBoundsTheMove) {
  for (const char* control : {"level 0 0 5", "level 40 0 0", "level 0 0 0", "level 0"}) {
    SCOPED_TRACE(control);
    newGame();
    const Budget budget = budgetFor(control, nullptr);
    EXPECT_TRUE(timeControlActive || MaxResponseTime > 0);
    EXPECT_GE(budget.response, 0);
    EXPECT_LE(budget.response, 500);
  }
  readTimeControl("level 40 5");
}

// The clocks a front end sends before it tells the program to move go to the sides they
// belong to, also when the command that follows gives the program the other colour.
TEST_F(Hardening, TimeAndOtimBeforeGoBelongToTheirSides) {
  for (const char* handOver : {"go", "switch"}) {
    SCOPED_TRACE(handOver);
    newGame();
    ASSERT_EQ(computerSide, BLACK);
    feedInput(std::string("time 30000\notim 6000\n") + handOver + "\n");
    printedBy(readCommands);
    EXPECT_EQ(computerSide, WHITE);
    EXPECT_EQ(timeLeft[WHITE], 30000);
    EXPECT_EQ(timeLeft[BLACK], 6000);
  }
  // Without clock commands in the pass the clocks stay with their colours.
  newGame();
  timeLeft[WHITE] = 1234;
  timeLeft[BLACK] = 5678;
  feedInput("go\n");
  printedBy(readCommands);
  EXPECT_EQ(timeLeft[WHITE], 1234);
  EXPECT_EQ(timeLeft[BLACK], 5678);
}

// ---- Clocks of a loaded game -------------------------------------------------------------------

TEST_F(Hardening, ClocksOutOfRangeMakeTheFileDamaged) {
  newGame();
  const std::vector<std::string> good = savedLines();
  auto withLine = [&](size_t index, const std::string& line) {
    std::vector<std::string> lines = good;
    lines[index] = line;
    return joined(lines);
  };
  // Each line as the writer lays it out, with one value past what any clock may hold.
  const std::string charge = good[2].substr(0, good[2].rfind(' ') + 1);
  const std::string whiteClock = good[3], blackClock = good[4];
  auto clockLine = [](const std::string& line, const std::string& time) {
    const size_t start = line.find_first_not_of(' ', 11), end = line.find(' ', start);
    return line.substr(0, start) + time + line.substr(end);
  };
  for (const auto& [index, line] : std::vector<std::pair<size_t, std::string>>{
           {2, charge + "2000000000"},
           {2, charge + "-5"},
           {3, clockLine(whiteClock, "2147483647")},
           {4, clockLine(blackClock, "-2147483648")},
           {3, whiteClock.substr(0, whiteClock.rfind(' ') + 1) + "2147483647"},
       }) {
    SCOPED_TRACE(line);
    expectDamaged(loadGameFrom, "clock.gam", withLine(index, line));
  }
  // The values as saved load.
  writeFile("clock.gam", joined(good));
  playTwoMoves();
  printedBy([] { loadGameFrom("clock.gam"); });
  EXPECT_EQ(gameLength, 0);
}

TEST_F(Hardening, ALoadedGameKeepsItsFixedTimePerMove) {
  // As started with "velmarch 2": two seconds a move, no clocks.
  tcMoves[0] = tcMinutes[0] = tcSeconds[0] = tcIncrement[0] = 0;
  MaxResponseTime = 200;
  playTwoMoves();
  ASSERT_EQ(timeControlActive, 0);
  ASSERT_TRUE(saveGameAs("fixed.gam"));
  newGame();
  printedBy([] { loadGameFrom("fixed.gam"); });
  EXPECT_EQ(gameLength, 2);
  EXPECT_EQ(timeControlActive, 0);
  EXPECT_EQ(MaxResponseTime, 200);

  // A game saved under a clock and loaded here keeps the fixed time too.
  tcMoves[0] = 40;
  tcMinutes[0] = 5;
  MaxResponseTime = 0;
  playTwoMoves();
  ASSERT_EQ(timeControlActive, 1);
  ASSERT_TRUE(saveGameAs("clocked.gam"));
  readTimeControl("level 1 0:02");  // one move in two seconds: a fixed time per move
  ASSERT_EQ(MaxResponseTime, 200);
  printedBy([] { loadGameFrom("clocked.gam"); });
  EXPECT_EQ(timeControlActive, 0);
  EXPECT_EQ(MaxResponseTime, 200);

  // And a game saved under a fixed time, loaded under a clock, runs the clock.
  readTimeControl("level 40 5");
  printedBy([] { loadGameFrom("fixed.gam"); });
  EXPECT_EQ(timeControlActive, 1);
  EXPECT_EQ(timeLeft[WHITE], 30000);
  EXPECT_EQ(movesLeft[BLACK], 40);
}

// ---- The position file ---------------------------------------------------------------------

// A stored record is in the file the moment storeFile returns, whole: read back past the
// program's stream, without any flush, as a process ended by a signal leaves it.
TEST_F(Hardening, AStoredRecordIsInThePositionFileAtOnce) {
  closePositionFile();
  std::remove("velmarch.has");
  printedBy([] { createPositionFile(1024); });
  openPositionFile();
  ASSERT_NE(positionFile, nullptr);
  newGame();
  const int32_t storesBefore = fileStores;
  storeFile(WHITE, 25, 5, 1, -100, 100, 12, 28);
  ASSERT_EQ(fileStores, storesBefore + 1);
  const std::string content = readFile("velmarch.has");
  ASSERT_EQ(content.size(), 1024u * POSITION_RECORD_SIZE);
  int used = 0;
  for (size_t at = 0; at < content.size(); at += POSITION_RECORD_SIZE)
    if (content[at + 35] != 0) ++used;
  EXPECT_EQ(used, 1);
  closePositionFile();
  std::remove("velmarch.has");
}

// ---- The game-file check ------------------------------------------------------------------

// A move line flagged en passant that ends on the first or last rank: the square of the pawn
// it takes would lie off the board. The file is damaged; nothing is read outside the board.
TEST_F(Hardening, EnPassantOffTheBoardIsDamage) {
  const std::string seed =
      readFile(std::string(VELMARCH_SOURCE_DIR) + "/tests/fuzz/corpus/gamefile/enpassant_off_the_board");
  ASSERT_FALSE(seed.empty());
  expectDamaged(loadGameFrom, "last-rank.gam", seed);

  // The same on the first rank, by Black: a black pawn on b1 taking from a1.
  std::vector<std::string> lines = splitLines(seed);
  lines[0] = "Roles(black,white): computer human irreversible 1 ep -1";
  lines[6] = "8 RNBQKBNR 0 0 0 0 0 0 0 0";
  lines[7] = "7 .PPPPPPP 0 0 0 0 0 0 0 0";
  lines[12] = "2 pppppppp 0 0 0 0 0 0 0 0";
  lines[13] = "1 .Pbqkbnr 1 0 0 0 0 0 0 0";
  lines[17] = "a1b1     0     0       0      0   544  0x00000000 0x00000000 1 .        ";
  expectDamaged(loadGameFrom, "first-rank.gam", joined(lines));
}

}  // namespace
