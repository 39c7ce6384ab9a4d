// Setting up a position by hand: the editor's command characters (as a front end sends
// them after "edit") and the eight typed ranks of readPosition.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "position/board.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "search/clock.h"
#include "search/search.h"
#include "base/catalogue.h"
#include "shell/editor.h"
#include "base/input.h"
#include "game/newgame.h"
#include "game/turn.h"
#include "base/settings.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

constexpr Square A1 = 0, A2 = 8, E1 = 4, E2 = 12, H1 = 7, A8 = 56, E8 = 60, H8 = 63;

class Editor : public GameTest {
 protected:
  static void SetUpTestSuite() { startSuite("editor"); }

  // Runs the editor on the words and returns what it printed.
  static std::string edit(const std::string& words) {
    feedInput(words);
    return printedBy(editPosition);
  }
};

TEST_F(Editor, FrontEndSetsUpAPosition) {
  gameLength = 0;
  std::string output = edit("#\nKe1\nPa2\nc\nKe8\n.\n");
  EXPECT_EQ(output, std::string(message(29)) + "\n" + message(28) + "\n" + message(136) + "\n" + message(155) + "\n");
  for (Square s = 0; s < 64; ++s) {
    if (s == E1 || s == A2 || s == E8) continue;
    EXPECT_EQ(pieceAt[s], NO_PIECE) << s;
    EXPECT_EQ(colorAt[s], NEUTRAL) << s;
  }
  EXPECT_EQ(pieceAt[E1], KING);
  EXPECT_EQ(colorAt[E1], WHITE);
  EXPECT_EQ(pieceAt[A2], PAWN);
  EXPECT_EQ(colorAt[A2], WHITE);
  EXPECT_EQ(pieceAt[E8], KING);
  EXPECT_EQ(colorAt[E8], BLACK);
  EXPECT_EQ(pieceCount[WHITE], 1);
  EXPECT_EQ(pieceCount[BLACK], 0);
  EXPECT_EQ(pieceSquares[WHITE][0], E1);
  EXPECT_EQ(pieceSquares[BLACK][0], E8);
  EXPECT_EQ(gameLength, 0);
  EXPECT_EQ(lastIrreversible, 1);
  EXPECT_EQ(epSquare, -1);
  EXPECT_EQ(iterationDepth, 0);
  EXPECT_TRUE(positionIsConsistent());
  EXPECT_TRUE(hasOneKingEach());
}

TEST_F(Editor, EditingKeepsTheRestOfTheBoard) {
  settings.bookAllowed = 0;
  bookMissesLeft = 0;
  edit("Qe2\nc\nNa1\nxd7\n.\n");  // x is no piece letter: d7 is emptied
  EXPECT_EQ(pieceAt[E2], QUEEN);
  EXPECT_EQ(colorAt[E2], WHITE);
  EXPECT_EQ(pieceAt[A1], KNIGHT);
  EXPECT_EQ(colorAt[A1], BLACK);
  EXPECT_EQ(pieceAt[51], NO_PIECE);
  EXPECT_EQ(colorAt[51], NEUTRAL);
  EXPECT_EQ(pieceAt[E1], KING);
  EXPECT_EQ(pieceCount[WHITE], 14);  // the rook on a1 is gone
  EXPECT_EQ(pieceCount[BLACK], 15);  // d7 gone, a1 gained
  EXPECT_EQ(settings.bookAllowed, 1);
  EXPECT_EQ(bookMissesLeft, 8);
  EXPECT_TRUE(positionIsConsistent());
}

// Either letter set names the piece; the colour is the editor's current one. message 1
// holds the lower-case letters here, message 2 the upper-case.
TEST_F(Editor, LowerAndUpperCaseLettersPlaceThePieceOfTheCurrentColour) {
  for (int piece = PAWN; piece <= KING; ++piece) {
    for (const int letters : {1, 2}) {
      const char letter = message(letters)[piece];
      for (const bool black : {false, true}) {
        newGame();
        std::string words = "#\n";
        if (black) words += "c\n";
        words += std::string(1, letter) + "d4\n.\n";
        edit(words);
        SCOPED_TRACE(words);
        EXPECT_EQ(pieceAt[27], piece);
        EXPECT_EQ(colorAt[27], black ? BLACK : WHITE);
      }
    }
  }
}

TEST_F(Editor, TheEditedBoardKeepsTheSideToMove) {
  for (const int moves : {0, 1, 2}) {
    newGame();
    gameLength = moves;  // as after moves typed in force mode
    const int before = sideOnMove();
    edit(".\n");
    EXPECT_EQ(gameLength, 0);
    EXPECT_EQ(sideOnMove(), before) << moves;
  }
  newGame();
}

TEST_F(Editor, PiecesGoToTheCornerSquares) {
  const std::pair<const char*, Square> cases[] = {{"Qa1", A1}, {"Qh1", H1}, {"Qa8", A8}, {"Qh8", H8}};
  for (const auto& [word, square] : cases) {
    edit(std::string("#\n") + word + "\n.\n");
    EXPECT_EQ(pieceAt[square], QUEEN) << word;
    EXPECT_EQ(colorAt[square], WHITE) << word;
  }
}

