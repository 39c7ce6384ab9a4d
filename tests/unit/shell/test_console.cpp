// Console output and the undo of game moves: the board in both orientations, the
// principal-variation lines, the move announcement, the setting prompts, takeBackMove.

#include <gtest/gtest.h>


#include <array>
#include <cstring>
#include <string>

#include "position/board.h"
#include "position/fen.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "search/clock.h"
#include "search/search.h"
#include "base/catalogue.h"
#include "game/takeback.h"
#include "shell/commands.h"
#include "base/input.h"
#include "game/typedmove.h"
#include "position/notation.h"
#include "shell/console.h"
#include "shell/consolereporter.h"
#include "search/reporter.h"
#include "base/settings.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

// Runs the console and move-entry functions on small fixed positions, captures standard output and
// compares it character by character with the expected text. SetUp brings the shared globals to a
// known state before a test, which then feeds typed input or sets further globals, makes the call,
// and checks both the text and the variables left behind. Take-back is checked by comparing a
// snapshot of the position from before the move with one from after it is undone. Depth, windows
// and contempt lie outside SetUp, so tests that change them set their own starting values.
class Console : public TablesTest {
 protected:
  // The catalogue texts double as format strings, so their placeholders must agree in number and
  // order with the arguments the printing code passes. Expected outputs below are built from
  // exactly these texts; changing one here means changing them there too.
  void SetUp() override {
    useEnglishLetters();
    catalogue[57] = "Drawn game\n";
    catalogue[75] = "Illegal move: %s\n";
    catalogue[83] = "My move is: %s\n";
    catalogue[116] = "White %d:%02d  Black %d:%02d";
    catalogue[225] = "King captured";
    catalogue[302] = "%s mates!\n";
    colorName[WHITE] = "White";
    colorName[BLACK] = "Black";
    settings.showThinking = 0;
    settings.gameOver = 0;
    settings.kingCaptured = 0;
    settings.reverseBoard = 0;
    timeControlActive = 0;
    computerMoveNumber = 0;
    setupForUser("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  }
};

// Everything takeBackMove must give back.
struct Snapshot {
  // Element type and length must match the global board arrays, because take() copies raw bytes
  // using the size of the global, not of these members. A larger global would write past the end.
  std::array<int32_t, 64> pieces, colors, moved;
  uint32_t key, check;
  int32_t ep, length, irreversible, whiteMaterial, blackMaterial, castledWhite, castledBlack;

  static Snapshot take() {
    Snapshot s{};
    std::memcpy(s.pieces.data(), pieceAt, sizeof pieceAt);
    std::memcpy(s.colors.data(), colorAt, sizeof colorAt);
    std::memcpy(s.moved.data(), movedCount, sizeof movedCount);
    s.key = hashKey;
    s.check = hashCheck;
    s.ep = epSquare;
    s.length = gameLength;
    s.irreversible = lastIrreversible;
    s.whiteMaterial = material[WHITE];
    s.blackMaterial = material[BLACK];
    s.castledWhite = castled[WHITE];
    s.castledBlack = castled[BLACK];
    return s;
  }
  // The defaulted comparison covers a newly added field by itself, but take() must also fill it,
  // or both snapshots hold zero there and the check proves nothing.
  bool operator==(const Snapshot&) const = default;
};

// Plays each typed move for real, takes it back and demands the same state as before. The table
// covers a double pawn step, a piece move, a capture, promotion with and without capture, both
// castlings for both colours, en passant for both colours, and a promotion that captures a rook
// whose castling right still stands.
TEST_F(Console, TakeBackRestoresEveryKindOfMove) {
  const std::pair<const char*, const char*> cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e4"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Nf3"},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "ed5"},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "abq"},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8n"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "o-o"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "o-o-o"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "o-o"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O-O"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "ed6"},
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 2", "ed"},
      {"4k3/8/8/8/8/8/6p1/4K2R b K - 0 1", "gh1q"},
  };
  for (const auto& [fen, typed] : cases) {
    setupForUser(fen);
    // Set before the snapshot, so the undo has to bring back this particular value even after pawn
    // moves and captures.
    lastIrreversible = 1;
    const Snapshot before = Snapshot::take();
    // Kept apart from the snapshot because the side variables are not restored but swapped by
    // takeBackMove; the checks at the end need the value from before.
    const int user = opponentSide;
    Move move = 0;
    testing::internal::CaptureStdout();
    const int made = parseTypedMove(typed, PARSE_PLAY, move);
    const std::string printed = testing::internal::GetCapturedStdout();
    // Stops the test when the move was refused, since takeBackMove would then have no move of this
    // case to undo. The captured text goes into the failure message.
    ASSERT_EQ(made, 1) << fen << " " << typed << ": " << printed;
    takeBackMove();
    EXPECT_TRUE(Snapshot::take() == before) << fen << " " << typed << " -> " << positionToFen(user);
    EXPECT_TRUE(positionIsConsistent()) << typed;
    // The user now plays the other colour: the sides swap with every move taken back.
    EXPECT_EQ(opponentSide, user ^ 1) << typed;
    EXPECT_EQ(computerSide, user) << typed;
  }
}

