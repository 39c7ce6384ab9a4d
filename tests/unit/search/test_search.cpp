// The search and move selection on positions set up from FEN: pickBest, the repetition
// scan, mates, stalemate, repetition and fifty-move draws, excluded root moves, the game
// results of chooseMove, and the bounds that hold whatever the depth setting.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "eval/evaluate.h"
#include "eval/examine.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "search/clock.h"
#include "search/search.h"
#include "search/selection.h"
#include "search/ttable.h"
#include "base/catalogue.h"
#include "base/input.h"
#include "position/notation.h"
#include "base/settings.h"
#include "game/newgame.h"
#include "game/playmove.h"
#include "game/turn.h"
#include "shell/startup.h"
#include "tools/bench.h"

namespace {

int square(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }
Move code(const char* move) { return makeMoveCode(square(move), square(move + 2)); }

class SearchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    installConsoleThinking();  // the results and the budget lines are read from the console
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    char directory[] = "/tmp/velmarch-search-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    ASSERT_EQ(chdir(directory), 0);
    {
      std::ifstream in(std::string(VELMARCH_SOURCE_DIR) + "/misc/velmarch.lang", std::ios::binary);
      std::ofstream out("velmarch.lan", std::ios::binary);
      out << in.rdbuf();
    }
    loadCatalogue(nullptr);
    std::remove("velmarch.lan");
    ASSERT_EQ(chdir(previous), 0);
    rmdir(directory);
    colorName[WHITE] = message(118);
    colorName[BLACK] = message(119);
  }

  // Sets up fen for a search to searchDepth with no clock; returns the side to move.
  int setUp(const char* fen, int searchDepth = 4) {
    int side = WHITE;
    std::string error;
    EXPECT_TRUE(setupFromFen(fen, side, error)) << fen << ": " << error;
    prepareBenchSearch(searchDepth, side);
    settings.gameOver = settings.kingCaptured = 0;
    resultText = nullptr;
    // Standard input stays open and empty, so no search is cut short by waiting input.
    static int quiet[2] = {-1, -1};
    if (quiet[0] < 0) {
      EXPECT_EQ(pipe(quiet), 0);
    }
    resetInput(quiet[0]);
    return side;
  }

  // Plays a move of the game as typed moves are: made, and the counters cleared when the
  // move cannot be repeated past.
  static void play(int side, const char* move) {
    TreeEntry entry{};
    entry.from = static_cast<int16_t>(square(move));
    entry.to = static_cast<int16_t>(square(move + 2));
    if (colorAt[entry.to] != NEUTRAL) entry.flags = CAPTURE;
    const bool pawn = pieceAt[entry.from] == PAWN;
    makeMove(side, entry);
    if (pawn || (entry.flags & CAPTURE)) clearRepetitionCounts();
  }

  static const TreeEntry* rootEntry(const char* move) {
    for (int i = plyStart[1]; i < plyStart[2]; ++i)
      if (makeMoveCode(moveTree[i].from, moveTree[i].to) == code(move)) return &moveTree[i];
    return nullptr;
  }

  // chooseMove with its output captured.
  static std::string choose(int side) {
    testing::internal::CaptureStdout();
    chooseMove(side, CHOOSE_PLAY);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }

  // The root list as move selection prepares it, for calling search directly.
  static void prepareRoot(int side) {
    surveyPosition();
    stage = -1;
    int drawn = 0, inCheck = 0;
    const int score = evaluate(side, 1, 1, 0, -9999, 9999, drawn, inCheck);
    rootStage = stage;
    expectedRootScore = expectedScore[1] = expectedScore[2] = score;
    plyStart[1] = 0;
    generateLegalMoves(side, 1);
    lastDestination = pieceSquares[side][0];
    for (int i = plyStart[1]; i < plyStart[2]; ++i) pickBest(i, plyStart[2] - 1);
  }
};

TEST_F(SearchTest, PickBestSwapsInTheFirstStrictlyBetterEntryAndSkips9999) {
  struct Case {
    std::vector<int> scores;
    int result;
    int firstAfter;  // the score in the first place afterwards
    int movedFrom;  // index whose entry went to the first place, or -1
  } cases[] = {
      {{10, 30, 20, 30}, 1, 30, 1},  // ties keep the earlier candidate
      {{10, 9999, 5, 40}, 1, 40, 3},  // 9999 is passed over
      {{50, 40, 50, -3}, 0, 50, -1},  // equal is not better
      {{-32000, -20000, 9999}, 1, -20000, 1},
      {{7}, 0, 7, -1},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.scores.size());
    for (int i = 0; i < n; ++i) {
      moveTree[100 + i] = TreeEntry{};
      moveTree[100 + i].score = static_cast<int16_t>(c.scores[i]);
      moveTree[100 + i].from = static_cast<int16_t>(i);
    }
    EXPECT_EQ(pickBest(100, 100 + n - 1), c.result);
    EXPECT_EQ(moveTree[100].score, c.firstAfter);
    if (c.movedFrom >= 0) {
      EXPECT_EQ(moveTree[100].from, c.movedFrom);
      EXPECT_EQ(moveTree[100 + c.movedFrom].score, c.scores[0]);  // whole entries swap
      EXPECT_EQ(moveTree[100 + c.movedFrom].from, 0);
    }
  }
}

// The pawn moves put the last irreversible move behind the knight moves.
void openWithKingsPawns(void (*play)(int, const char*)) {
  play(WHITE, "e2e4");
  play(BLACK, "e7e5");
}

TEST_F(SearchTest, RepetitionScanCountsEarlierOccurrencesWithTheSameSideToMove) {
  setUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  openWithKingsPawns(play);
  const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  EXPECT_EQ(scanRepetitions(), 0);
  for (int round = 1; round <= 2; ++round) {
    for (int k = 0; k < 4; ++k) {
      play(k % 2 == 0 ? WHITE : BLACK, shuffle[k]);
      // After one knight move the same board with the other side to move is no repetition.
      if (k == 0) {
        EXPECT_EQ(scanRepetitions(), round - 1);
      }
    }
    EXPECT_EQ(scanRepetitions(), round);
  }
  // A pawn move cuts the game off from everything before it.
  play(WHITE, "d2d4");
  EXPECT_EQ(lastIrreversible, gameLength);
  EXPECT_EQ(scanRepetitions(), 0);
  play(BLACK, "b8c6");
  play(WHITE, "g1f3");
  play(BLACK, "c6b8");
  play(WHITE, "f3g1");
  EXPECT_EQ(scanRepetitions(), 1);
}