TEST_F(Editor, WordsThatNameNoSquareChangeNothing) {
  const char* words[] = {"K", "Kz1", "Ke9", "Ka", "K1e", "Q"};
  for (const char* word : words) {
    newGame();
    edit(std::string(word) + "\n.\n");
    for (Square s = 0; s < 64; ++s) {
      EXPECT_EQ(pieceAt[s], initialPieces[s]) << word << " square " << s;
      EXPECT_EQ(colorAt[s], initialColors[s]) << word << " square " << s;
    }
  }
}

TEST_F(Editor, CastlingSwitchesToggleTheRookSquares) {
  const std::string shortWord = message(5), longWord = message(6);
  edit(shortWord + "\n.\n");
  EXPECT_EQ(movedCount[H1], 1);
  edit(shortWord + "\n.\n");
  EXPECT_EQ(movedCount[H1], 0);
  // The long castling word, typed whole, toggles the queen side even when both words
  // begin with the same letter.
  edit(longWord + "\n.\n");
  EXPECT_EQ(movedCount[A1], 1);
  EXPECT_EQ(movedCount[H1], 0);
  edit("c\n" + shortWord + "\n" + longWord + "\n.\n");
  EXPECT_EQ(movedCount[H8], 1);
  EXPECT_EQ(movedCount[A8], 1);
  EXPECT_EQ(movedCount[E8], 0);
}

TEST_F(Editor, PositionsWithoutOneKingEachStayConsistent) {
  edit("#\n.\n");
  EXPECT_EQ(pieceCount[WHITE], 0);
  EXPECT_EQ(pieceCount[BLACK], 0);
  EXPECT_EQ(material[WHITE], 0);
  EXPECT_EQ(hashKey, 0u);
  EXPECT_FALSE(hasOneKingEach());

  // Two white kings are refused; the kingless board stays.
  edit("Ke1\nKd1\nc\nKe8\nRa8\n.\n");
  EXPECT_EQ(pieceAt[E1], NO_PIECE);
  EXPECT_EQ(material[WHITE], 0);
  EXPECT_EQ(pieceCount[BLACK], 0);
}

TEST_F(Editor, EndOfInputEndsEditing) {
  edit("#\nKe1\n");
  EXPECT_EQ(pieceAt[E1], KING);
  EXPECT_EQ(pieceCount[WHITE], 0);
}

TEST_F(Editor, ReadPositionTakesEightRanks) {
  const char white = message(1)[KING], black = message(2)[KING];
  const char blackRook = message(2)[ROOK], whiteKnight = message(1)[KNIGHT];
  std::string ranks = "heading line, ignored\n";
  ranks += std::string("....") + white + "...\n";  // a white king on e8 counts as unmoved
  ranks += "\n\n\n\n\n";
  ranks += std::string(1, blackRook) + "\n";      // short line: the rest of rank 2 is empty
  ranks += std::string("....") + black + whiteKnight + "*." + "trailing text\n";
  feedInput(ranks);
  testing::internal::CaptureStdout();
  readPosition();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), message(106));
  EXPECT_EQ(pieceAt[E8], KING);
  EXPECT_EQ(colorAt[E8], WHITE);
  EXPECT_EQ(movedCount[E8], 0);
  EXPECT_EQ(pieceAt[E1], KING);
  EXPECT_EQ(colorAt[E1], BLACK);
  EXPECT_EQ(movedCount[E1], 0);
  EXPECT_EQ(pieceAt[5], KNIGHT);  // f1, where the start position has a bishop
  EXPECT_EQ(colorAt[5], WHITE);
  EXPECT_EQ(movedCount[5], 10);
  EXPECT_EQ(pieceAt[6], NO_PIECE);  // '*' is no letter
  EXPECT_EQ(movedCount[6], 10);     // the start position has a knight there
  EXPECT_EQ(pieceAt[A2], ROOK);
  EXPECT_EQ(colorAt[A2], BLACK);
  for (Square s = 9; s < 16; ++s) EXPECT_EQ(pieceAt[s], NO_PIECE) << s;
  EXPECT_EQ(movedCount[20], 0);  // empty in both
  EXPECT_EQ(pieceCount[WHITE], 1);
  EXPECT_EQ(pieceCount[BLACK], 1);
  EXPECT_TRUE(positionIsConsistent());
}

TEST_F(Editor, ReadPositionAtTheEndOfInputGivesAnEmptyBoard) {
  const std::string rook(1, message(2)[ROOK]);
  feedInput("only a heading\n" + rook + std::string(300, '.') + rook + "\n");
  testing::internal::CaptureStdout();
  readPosition();
  testing::internal::GetCapturedStdout();
  // The over-long rank is one line: rank 8 holds its first eight characters only.
  EXPECT_EQ(pieceAt[56], ROOK);
  for (Square s = 57; s < 64; ++s) EXPECT_EQ(pieceAt[s], NO_PIECE) << s;
  for (Square s = 0; s < 56; ++s) EXPECT_EQ(pieceAt[s], NO_PIECE) << s;
  EXPECT_FALSE(hasOneKingEach());

  // Eight kings on one side are refused: the board stays as it was.
  feedInput("only a heading\n" + std::string(300, 'K') + "\n");
  testing::internal::CaptureStdout();
  readPosition();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("one king"), std::string::npos);
  EXPECT_EQ(pieceAt[56], ROOK);
  EXPECT_EQ(pieceAt[57], NO_PIECE);
}

}  // namespace