TEST_F(Console, TakeBackGivesTheMoveBackToTheClock) {
  Move move = 0;
  testing::internal::CaptureStdout();
  const int made = parseTypedMove("e4", PARSE_PLAY, move);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(made, 1);
  // The clock is switched on after the move is made, so the count of 39 is set by hand and the
  // change to 40 comes from takeBackMove alone.
  timeControlActive = 1;
  currentMoves = 40;
  movesLeft[WHITE] = 39;
  takeBackMove();
  EXPECT_EQ(movesLeft[WHITE], 40);
  timeControlActive = 0;
}

// Turning the board reverses files as well as ranks: the rook on a1 stands first in the bottom row
// upright, and last in the top row reversed. White's pieces print as small letters, Black's as
// capitals.
TEST_F(Console, BoardFromBothSides) {
  setupForUser("4k3/8/8/8/8/8/4P3/R3K3 w Q - 0 1");
  // Times are in hundredths of a second and fractions are cut off: 31234 / 100 is 312 seconds,
  // which is 5 minutes and 12 seconds.
  timeLeft[WHITE] = 30000 + 1234;  // 5:12
  // -6100 is -61 seconds; division and remainder by 60 both truncate towards zero and give -1 and
  // -1.
  timeLeft[BLACK] = -6100;  // a clock run out prints as the divisions give it
  testing::internal::CaptureStdout();
  printBoard();
  settings.reverseBoard = 1;
  printBoard();
  const std::string printed = testing::internal::GetCapturedStdout();
  const std::string empty = " - - - - - - - -\n";
  const std::string upright = "\nWhite 5:12  Black -1:-1\n"
                              " - - - - K - - -\n" + empty + empty + empty + empty + empty +
                              " - - - - p - - -\n"
                              " r - - - k - - -\n\n";
  const std::string reversed = "\nWhite 5:12  Black -1:-1\n"
                               " - - - k - - - r\n"
                               " - - - p - - - -\n" + empty + empty + empty + empty + empty +
                               " - - - K - - - -\n\n";
  EXPECT_EQ(printed, upright + reversed);
}

TEST_F(Console, PrincipalVariationWrapsAfterEightMoves) {
  const char* moves[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1"};
  // Moves start at index 1 and a zero ends the line. The zero fill supplies that end after the
  // ninth move.
  Move line[LINE_SIZE] = {0};
  for (int i = 0; i < 9; ++i) line[i + 1] = code(moves[i]);
  testing::internal::CaptureStdout();
  printLine(line);
  // Exactly eight moves must not open an empty second row.
  line[9] = 0;
  printLine(line);
  // An empty line still prints its newline.
  line[1] = 0;
  printLine(line);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " e2e4  e7e5  g1f3  b8c6  f1b5  a7a6  b5a4  g8f6 \n"
            "                           e1g1 \n"
            " e2e4  e7e5  g1f3  b8c6  f1b5  a7a6  b5a4  g8f6 \n"
            "\n");
}