TEST_F(SearchTest, FindsMatesInOneAndTwo) {
  struct Case {
    const char* fen;
    const char* move;
    int score;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8", 9998},
      {"r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "f3f7", 9998},
      {"3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "d8d1", 9998},
      {"2r3k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1", "d2d8", 9996},
      {"3r2k1/3r1ppp/8/8/8/8/5PPP/2R3K1 b - - 0 1", "d7d1", 9996},
  };
  for (const Case& c : cases) {
    const int side = setUp(c.fen, 6);
    thinkAt(side, CHOOSE_PLAY);
    EXPECT_EQ(rootScore, c.score) << c.fen;
    EXPECT_EQ(makeMoveCode(moveTree[0].from, moveTree[0].to), code(c.move)) << c.fen;
    EXPECT_TRUE(moveTree[0].flags & EXACT);
    EXPECT_EQ(rootLine[1], code(c.move));
  }
}

TEST_F(SearchTest, AMoveThatStalematesIsADrawAtTheContemptScore) {
  // Qb6 would leave the black king on a8 without a move and not in check.
  const int side = setUp("k7/8/3K4/1Q6/8/8/8/8 w - - 0 1", 3);
  contempt = 30;
  thinkAt(side, CHOOSE_PLAY);
  const TreeEntry* stalemate = rootEntry("b5b6");
  ASSERT_NE(stalemate, nullptr);
  EXPECT_TRUE(stalemate->flags & DRAW);
  EXPECT_EQ(stalemate->score, -30);
  EXPECT_NE(makeMoveCode(moveTree[0].from, moveTree[0].to), code("b5b6"));
  EXPECT_GT(rootScore, 500);
}

TEST_F(SearchTest, NoLegalMoveIsStalemateOrMate) {
  {
    const int side = setUp("k7/8/1QK5/8/8/8/8/8 b - - 0 1");
    const int before = gameLength;
    const std::string out = choose(side);
    EXPECT_EQ(rootScore, NO_MOVE_SCORE);
    EXPECT_TRUE(moveTree[0].flags & DRAW);
    EXPECT_EQ(resultText, message(87));
    EXPECT_EQ(gameLength, before);  // nothing played
    EXPECT_TRUE(settings.gameOver);
    EXPECT_EQ(coordinateText[0], '\0');
    EXPECT_NE(out.find("1/2-1/2 {Draw}"), std::string::npos) << out;
    EXPECT_EQ(out.find("... "), std::string::npos) << out;  // no move announced
  }
  {
    // The first tree entry still holds the stalemate's flags: they must not carry over.
    const int side = setUp("k7/1Q6/2K5/8/8/8/8/8 b - - 0 1");
    computerSide = BLACK;
    opponentSide = WHITE;
    const std::string out = choose(side);
    EXPECT_EQ(rootScore, NO_MOVE_SCORE);
    EXPECT_FALSE(moveTree[0].flags & DRAW);
    EXPECT_EQ(moveTree[0].score, NO_MOVE_SCORE);
    EXPECT_TRUE(settings.gameOver);
    EXPECT_NE(out.find(std::string(message(118)) + " mates!"), std::string::npos) << out;
  }
}

TEST_F(SearchTest, MateByTheProgramEndsTheGame) {
  const int side = setUp("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 5);
  computerSide = WHITE;
  opponentSide = BLACK;
  const std::string out = choose(side);
  EXPECT_EQ(gameLength, 1);
  EXPECT_EQ(gameRecord[1].move, code("d1d8"));
  EXPECT_EQ(gameRecord[1].score, 9998);
  EXPECT_TRUE(settings.gameOver);
  EXPECT_EQ(predictedReply, 0);
  EXPECT_NE(out.find(". ... d1d8"), std::string::npos) << out;
  EXPECT_NE(out.find(std::string(message(118)) + " mates!"), std::string::npos) << out;
}

TEST_F(SearchTest, ThirdRepetitionOnTheBoardIsNotPlayedOnButDrawn) {
  const int side = setUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4);
  openWithKingsPawns(play);
  const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (int k = 0; k < 8; ++k) play(k % 2 == 0 ? WHITE : BLACK, shuffle[k % 4]);
  ASSERT_EQ(scanRepetitions(), 2);
  contempt = 100;  // the program would rather play on than repeat
  const std::string out = choose(side);
  EXPECT_EQ(gameLength, 10);  // nothing played
  EXPECT_EQ(moveTree[0].flags & DRAW_FLAGS, DRAW_FLAGS);
  EXPECT_TRUE(settings.gameOver);
  EXPECT_NE(out.find("1/2-1/2 {Draw}"), std::string::npos) << out;
  EXPECT_EQ(out.find("... "), std::string::npos) << out;
}

// A hundred half-moves without a capture or a pawn move, the game record otherwise empty.
void standAtFiftyMoves(int contemptValue) {
  gameLength = 101;
  lastIrreversible = 1;
  for (int n = 1; n <= gameLength; ++n) gameRecord[n] = GameEntry{};
  contempt = static_cast<int16_t>(contemptValue);
}

// A draw that already stands when the program is to move is claimed, not played past, even
// when the program's own choice would be a move that draws again: under a front end the
// opponent may already count the game as over and refuse the move.
TEST_F(SearchTest, ADrawStandingOnTheBoardIsClaimedWithoutAMove) {
  struct Case {
    const char* name;
    const char* fen;
    void (*prepare)();
    bool fiftyMoves;  // the result text names the fifty-move rule
  } cases[] = {
      {"third repetition, a move that repeats again preferred",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       [] {
         openWithKingsPawns(play);
         const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
         for (int k = 0; k < 8; ++k) play(k % 2 == 0 ? WHITE : BLACK, shuffle[k % 4]);
         contempt = -200;  // the program would gladly draw again with its own move
       },
       false},
      {"a hundred half-moves without a capture or a pawn move, no pawn to push",
       "8/8/8/4k3/8/8/8/R3K3 w - - 0 1", [] { standAtFiftyMoves(100); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int side = setUp(c.fen, 3);
    c.prepare();
    const int before = gameLength;
    computerSide = side;
    opponentSide = side ^ 1;
    const std::string out = choose(side);
    contempt = 0;
    EXPECT_EQ(gameLength, before);  // nothing played
    EXPECT_EQ(moveTree[0].flags & DRAW_FLAGS, DRAW_FLAGS);
    EXPECT_TRUE(settings.gameOver);
    EXPECT_EQ(predictedReply, 0);
    EXPECT_NE(out.find("1/2-1/2 {Draw}"), std::string::npos) << out;
    EXPECT_EQ(out.find("... "), std::string::npos) << out;
    if (c.fiftyMoves) {
      EXPECT_EQ(resultText, message(58));
    }
  }
}

// With fifty moves behind it the program still plays on where a capture or a pawn move does
// better than the draw; it claims where its move would only count on and score no more.
TEST_F(SearchTest, FiftyMovesAreClaimedOnlyWhenPlayingOnIsNoBetter) {
  struct Case {
    const char* fen;
    int contemptValue;
    const char* movedFrom;  // the square the program moves from; nullptr: the draw is claimed
  } cases[] = {
      // Rook and pawn against the king: the pawn moves and a new count begins.
      {"8/8/8/4k3/8/8/P7/R3K3 w - - 0 1", 0, "a2"},
      // A knight to take: the capture starts a new count.
      {"4k3/8/8/n7/8/8/8/R3K3 w - - 0 1", 0, "a1"},
      // The one legal move starts no count, but two knights and a bishop against a rook
      // are worth more than the draw.
      {"7r/8/8/8/8/5k2/B7/NN5K w - - 0 1", 0, "h1"},
      // A program that values the draw above the won ending (contempt -2000) claims it.
      {"8/8/8/4k3/8/8/P7/R3K3 w - - 0 1", -2000, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    const int side = setUp(c.fen, 4);
    standAtFiftyMoves(c.contemptValue);
    computerSide = side;
    opponentSide = side ^ 1;
    const int before = gameLength;
    const std::string out = choose(side);
    contempt = 0;
    if (c.movedFrom == nullptr) {
      EXPECT_EQ(gameLength, before) << out;
      EXPECT_EQ(resultText, message(58));
      EXPECT_TRUE(settings.gameOver);
      continue;
    }
    ASSERT_EQ(gameLength, before + 1) << out;
    const GameEntry& last = gameRecord[gameLength];
    EXPECT_EQ(last.move >> 8, square(c.movedFrom)) << out;
    EXPECT_EQ(last.flags & DRAW, 0);
    EXPECT_FALSE(settings.gameOver);
  }
}

TEST_F(SearchTest, MoveIntoAThirdRepetitionIsScoredAsADraw) {
  setUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3);
  openWithKingsPawns(play);
  const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (int k = 0; k < 7; ++k) play(k % 2 == 0 ? WHITE : BLACK, shuffle[k % 4]);
  contempt = -200;  // Black is glad of a draw: -contempt = 200 beats anything else
  thinkAt(BLACK, CHOOSE_PLAY);
  const TreeEntry* back = rootEntry("f6g8");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->flags & DRAW_FLAGS, DRAW_FLAGS);
  EXPECT_EQ(back->score, 200);
  EXPECT_EQ(resultText, message(58));
  EXPECT_EQ(makeMoveCode(moveTree[0].from, moveTree[0].to), code("f6g8"));
}

TEST_F(SearchTest, FiftyReversibleMovesMakeEveryQuietMoveADraw) {
  const int side = setUp("8/8/8/4k3/8/8/P7/R3K3 w - - 0 1", 3);
  // 99 half-moves without a capture or a pawn move lie behind this position.
  gameLength = 100;
  lastIrreversible = 1;
  for (int n = 1; n <= gameLength; ++n) gameRecord[n] = GameEntry{};
  thinkAt(side, CHOOSE_PLAY);
  int quiet = 0;
  for (int i = plyStart[1]; i < plyStart[2]; ++i) {
    const TreeEntry& e = moveTree[i];
    if (pieceAt[e.from] == PAWN) {
      EXPECT_FALSE(e.flags & DRAW) << e.from << "-" << e.to;  // a pawn move starts a new count
    } else {
      EXPECT_EQ(e.flags & DRAW_FLAGS, DRAW_FLAGS);
      EXPECT_EQ(e.score, 0);
      ++quiet;
    }
  }
  EXPECT_EQ(quiet, 8);  // three rook moves and five king moves
  EXPECT_EQ(pieceAt[moveTree[0].from], PAWN);  // the only way on without a draw
}

TEST_F(SearchTest, AFullGameRecordTakesNoMove) {
  // Fifty moves stand, as they must in any game that fills the record: the draw is claimed.
  int side = setUp("8/8/8/4k3/8/8/8/R3K3 w - - 0 1", 3);
  gameLength = MAX_GAME_MOVES;
  lastIrreversible = 1;
  for (int n = 1; n <= gameLength; ++n) gameRecord[n] = GameEntry{};
  computerSide = side;
  opponentSide = side ^ 1;
  std::string out = choose(side);
  EXPECT_EQ(gameLength, MAX_GAME_MOVES);
  EXPECT_TRUE(moveTree[0].flags & DRAW);
  EXPECT_EQ(resultText, message(58));
  EXPECT_TRUE(settings.gameOver);
  EXPECT_EQ(predictedReply, 0);
  EXPECT_NE(out.find("1/2-1/2 {Draw}"), std::string::npos) << out;

  // Without a draw standing (moves typed in force mode) the program resigns: no false claim.
  side = setUp("8/8/8/4k3/8/8/8/R3K3 w - - 0 1", 3);
  gameLength = lastIrreversible = MAX_GAME_MOVES;
  for (int n = 1; n <= gameLength; ++n) gameRecord[n] = GameEntry{};
  computerSide = side;
  opponentSide = side ^ 1;
  out = choose(side);
  EXPECT_EQ(gameLength, MAX_GAME_MOVES);
  EXPECT_FALSE(moveTree[0].flags & DRAW);
  EXPECT_TRUE(settings.gameOver);
  EXPECT_EQ(predictedReply, 0);
  EXPECT_NE(out.find(std::string(message(80)) + "\n0-1 {White resigns}\n"), std::string::npos) << out;
}

TEST_F(SearchTest, TakingTheLastPieceDrawsAndLeavesNoReplyToThinkAbout) {
  // Bare kings after Kxd2: the game is over, so nothing is pondered on the opponent's time.
  const int side = setUp("8/8/8/4k3/8/8/3n4/4K3 w - - 0 1", 3);
  computerSide = side;
  opponentSide = side ^ 1;
  const std::string out = choose(side);
  EXPECT_EQ(gameRecord[gameLength].move, code("e1d2"));
  EXPECT_TRUE(moveTree[0].flags & DRAW);
  EXPECT_EQ(resultText, message(224));
  EXPECT_TRUE(settings.gameOver);
  EXPECT_EQ(predictedReply, 0);
  EXPECT_NE(out.find("1/2-1/2 {Draw}"), std::string::npos) << out;
}

// The king takes a hanging piece (a checking bishop, where there is one) and leaves what the
// case names. A draw is declared only where no mate is possible at all.
TEST_F(SearchTest, InsufficientMaterialIsDeclaredOnlyWhereNoMateIsPossible) {
  struct Case {
    const char* fen;
    bool drawn;
    const char* left;
  } cases[] = {
      {"8/8/8/4k3/8/8/3n4/4K1N1 w - - 0 1", true, "a knight against a bare king"},
      {"7b/8/8/4k3/8/8/3b4/4K3 w - - 0 1", true, "a bishop against a bare king"},
      {"8/7b/8/4k3/8/8/3b4/4KB2 w - - 0 1", true, "bishops on squares of one colour"},
      {"7b/8/8/4k3/8/8/3b4/4KB2 w - - 0 1", false, "bishops on squares of both colours"},
      {"8/n7/8/4k3/8/8/3n4/4K2B w - - 0 1", false, "a bishop against a knight"},
      {"n7/8/8/4k3/8/8/3n4/4K1N1 w - - 0 1", false, "a knight each"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    const int side = setUp(c.fen, 3);
    computerSide = side;
    opponentSide = side ^ 1;
    const std::string out = choose(side);
    ASSERT_EQ(gameRecord[gameLength].move, code("e1d2"));
    EXPECT_EQ(settings.gameOver != 0, c.drawn);
    EXPECT_EQ((moveTree[0].flags & DRAW) != 0, c.drawn);
    EXPECT_EQ(out.find("1/2-1/2 {Draw}") != std::string::npos, c.drawn) << out;
    if (c.drawn) {
      EXPECT_EQ(resultText, message(224));
    }
  }
}

TEST_F(SearchTest, ExcludedRootMoveIsNeverSearched) {
  const int side = setUp("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 3);
  prepareRoot(side);
  for (int i = plyStart[1]; i < plyStart[2]; ++i)
    if (makeMoveCode(moveTree[i].from, moveTree[i].to) == code("d1d8"))
      moveTree[i].score = EXCLUDED_SCORE;
  for (int i = plyStart[1]; i < plyStart[2]; ++i) pickBest(i, plyStart[2] - 1);
  for (iterationDepth = 2; iterationDepth <= 3; ++iterationDepth) {
    plyLimit = iterationDepth + 9;
    onPrincipalPath = 1;
    int repetitions = 0;
    rootScore = search(side, 1, iterationDepth, 0, -9999, 9999, rootLine, repetitions, 0);
  }
  iterationDepth = 0;
  const TreeEntry* mate = rootEntry("d1d8");
  ASSERT_NE(mate, nullptr);
  EXPECT_EQ(mate->score, EXCLUDED_SCORE);
  EXPECT_EQ(mate->flags & EXACT, 0);
  EXPECT_LT(rootScore, 9000);
  EXPECT_NE(rootLine[1], code("d1d8"));
}

// The root's legality test makes and takes back every move, which leaves each capture
// scored as a recapture on the square it was tested on: 500 more than the generator gives
// it, for captures (promotions with capture too) but not for en passant, which lands on an
// empty square. The book is the first to see the root list, so a probe looks at it there.
TEST_F(SearchTest, RootCapturesAreOrderedAsTestedRecaptures) {
  static int checked;
  static int captures;
  checked = captures = 0;
  const BookProbe previous = bookProbe;
  bookProbe = [](int side) {
    const Square destination = lastDestination;
    lastDestination = -1;  // as the root list was generated
    plyStart[2] = plyStart[3] = plyStart[2];
    generateLegalMoves(side, 2);
    lastDestination = destination;
    EXPECT_EQ(plyStart[3] - plyStart[2], plyStart[2] - plyStart[1]);
    for (int i = plyStart[1]; i < plyStart[2]; ++i) {
      const TreeEntry& root = moveTree[i];
      for (int j = plyStart[2]; j < plyStart[3]; ++j) {
        const TreeEntry& plain = moveTree[j];
        if (plain.from != root.from || plain.to != root.to || plain.flags != root.flags) continue;
        const bool recapture = (root.flags & CAPTURE) && !(root.flags & EN_PASSANT);
        EXPECT_EQ(root.score, static_cast<int16_t>(plain.score + (recapture ? 500 : 0)))
            << root.from << "-" << root.to << " flags " << root.flags;
        ++checked;
        captures += recapture;
      }
    }
    return 0;
  };
  // Captures by pawn, rook and king, a capture that promotes, quiet promotions, castling
  // and an en passant capture.
  const int side = setUp("r3k3/1P6/8/3pP3/7n/8/8/3nK2R w K d6 0 1", 2);
  settings.bookAllowed = 1;
  bookMissesLeft = 1;
  thinkAt(side, CHOOSE_PLAY);
  iterationDepth = 0;
  bookProbe = previous;
  EXPECT_EQ(checked, 20);
  EXPECT_EQ(captures, 4 + 1 + 1);  // b7xa8 four ways, Rh1xh4, Ke1xd1
}

// The root capture order decides this search: with the recapture bonus on every root
// capture, c8f5 (the quiet mating move) is tried after far fewer nodes.
TEST_F(SearchTest, RootCaptureOrderPinnedByItsNodeCount) {
  const int side = setUp("2b3kr/2Q5/3p4/1p4bp/PPn1K3/8/3B1qp1/4R3 b - - 0 28", 5);
  thinkAt(side, CHOOSE_PLAY);
  iterationDepth = 0;
  EXPECT_EQ(nodeCount, 287472u);
}

TEST_F(SearchTest, RootFailLowLendsTimeOnlyFromAClock) {
  struct Case {
    int clock, timeOnClock, responseTime, addTime, atDepth;
    int extraTime, steps;  // ExtraTime and TCcount afterwards
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  } cases[] = {
      {1, 30000, 1000, 200, 3, 600, 0},  // three steps of 200, well within the clock
      {1, 3000, 1000, 200, 3, 600, 5},  // no room for further steps
      {1, 3750, 1000, 200, 3, 600, 5},  // 1600 cs and five steps more pass two thirds, 2500
      {1, 3900, 1000, 200, 3, 600, 0},  // just within them
      // A move that still scores more than 300 (here 336) gets no extra time.
      {1, 30000, 1000, 200, 3, 0, 0, "r1bqkbnr/pppp1ppp/8/4p3/4P3/5N2/1PPP1PP1/RNBQKB1R w KQkq - 0 3"},
      {1, 2000, 1000, 200, 20, 333, 5},  // at most twelve steps, and two thirds of the clock
      {0, 0, 500, 0, 3, 0, 5},  // a fixed time per move has no clock to draw on
  };
  for (const Case& c : cases) {
    const int side = setUp(c.fen, 10);
    prepareRoot(side);
    timeControlActive = c.clock;
    MaxResponseTime = c.clock ? 0 : c.responseTime;
    timeLeft[side] = c.timeOnClock;
    ResponseTime = c.responseTime;
    AddTime = c.addTime;
    ExtraTime = 0;
    TCcount = 5;
    iterationDepth = c.atDepth;
    plyLimit = 6;  // keeps the one root move searched small
    onPrincipalPath = 1;
    int repetitions = 0;
    testing::internal::CaptureStdout();
    const int best = search(side, 1, 1, 0, 5000, 9999, rootLine, repetitions, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_LT(best, 5000);
    EXPECT_EQ(ExtraTime, c.extraTime) << c.timeOnClock;
    EXPECT_EQ(TCcount, c.steps) << c.timeOnClock;
    EXPECT_EQ(out.find("FailLow Response") != std::string::npos, c.clock != 0) << out;
  }
  timeControlActive = 0;
  MaxResponseTime = 0;
  iterationDepth = 0;
}

TEST_F(SearchTest, AStoppedSearchLeavesTheMoveInProgressUnmarked) {
  // Input waits from the start: the clock check three moves in stops the search inside the
  // first move's subtree.
  const int side = setUp("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  iterationDepth = 4;
  plyLimit = 13;
  plyStart[2] = 0;
  generateMoves(side, 2);
  const int first = plyStart[2], last = plyStart[3];
  ASSERT_GT(last - first, 20);
  settings.searchInterrupted = 1;
  nodeCount = 100;
  nextTimeCheck = 102;
  onPrincipalPath = 0;
  Move line[LINE_SIZE] = {};
  int repetitions = 0;
  plyStart[2] = first;  // the node generates its list afresh at the same place
  search(side, 2, 3, 0, -9999, 9999, line, repetitions, 0);
  EXPECT_TRUE(settings.searchStopped);
  for (int i = first; i < last; ++i) {
    EXPECT_FALSE(moveTree[i].flags & (EXACT | DRAW)) << i;
    EXPECT_LT(moveTree[i].score, -15000) << i;  // still the ordering score of generation
  }
  settings.searchStopped = 0;
  iterationDepth = 0;
}

TEST_F(SearchTest, NodeRulesAtFixedPlies) {
  // The side to move can take the king: the move that led here was illegal.
  setUp("4k3/8/8/8/8/8/8/3RK3 b - - 0 1");
  play(BLACK, "e8d7");
  iterationDepth = 4;
  plyLimit = 13;
  plyStart[3] = 0;
  Move line[LINE_SIZE] = {};
  line[3] = 77;
  int repetitions = 5;
  EXPECT_EQ(search(WHITE, 3, 2, 0, -9999, 9999, line, repetitions, 0), 10001 - 3);
  EXPECT_EQ(line[3], 0);
  EXPECT_EQ(repetitions, 0);

  // Checkmated at ply 3.
  setUp("k7/1Q6/2K5/8/8/8/8/8 b - - 0 1");
  iterationDepth = 4;
  plyLimit = 13;
  plyStart[3] = 0;
  EXPECT_EQ(search(BLACK, 3, 1, 0, -9999, 9999, line, repetitions, 0), 3 - 10000);

  // At ply 34 the static score stands and nothing is generated.
  setUp("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  iterationDepth = 40;
  plyLimit = 49;
  plyStart[MAX_SEARCH_PLY] = 0;
  plyStart[MAX_SEARCH_PLY + 1] = 0;
  const uint32_t nodesBefore = nodeCount;
  int drawn = 0, inCheck = 0;
  const int staticScore = evaluate(WHITE, MAX_SEARCH_PLY, 6, 0, -9999, 9999, drawn, inCheck);
  EXPECT_EQ(search(WHITE, MAX_SEARCH_PLY, 6, 0, -9999, 9999, line, repetitions, 0), staticScore);
  EXPECT_EQ(nodeCount, nodesBefore);
  EXPECT_EQ(plyStart[MAX_SEARCH_PLY + 1], 0);

  // A search started deep in the tree stops at ply 34 and leaves the position as it was.
  const uint32_t key = hashKey;
  plyStart[31] = 0;
  search(WHITE, 31, 8, 0, -9999, 9999, line, repetitions, 0);
  EXPECT_EQ(hashKey, key);
  EXPECT_EQ(gameLength, 0);
  EXPECT_EQ(plyLimit, 49);
  iterationDepth = 0;
}

TEST_F(SearchTest, AFullMoveTreeGivesNoFalseMate) {
  // In check with escapes, but the tree has no room left for this ply's moves.
  setUp("4k3/8/8/8/8/8/3q4/4K3 w - - 0 1");
  iterationDepth = 4;
  plyLimit = 13;
  plyStart[2] = MOVE_TREE_SIZE;
  Move line[LINE_SIZE] = {};
  int repetitions = 0;
  int drawn = 0, inCheck = 0;
  const int staticScore = evaluate(WHITE, 2, 2, 0, -9999, 9999, drawn, inCheck);
  ASSERT_TRUE(inCheck);
  EXPECT_EQ(search(WHITE, 2, 2, 0, -9999, 9999, line, repetitions, 0), staticScore);
  EXPECT_EQ(plyStart[3], MOVE_TREE_SIZE);

  // Queens everywhere: long capture lines, and the search still ends with a mate.
  const int side = setUp("7k/8/2qqqq2/8/8/2QQQQ2/8/K7 w - - 0 1", 3);
  thinkAt(side, CHOOSE_PLAY);
  EXPECT_GT(rootScore, 9000);
  EXPECT_GE(moveTree[0].from, 0);
  iterationDepth = 0;
}

TEST_F(SearchTest, RootInCheckWithoutALastMoveIsSearched) {
  // Set up in check, with no move behind the position and a search that ended on a null
  // move before it: the root still gives the evaluation a real square.
  const int side = setUp("4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", 4);
  lastDestination = -1;
  thinkAt(side, CHOOSE_PLAY);
  EXPECT_EQ(makeMoveCode(moveTree[0].from, moveTree[0].to), code("e1d2"));
  EXPECT_GE(lastDestination, 0);
  iterationDepth = 0;
}

TEST_F(SearchTest, DepthSettingBeyondEveryTableStaysInBounds) {
  // Two bare kings: each iteration is cheap, so all hundred run.
  const int side = setUp("8/8/8/3k4/8/8/8/K7 w - - 0 1", 100);
  thinkAt(side, CHOOSE_PLAY);
  EXPECT_EQ(iterationDepth, 100);
  EXPECT_LT(rootScore, 200);
  iterationDepth = 0;
}

TEST_F(SearchTest, PositionWithoutOneKingEachIsNeverSearched) {
  const int side = setUp("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  pieceAt[60] = NO_PIECE;  // the black king vanishes, as position entry may allow
  colorAt[60] = NEUTRAL;
  recomputeStatistics();
  settings.computerPlaysBoth = 1;
  const uint32_t nodesBefore = nodeCount = 12345;
  const std::string out = choose(side);
  EXPECT_EQ(out, std::string(message(9)) + "\n");
  EXPECT_EQ(settings.computerPlaysBoth, 0);
  EXPECT_EQ(gameLength, 0);
  EXPECT_EQ(nodeCount, nodesBefore);
}

TEST_F(SearchTest, BenchIsDeterministic) {
  const BenchResult first = runBench(3, nullptr);
  const BenchResult second = runBench(3, nullptr);
  EXPECT_TRUE(first.ok);
  EXPECT_EQ(first.positions, static_cast<int>(std::size(BENCH_POSITIONS)));
  EXPECT_GE(first.positions, 30);
  EXPECT_GT(first.nodes, 0u);
  EXPECT_EQ(first.nodes, second.nodes);
}

// The search node for node: each bench position at depth 4, and the totals with each search
// switch turned the other way. A changed extension, threat rule, null-move condition, static
// cut-off, table use, move-ordering memory or window rule changes these counts; a change
// meant to alter the search updates them with the bench signature.
TEST_F(SearchTest, BenchNodeCountsArePinnedPositionByPosition) {
  constexpr uint32_t nodesAtDepth4[] = {
      2466, 4967, 19656, 14537, 14076, 8306, 37234, 27874, 6923, 10751,  // openings
      66863, 26693, 81083, 20116, 29999, 10877, 11348, 97558, 51587, 41340,  // middlegames
      621, 438, 1004, 1103, 335, 269, 2601, 6357, 1236, 1718,  // endgames
      74, 227, 74, 200};  // mates
  static_assert(std::size(nodesAtDepth4) == std::size(BENCH_POSITIONS));
  struct Variant {
    const char* name;
    void (*apply)();
    uint64_t total;
  } variants[] = {
      {"as the bench runs", [] {}, 600511},
      {"principal-variation search", [] { settings.pvs = 1; }, 515239},
      {"threat extensions off", [] { settings.threat = 0; }, 518206},
      {"recapture extension off", [] { settings.recaptureExtension = 0; }, 456123},
      {"lazy evaluation rules off", [] { settings.evalSwitch = 0; }, 613219},
      {"transposition table off", [] { settings.useHash = 0; }, 692093},
  };
  for (const Variant& variant : variants) {
    SCOPED_TRACE(variant.name);
    uint64_t total = 0;
    for (size_t i = 0; i < std::size(BENCH_POSITIONS); ++i) {
      const int side = setUp(BENCH_POSITIONS[i], 4);
      variant.apply();
      thinkAt(side, CHOOSE_PLAY);
      if (&variant == &variants[0]) {
        EXPECT_EQ(nodeCount, nodesAtDepth4[i]) << BENCH_POSITIONS[i];
      }
      total += nodeCount;
    }
    iterationDepth = 0;
    EXPECT_EQ(total, variant.total);
  }
  // Deeper, where the rules that need a long line (a null move below a null move, the
  // extensions near the ply limit) come into play: the first two positions at depth 6, as
  // the bench signature counts them.
  const uint32_t nodesAtDepth6[] = {46887, 60710};
  for (size_t i = 0; i < std::size(nodesAtDepth6); ++i) {
    const int side = setUp(BENCH_POSITIONS[i], 6);
    thinkAt(side, CHOOSE_PLAY);
    EXPECT_EQ(nodeCount, nodesAtDepth6[i]) << BENCH_POSITIONS[i];
  }
  iterationDepth = 0;
}

// ---- The time rules, through a test clock ----

// The clock runs a fixed number of centiseconds per node searched (0: it stands still), so
// that the time a search has used follows its work exactly.
int32_t centisecondsPerNode = 0;
int32_t clockOfTheWork() { return static_cast<int32_t>(nodeCount * static_cast<uint32_t>(centisecondsPerNode)); }

class TimedSearch : public SearchTest {
 protected:
  void TearDown() override {
    setTestClock(nullptr);
    timeControlActive = 0;
    settings.bookAllowed = 0;
    bookMissesLeft = 0;
    iterationDepth = 0;
  }
  // The position with the program to move under a time control: its clock, the moves it has
  // left in the period and the increment, all in centiseconds.
  int setUpTimed(const char* fen, int searchDepth, int clock, int moves, int increment,
                 int perNode) {
    const int side = setUp(fen, searchDepth);
    computerSide = side;
    opponentSide = side ^ 1;
    timeControlActive = 1;
    singleMovePeriod = 0;
    timeLeft[side] = clock;
    movesLeft[side] = moves;
    currentIncrement = increment;
    moveTimeCharge = 0;
    computerTimeSlot = 0;
    centisecondsPerNode = perNode;
    nodeCount = 0;
    setTestClock(clockOfTheWork);
    return side;
  }
  static std::vector<std::string> linesStartingWith(const std::string& out, const std::string& head) {
    std::vector<std::string> found;
    size_t at = 0;
    while (at < out.size()) {
      size_t end = out.find('\n', at);
      if (end == std::string::npos) end = out.size();
      std::string line = out.substr(at, end - at);
      if (line.rfind(head, 0) == 0) found.push_back(line);
      at = end + 1;
    }
    return found;
  }
};

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A clock that stands at 0 until the search has taken up its first move, then at a fixed
// time: every clock check of the search reads exactly that time.
int32_t standingAt = 0;
int32_t clockAfterTheStart() { return nodeCount == 0 ? 0 : standingAt; }

TEST_F(TimedSearch, TheSearchStopsOnceTheTimeUsedReachesTheBudget) {
  // A fixed time of 50 cs: a check that reads 50 cs stops the search at the first check in
  // an iteration it may stop (depth 3, which takes more than 4000 moves here); one that
  // reads 49 cs lets it go on to its depth limit.
  for (const int used : {49, 50}) {
    SCOPED_TRACE(used);
    const int side = setUp(BENCH_POSITIONS[12], 6);
    MaxResponseTime = 50;
    exactTimePerMove = 1;
    standingAt = used;
    nodeCount = 0;
    setTestClock(clockAfterTheStart);
    choose(side);
    exactTimePerMove = 0;
    EXPECT_EQ(gameRecord[gameLength].depth, used >= 50 ? 3 : 6);
  }
}

TEST_F(TimedSearch, ALimitOfMovesStopsTheSearchWithinAHundredth) {
  for (const uint32_t limit : {1000u, 10000u, 100000u}) {
    SCOPED_TRACE(limit);
    const int side = setUp(BENCH_POSITIONS[3], 30);
    nodeLimit = limit;
    choose(side);
    nodeLimit = 0;
    EXPECT_GE(nodeCount, limit);
    EXPECT_LE(nodeCount, limit + limit / 100);
  }
}

TEST_F(TimedSearch, ADepthLimitOfOneSearchesOnePlyWhereAsked) {
  for (const int one : {0, 1}) {
    const int side = setUp(START_FEN, 1);
    depthOneSearched = one;
    const std::string out = choose(side);
    depthOneSearched = 0;
    EXPECT_EQ(gameRecord[gameLength].depth, one ? 1 : 2) << out;
  }
}

TEST_F(TimedSearch, TheBudgetOfAMove) {
  struct Case {
    int clock, moves, increment;
    bool singleMove;
    const char* budget;  // the two lines the budget prints
  } cases[] = {
      // Two thirds of the clock's share of the moves left, plus half the increment; a
      // fifth of that as the step of extra time, and steps as far as half the rest allows.
      {30000, 40, 0, false, "Response Time: 500 cs  Time On Clock: 30000 cs  AddTime: 100 cs\nMaxTime: 1000 cs  TCcount: 0\n"},
      {30000, 40, 200, false, "Response Time: 600 cs  Time On Clock: 30000 cs  AddTime: 120 cs\nMaxTime: 1200 cs  TCcount: 0\n"},
      {1500, 1, 0, false, "Response Time: 1000 cs  Time On Clock: 1500 cs  AddTime: 200 cs\nMaxTime: 1200 cs  TCcount: 4\n"},
      {1500, 0, 0, false, "Response Time: 1000 cs  Time On Clock: 1500 cs  AddTime: 200 cs\nMaxTime: 1200 cs  TCcount: 4\n"},
      // Under 2 seconds there is no extra time.
      {1000, 40, 0, false, "Response Time: 16 cs  Time On Clock: 1000 cs  AddTime: 0 cs\nMaxTime: 16 cs  TCcount: 5\n"},
      // One move in the period: all the clock but a second.
      {30000, 1, 0, true, "Response Time: 29900 cs  Time On Clock: 30000 cs  AddTime: 0 cs\nMaxTime: 29900 cs  TCcount: 5\n"},
      {120, 1, 0, true, "Response Time: 20 cs  Time On Clock: 120 cs  AddTime: 0 cs\nMaxTime: 20 cs  TCcount: 5\n"},
      // A short clock still buys a share of itself, and never less than the least budget
      // while it holds more than the margin; at the margin nothing is left to spend.
      {200, 40, 0, false, "Response Time: 3 cs  Time On Clock: 200 cs  AddTime: 0 cs\nMaxTime: 3 cs  TCcount: 5\n"},
      {60, 40, 0, false, "Response Time: 2 cs  Time On Clock: 60 cs  AddTime: 0 cs\nMaxTime: 2 cs  TCcount: 5\n"},
      {31, 40, 0, false, "Response Time: 1 cs  Time On Clock: 31 cs  AddTime: 0 cs\nMaxTime: 1 cs  TCcount: 5\n"},
      {30, 40, 0, false, "Response Time: 0 cs  Time On Clock: 30 cs  AddTime: 0 cs\nMaxTime: 0 cs  TCcount: 5\n"},
      {130, 30, 10, false, "Response Time: 7 cs  Time On Clock: 130 cs  AddTime: 0 cs\nMaxTime: 7 cs  TCcount: 5\n"},
      // Three moves to the control: the steps stop at two shares of the clock over four,
      // 582 cs, where the rest of the clock alone would allow eight.
      {1195, 3, 0, false, "Response Time: 265 cs  Time On Clock: 1195 cs  AddTime: 53 cs\nMaxTime: 530 cs  TCcount: 0\n"},
      {1195, 2, 0, false, "Response Time: 398 cs  Time On Clock: 1195 cs  AddTime: 79 cs\nMaxTime: 714 cs  TCcount: 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    const int side = setUpTimed(START_FEN, 2, c.clock, c.moves, c.increment, 0);
    singleMovePeriod = c.singleMove ? 1 : 0;
    const std::string out = choose(side);
    EXPECT_EQ(out.substr(0, std::strlen(c.budget)), c.budget);
  }
}

TEST_F(TimedSearch, TheMoveIsChargedItsTimeAndMoreAndCreditedTheIncrement) {
  // Ten centiseconds a node: the clock is charged the search's time, 45 cs and the game's
  // own charge, and credited the increment.
  const int side = setUpTimed(START_FEN, 3, 60000, 40, 300, 10);
  moveTimeCharge = 7;
  computerTimeSlot = 2;
  choose(side);
  const int32_t used = static_cast<int32_t>(nodeCount) * 10;
  ASSERT_GT(used, 0);
  EXPECT_EQ(timeLeft[side], 60000 - (used + 45 + 7) + 300);
  EXPECT_EQ(movesLeft[side], 39);
  EXPECT_EQ(computerMoveTimes[2], used + 45 + 7);
  EXPECT_EQ(gameRecord[gameLength].time, (used + 50) / 100);
  moveTimeCharge = 0;
}

TEST_F(TimedSearch, TheBookDoublesTheBudgetWhileItIsAsked) {
  // No book is open: the probe fails, and the budget is doubled all the same.
  for (const bool asked : {false, true}) {
    const int side = setUpTimed(START_FEN, 2, 30000, 40, 0, 0);
    settings.bookAllowed = asked ? 1 : 0;
    bookMissesLeft = asked ? 8 : 0;
    choose(side);
    EXPECT_EQ(ResponseTime, asked ? 1000 : 500);
  }
}

TEST_F(TimedSearch, AnotherIterationOnlyWithinHalfTheBudget) {
  // The start position takes 86 nodes to depth 2 (860 cs at 10 cs a node). Past half the
  // budget no further iteration starts; within it the search goes on.
  struct Case {
    int clock;  // one move left: the budget is two thirds of it
    int depthReached;
  } cases[] = {
      {1950, 2},  // budget 1300: 4 x 860 > 2 x 1300
      {2580, 3},  // budget 1720: 4 x 860 = 2 x 1720, not more
      {2700, 3},  // budget 1800
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    const int side = setUpTimed(START_FEN, 6, c.clock, 1, 0, 10);
    choose(side);
    EXPECT_EQ(gameRecord[gameLength].depth, c.depthReached);
  }
}

TEST_F(TimedSearch, PastTheBudgetEachClockCheckGrantsOneStepUpToFive) {
  // Budget 19500 cs, steps of 3900; a centisecond a node. Depth 3 ends within half the
  // budget; in depth 4 the budget runs out, each clock check (every 4000 moves tried) grants
  // one step, and the check after the fifth stops the search.
  const int side = setUpTimed(BENCH_POSITIONS[12], 10, 292500, 10, 0, 1);
  const std::string out = choose(side);
  EXPECT_EQ(linesStartingWith(out, "New Response:"),
            (std::vector<std::string>{"New Response: 23400 cs  TCcount: 1", "New Response: 27300 cs  TCcount: 2",
                                      "New Response: 31200 cs  TCcount: 3", "New Response: 35100 cs  TCcount: 4",
                                      "New Response: 39000 cs  TCcount: 5"}))
      << out;
  EXPECT_EQ(gameRecord[gameLength].depth, 4);
}

TEST_F(TimedSearch, AFallingScoreEarnsAStepOfExtraTime) {
  // In this position the score falls from one iteration to the next: the fail-low rule
  // gives time at the root, and the falling score another step.
  const int side = setUpTimed(BENCH_POSITIONS[7], 5, 30000, 40, 0, 0);
  const std::string out = choose(side);
  EXPECT_EQ(linesStartingWith(out, "Response Time: 500 cs  MaxResponseTime"),
            (std::vector<std::string>{"Response Time: 500 cs  MaxResponseTime: 0 cs  TimeOnClock: 30000 cs  ExtraTime: 500 cs"}))
      << out;
  EXPECT_EQ(linesStartingWith(out, "FailLow Response:").size(), 1u) << out;

  // Under two seconds a move has no steps to give (TCcount 5), and a falling score still
  // takes one, of no time. Wide margins keep the root from failing low, which would reset
  // the count.
  const int quick = setUpTimed(BENCH_POSITIONS[7], 5, 6000, 40, 0, 0);
  WAwindow = BAwindow = WBwindow = BBwindow = 9000;
  const std::string quickOut = choose(quick);
  WAwindow = BAwindow = WBwindow = BBwindow = 50;
  EXPECT_EQ(linesStartingWith(quickOut, "Response Time: 100 cs  MaxResponseTime"),
            (std::vector<std::string>{"Response Time: 100 cs  MaxResponseTime: 0 cs  TimeOnClock: 6000 cs  ExtraTime: 0 cs"}))
      << quickOut;
  EXPECT_EQ(TCcount, 6);
}

}  // namespace