TEST_F(Console, ProgressLinesOnlyWithThinkingOutput) {
  Move line[LINE_SIZE] = {0, code("e2e4"), 0};
  testing::internal::CaptureStdout();
  printProgress({{5, 0, 100, 0, 0, 0}, 1, 1, 25, line, '.'});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(Console, AProgressLineShowsTheRecordItIsHanded) {
  Move line[LINE_SIZE] = {0, code("e2e4"), code("e7e5"), 0};
  settings.showThinking = 1;
  testing::internal::CaptureStdout();
  // Depth 7, 12.34 s at the last look at the clock (the milliseconds are not shown).
  printProgress({{7, 12, 123456, 1234, 99999, 500}, 1, 1, -35, line, '&'});
  // 99 hundredths still show as 0, since the seconds come from the record's own second field, and
  // a mate score prints as a plain number.
  printProgress({{12, 0, 5, 99, 0, 0}, 1, 1, 9998, line, '.'});
  settings.showThinking = 0;
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " 7&    -35   12   123456   e2e4  e7e5 \n"
            "12.   9998    0        5   e2e4  e7e5 \n");
}

TEST_F(Console, Announcements) {
  struct Case {
    bool gameOver, kingCaptured, draw;
    int score;
    const char* expected;
  };
  // The score is seen from the program's side, here Black: 9998 means Black mates, -9999 that
  // White does. A draw replaces the "My move is" line, and a captured king suppresses everything
  // else, even the numbered move.
  const Case cases[] = {
      {false, false, false, 30, "1. ... e2e4\nMy move is: e2e4\n"},
      {false, false, true, 0, "1. ... e2e4\nDrawn game\n"},
      {true, false, false, 9998, "1. ... e2e4\nBlack mates!\n0-1 {Black mates}\n"},
      {true, false, false, -9999, "1. ... e2e4\nWhite mates!\n1-0 {White mates}\n"},
      {true, true, false, 9998, "King captured\n"},
  };
  for (const Case& c : cases) {
    // Announcing a move advances this counter, so without the reset later cases would begin with a
    // higher number.
    computerMoveNumber = 0;
    // The flags go in as draw, gameOver, kingCaptured, a different order from Case. Being all
    // bool, a mix-up would compile without complaint.
    const ChosenMove move{"e2e4", c.score, c.draw, c.gameOver, c.kingCaptured, BLACK, WHITE, {}};
    testing::internal::CaptureStdout();
    announceMove(move);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
  }
  // A checkmated program has no move: the texts are empty, only the result is printed.
  testing::internal::CaptureStdout();
  announceMove({"", -9999, false, true, false, BLACK, WHITE, {}});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "White mates!\n1-0 {White mates}\n");
}

TEST_F(Console, TheStatisticsOfTheMoveWithThinkingOutput) {
  catalogue[89] = "moves %d nodes %d tree %d evals %d nps %d %d %d low %d high %d\n";
  catalogue[71] = "stores %d hits %d collisions %d %d file hits %d stores %d\n";
  // The fifth value, 250, is the elapsed time in hundredths. It is cut to 2 whole seconds before
  // dividing, so 25000 nodes give a rate of 12500, not the 10000 that 2.5 seconds would give.
  SearchStatistics statistics{400, 25000, 730, 9000, 250, 2, 3, 11, 12, 13, 14, 15};
  settings.showThinking = 1;
  testing::internal::CaptureStdout();
  announceMove({"e2e4", 30, false, false, false, WHITE, BLACK, statistics});
  statistics.elapsed = 100;  // one second or less: no rate
  announceMove({"e2e4", 30, false, false, false, WHITE, BLACK, statistics});
  settings.showThinking = 0;
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "1. ... e2e4\n"
            "moves 400 nodes 25000 tree 730 evals 9000 nps 12500 0 0 low 2 high 3\n"
            "stores 11 hits 12 collisions 13 0 file hits 14 stores 15\n"
            "My move is: e2e4\n"
            "2. ... e2e4\n"
            "moves 400 nodes 25000 tree 730 evals 9000 nps 0 0 0 low 2 high 3\n"
            "stores 11 hits 12 collisions 13 0 file hits 14 stores 15\n"
            "My move is: e2e4\n");
}

// Returns the next unread input line, or "<end>" when there is none, so tests can tell how much
// input the setting readers consumed.
std::string nextLine() {
  char line[LINE_BUFFER];
  return readLine(line, sizeof line) ? std::string(line) : std::string("<end>");
}

TEST_F(Console, SettingValuesFromTheCommandLineNeedNoPrompt) {
  // A marker line: if any call below read from input instead of its argument, the nextLine check
  // at the end would miss it.
  feedInput("untouched\n");
  depth = 34;
  timeControlActive = 1;
  hashdepth = 2;
  MoveLimit = 40;
  testing::internal::CaptureStdout();
  // A depth other than zero also switches the clock off, hence the 1 set beforehand.
  readDepth(" 6");
  readHashSettings("  3   50 ");
  readContempt(" -20");
  readXwndw("70000");  // beyond 16 bits: the largest value
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(depth, 6);
  EXPECT_EQ(timeControlActive, 0);
  EXPECT_EQ(hashdepth, 3);
  EXPECT_EQ(MoveLimit, 50);
  EXPECT_EQ(contempt, -20);
  EXPECT_EQ(xwndw, 32767);

  // Unreadable values leave the settings as they were, and nothing is read from input.
  WAwindow = 50;
  readDepth(" six");
  // Values are stored one by one: 4 is taken into hashdepth, then "fifty" fails and MoveLimit
  // keeps its 50.
  readHashSettings(" 4 fifty");
  readAlphaWindows(" x 10");
  EXPECT_EQ(depth, 6);
  EXPECT_EQ(hashdepth, 4);
  EXPECT_EQ(MoveLimit, 50);
  EXPECT_EQ(WAwindow, 50);
  EXPECT_EQ(nextLine(), "untouched");
  contempt = 0;
  xwndw = 50;
}

TEST_F(Console, SettingPromptsReadTheNextInput) {
  // Consumed in order: 0 for the depth; 12, a skipped blank line and 60 for the hash settings; 7
  // and 8 from one line for the first pair of windows; "bad" fails for the second pair and takes
  // "value" with it. "next" must remain.
  feedInput("0\n 12\n\n 60 \n7 8\nbad value\nnext\n");
  depth = 34;
  timeControlActive = 0;
  testing::internal::CaptureStdout();
  readDepth("");
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(timeControlActive, 1);  // depth 0 hands the moves back to the clock
  readHashSettings("  ");  // values on later lines, as scanf would take them
  readAlphaWindows(nullptr);
  readBetaWindows("");  // "bad" unreadable: the rest of its line is dropped
  const std::string prompts = testing::internal::GetCapturedStdout();
  // The second value of a pair gets its own prompt even when it is already waiting on the same
  // line. BBwindow is missing because the reader gives up after the unreadable WBwindow.
  EXPECT_EQ(prompts, "depth= hashdepth= MoveLimit= WAwindow: BAwindow: WBwindow: ");
  EXPECT_EQ(hashdepth, 12);
  EXPECT_EQ(MoveLimit, 60);
  EXPECT_EQ(WAwindow, 7);
  EXPECT_EQ(BAwindow, 8);
  // Neither of these two is assigned in this test, so the check depends on both being 50 on entry.
  EXPECT_EQ(WBwindow, 50);
  EXPECT_EQ(BBwindow, 50);
  EXPECT_EQ(nextLine(), "next");
  EXPECT_EQ(nextLine(), "<end>");
  WAwindow = BAwindow = 50;
  depth = 34;
}

TEST_F(Console, SettingPromptAtTheEndOfInputChangesNothing) {
  feedInput("");
  // A nonzero start makes it visible if a failed read were stored as depth 0.
  depth = 34;
  testing::internal::CaptureStdout();
  readDepth("");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(depth, 34);
  EXPECT_TRUE(inputEnded());
}

}  // namespace
