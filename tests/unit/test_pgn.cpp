// PGN games: the notation of single moves, games saved and loaded again, set-up positions,
// what the import format may hold (comments, variations, annotations, both castling forms),
// game numbers, appending, and games that do not read: their place, and nothing loaded.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/fen.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "search/selection.h"
#include "base/catalogue.h"
#include "shell/commands.h"
#include "shell/gamefile.h"
#include "shell/pgn.h"
#include "shell/program.h"
#include "shell/san.h"
#include "base/settings.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

// The legal move of the side between the squares ("e7e8q" for a promotion), or a failure.
TreeEntry legal(int side, const char* text) {
  const int promotion = text[4] == 'q' ? QUEEN : text[4] == 'r' ? ROOK : text[4] == 'n' ? KNIGHT : NO_PIECE;
  generateLegalMoves(side, 2);
  for (const TreeEntry& entry : movesOfPly(2)) {
    if (makeMoveCode(entry.from, entry.to) != code(text)) continue;
    if ((entry.flags & PROMOTE) ? (entry.flags & PROMOTE_PIECE) != promotion : promotion != NO_PIECE) continue;
    return entry;
  }
  ADD_FAILURE() << "no legal move " << text;
  return TreeEntry{};
}

// Plays the moves from the side to move on, as typed moves are kept; the user is to move
// afterwards.
void playMoves(int side, const std::vector<const char*>& moves) {
  for (const char* text : moves) {
    makeMove(side, legal(side, text));
    side ^= 1;
  }
  opponentSide = side;
  computerSide = side ^ 1;
}

// What a PGN game keeps: the moves, the board, the side to move.
struct PlayedGame {
  std::vector<int> moves;
  std::vector<int> board;
  int toMove;
  uint32_t key;
  static PlayedGame take() {
    PlayedGame g;
    for (int i = 1; i <= gameLength; ++i) g.moves.insert(g.moves.end(), {gameRecord[i].move, gameRecord[i].flags});
    for (Square s = 0; s < 64; ++s) g.board.insert(g.board.end(), {pieceAt[s], colorAt[s], movedCount[s]});
    g.board.push_back(epSquare);
    g.toMove = opponentSide;
    g.key = hashKey;
    return g;
  }
  bool operator==(const PlayedGame& o) const {
    return moves == o.moves && board == o.board && toMove == o.toMove && key == o.key;
  }
};

// The movetext of a PGN text: everything after the first blank line, as one line.
std::string movetextOf(const std::string& pgn) {
  std::string text = pgn.substr(pgn.find("\n\n") + 2);
  for (char& c : text)
    if (c == '\n') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The value of the tag in the text, or "(none)".
std::string tagOf(const std::string& pgn, const std::string& name) {
  const size_t at = pgn.find("[" + name + " \"");
  if (at == std::string::npos) return "(none)";
  const size_t start = at + name.size() + 3;
  return pgn.substr(start, pgn.find("\"]", start) - start);
}

class PgnTest : public GameTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NO_FATAL_FAILURE(startSuite("pgn"));
    colorName[WHITE] = message(118);
    colorName[BLACK] = message(119);
  }
  void SetUp() override {
    GameTest::SetUp();
    std::remove("game.pgn");
  }

  // Saves the game in play as the only game of game.pgn and returns the file.
  static std::string saved() {
    std::remove("game.pgn");
    EXPECT_TRUE(saveGameAs("game.pgn"));
    return readFile("game.pgn");
  }

  // Loads the text as game.pgn (or the name given) and returns what was printed.
  static std::string loaded(const std::string& text, const std::string& name = "game.pgn") {
    writeFile("game.pgn", text);
    return printedBy([&] { loadGameFrom(name.c_str()); });
  }
};

TEST_F(PgnTest, MovesAreNamedInStandardAlgebraicNotation) {
  struct Case {
    const char* fen;
    const char* move;
    const char* san;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", "Nf3"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "e4"},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "e4d5", "exd5"},
      {"rnbqkbnr/ppp2ppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", "e5d6", "exd6"},
      // Two knights reach d2: the file tells them apart; two rooks on a file: the rank.
      {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "b1d2", "Nbd2"},
      {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
      // Three queens reach d4: one shares the mover's file, one its rank, so both are named;
      // with a rival on its rank only, the file alone.
      {"6k1/8/8/8/Q7/8/8/Q2Q3K w - - 0 1", "a1d4", "Qa1d4"},
      {"k7/8/8/8/1Q5Q/8/8/1Q5K w - - 0 1", "h4e4", "Qhe4+"},
      // The pinned knight cannot go to d2, so the other needs no origin.
      {"4k3/8/8/8/8/8/8/1N2KN1r w - - 0 1", "b1d2", "Nd2"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", "O-O-O"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", "O-O"},
      {"3k4/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", "b8=Q+"},
      {"3k4/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", "b8=N"},
      {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3 0 2", "d8h4", "Qh4#"},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "Ra8#"},
      {"6k1/8/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "Ra8+"},
  };
  for (const Case& c : cases) {
    const int side = setupFen(c.fen);
    const uint32_t key = hashKey;
    const TreeEntry move = legal(side, c.move);
    EXPECT_EQ(moveToSan(side, move), c.san) << c.fen;
    EXPECT_EQ(hashKey, key) << "the position changed: " << c.fen;
    TreeEntry read{};
    EXPECT_EQ(sanToMove(side, c.san, read), 1) << c.san;
    EXPECT_EQ(makeMoveCode(read.from, read.to), makeMoveCode(move.from, move.to)) << c.san;
    EXPECT_EQ(read.flags & (PROMOTE | PROMOTE_PIECE), move.flags & (PROMOTE | PROMOTE_PIECE)) << c.san;
  }
}

TEST_F(PgnTest, MoveTextsReadInEveryUsualFormAndRefuseWhatIsNotOneMove) {
  struct Case {
    const char* fen;
    const char* text;
    int matches;
    const char* move;
  };
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  const char* castles = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
  const char* knights = "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1";
  const char* promotion = "3k4/1P6/8/8/8/8/8/4K3 w - - 0 1";
  const Case cases[] = {
      {start, "Nf3", 1, "g1f3"},     {start, "Ng1f3", 1, "g1f3"},  {start, "Ng1-f3", 1, "g1f3"},
      {start, "e4!?", 1, "e2e4"},    {start, "e2e4", 1, "e2e4"},   {start, "Pe4", 1, "e2e4"},
      {start, "e5", 0, nullptr},     {start, "Nf4", 0, nullptr},   {start, "Ke2", 0, nullptr},
      {start, "--", 0, nullptr},     {start, "e9", 0, nullptr},    {start, "Xf3", 0, nullptr},
      {castles, "O-O", 1, "e8g8"},   {castles, "0-0", 1, "e8g8"},  {castles, "O-O-O+", 1, "e8c8"},
      {castles, "0-0-0", 1, "e8c8"}, {castles, "Kg8", 1, "e8g8"},
      {knights, "Nd2", 2, nullptr},  {knights, "Nbd2", 1, "b1d2"}, {knights, "Nfxd2", 1, "f1d2"},
      {promotion, "b8=Q", 1, "b7b8q"}, {promotion, "b8Q+", 1, "b7b8q"}, {promotion, "b8=r", 1, "b7b8r"},
      {promotion, "b8", 0, nullptr},  {promotion, "b8=K", 0, nullptr},
  };
  for (const Case& c : cases) {
    const int side = setupFen(c.fen);
    TreeEntry read{};
    EXPECT_EQ(sanToMove(side, c.text, read), c.matches) << c.text;
    if (c.move == nullptr || c.matches != 1) continue;
    const TreeEntry expected = legal(side, c.move);
    EXPECT_TRUE(read.from == expected.from && read.to == expected.to && read.flags == expected.flags) << c.text;
  }
}

// Captures, en passant, castling on both wings, a promotion with capture and check.
const std::vector<const char*> LIVELY_GAME = {
    "e2e4", "d7d5", "e4e5", "f7f5", "e5f6", "g8f6", "g1f3", "c8g4", "f1e2", "b8c6", "e1g1", "d8d6",
    "d2d4", "e8c8", "b2b4", "e7e5", "b4b5", "e5e4", "b5c6", "e4f3", "c6b7", "c8b8", "e2f3", "h7h5"};

TEST_F(PgnTest, ASavedGameLoadsAgainAsTheSameGame) {
  computerSide = BLACK;
  playMoves(WHITE, LIVELY_GAME);
  const PlayedGame played = PlayedGame::take();
  const std::string pgn = saved();

  EXPECT_EQ(movetextOf(pgn),
            "1. e4 d5 2. e5 f5 3. exf6 Nxf6 4. Nf3 Bg4 5. Be2 Nc6 6. O-O Qd6 7. d4 O-O-O 8. b4 e5 9. "
            "b5 e4 10. bxc6 exf3 11. cxb7+ Kb8 12. Bxf3 h5 *");
  for (const std::string& line : splitLines(pgn)) EXPECT_LE(line.size(), 79u) << line;
  const std::vector<std::string> lines = splitLines(pgn);
  const std::vector<std::string> roster = {"Event", "Site", "Date", "Round", "White", "Black", "Result"};
  for (size_t i = 0; i < roster.size(); ++i) EXPECT_EQ(lines[i].rfind("[" + roster[i] + " \"", 0), 0u) << lines[i];
  EXPECT_EQ(tagOf(pgn, "Black"), "Velmarch 1.0");
  EXPECT_EQ(tagOf(pgn, "Result"), "*");
  EXPECT_EQ(tagOf(pgn, "TimeControl"), "40/300");
  EXPECT_EQ(tagOf(pgn, "FEN"), "(none)");
  EXPECT_EQ(tagOf(pgn, "SetUp"), "(none)");
  EXPECT_EQ(tagOf(pgn, "Date").size(), 10u);

  newGame();
  EXPECT_EQ(printedBy([] { loadGameFrom("game.pgn"); }), "");
  EXPECT_TRUE(PlayedGame::take() == played);
  EXPECT_EQ(computerSide, BLACK);
  EXPECT_TRUE(positionIsConsistent());
  EXPECT_EQ(saved().substr(pgn.find("[White")), pgn.substr(pgn.find("[White")));

  // Every move can be taken back to the start.
  while (gameLength > 0) takeBackMove();
  setupStartPosition();
  EXPECT_EQ(PlayedGame::take().board, [] {
    newGame();
    return PlayedGame::take().board;
  }());
}

TEST_F(PgnTest, TheResultIsKeptAsTheBoardOrTheFileSaysIt) {
  // Mate on the board: the result follows from it, saved and loaded again.
  playMoves(WHITE, {"f2f3", "e7e5", "g2g4", "d8h4"});
  std::string pgn = saved();
  EXPECT_EQ(tagOf(pgn, "Result"), "0-1");
  EXPECT_EQ(movetextOf(pgn), "1. f3 e5 2. g4 Qh4# 0-1");
  EXPECT_EQ(tagOf(pgn, "Black"), "Velmarch 1.0");  // the user is to move, with White
  newGame();
  loadGameFrom("game.pgn");
  EXPECT_EQ(opponentSide, WHITE);
  EXPECT_EQ(tagOf(saved(), "Result"), "0-1");

  // Stalemate and a draw the program declared.
  setupForUser("7k/5Q2/6K1/8/8/8/8/8 w - - 0 1");
  makeMove(WHITE, legal(WHITE, "g6h6"));
  opponentSide = BLACK, computerSide = WHITE;
  EXPECT_EQ(tagOf(saved(), "Result"), "1/2-1/2");
  newGame();
  playMoves(WHITE, {"g1f3"});
  settings.gameOver = 1;
  EXPECT_EQ(tagOf(saved(), "Result"), "1/2-1/2");
  settings.gameOver = 0;

  // A result the board does not show (a resignation) stays with the game as loaded, and goes
  // once the game is played on.
  for (const char* result : {"1-0", "0-1", "1/2-1/2"}) {
    loaded(std::string("[Result \"") + result + "\"]\n\n1. e4 e5 2. Nf3 " + result + "\n");
    ASSERT_EQ(gameLength, 3) << result;
    EXPECT_EQ(opponentSide, BLACK);
    pgn = saved();
    EXPECT_EQ(tagOf(pgn, "Result"), result);
    EXPECT_EQ(movetextOf(pgn), std::string("1. e4 e5 2. Nf3 ") + result);
  }
  makeMove(BLACK, legal(BLACK, "b8c6"));
  opponentSide = WHITE, computerSide = BLACK;
  EXPECT_EQ(tagOf(saved(), "Result"), "*");
}

TEST_F(PgnTest, ASetUpPositionIsWrittenAndReadWithItsFen) {
  const char* fen = "r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1";
  setupForUser(fen);
  playMoves(WHITE, {"e5d6", "e8g8", "b7b8q"});
  computerSide = WHITE, opponentSide = BLACK;
  const PlayedGame played = PlayedGame::take();
  const std::string pgn = saved();
  EXPECT_EQ(tagOf(pgn, "SetUp"), "1");
  EXPECT_EQ(tagOf(pgn, "FEN"), "r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
  EXPECT_EQ(movetextOf(pgn), "1. exd6 O-O 2. b8=Q *");
  newGame();
  loadGameFrom("game.pgn");
  EXPECT_TRUE(PlayedGame::take() == played);
  EXPECT_EQ(settings.bookAllowed, 0);

  // Black to move first: the movetext begins with the number and three dots.
  setupForUser("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
  playMoves(BLACK, {"e8d7", "e2e4"});
  EXPECT_EQ(movetextOf(saved()), "1... Kd7 2. e4 *");
  newGame();
  loadGameFrom("game.pgn");
  EXPECT_EQ(gameLength, 2);
  EXPECT_EQ(opponentSide, BLACK);
  EXPECT_EQ(sideOnMove(), BLACK);  // the program must not answer for White a second time
  EXPECT_EQ(pieceAt[sq("e4")], PAWN);
}

TEST_F(PgnTest, TheImportFormatReadsOverCommentsVariationsAndAnnotations) {
  const std::string text =
      "% an escape line\n"
      "[Event \"With \\\"quotes\\\" and a \\\\ backslash\"]\n"
      "[Site \"?\"]\n"
      "[Result \"1-0\"]\n"
      "\n"
      "{A comment before the moves, over\ntwo lines; with (brackets) in it} 1.e4 $1 e5!? 2 Nf3 ; rest of line\n"
      "Nc6 (2... d6 3. d4 (3. Bc4 {nested} Be7) exd4) 3. Bb5 a6 4. Bxc6+? dxc6 5. 0-0 f6 6. d4 Bg4!! 7.\n"
      "c3 Qd7 8. Be3 O-O-O 9. Nbd2 $14 1-0\n";
  loaded(text);
  ASSERT_EQ(gameLength, 17);
  EXPECT_EQ(castled[WHITE], 1);
  EXPECT_EQ(castled[BLACK], 1);
  EXPECT_EQ(pieceAt[sq("d2")], KNIGHT);
  EXPECT_EQ(opponentSide, BLACK);
  EXPECT_EQ(tagOf(saved(), "Result"), "1-0");
}

TEST_F(PgnTest, GamesAreAppendedAndChosenByTheirNumber) {
  playMoves(WHITE, {"e2e4"});
  ASSERT_TRUE(saveGameAs("base.PGN"));
  newGame();
  playMoves(WHITE, {"d2d4", "d7d5"});
  ASSERT_TRUE(saveGameAs("base.PGN"));
  std::string file = readFile("base.PGN");
  // One blank line between the games, none at the end.
  EXPECT_NE(file.find("1. e4 *\n\n[Event"), std::string::npos) << file;
  EXPECT_EQ(file.substr(file.size() - 12), "\n1. d4 d5 *\n");
  EXPECT_EQ(file.find("[Event", 1), file.find("\n\n[Event") + 2);

  // A file that ends without its line end still gets a blank line before the next game.
  writeFile("other.pgn", "[Event \"x\"]\n\n1. c4 *");
  newGame();
  playMoves(WHITE, {"g1f3"});
  ASSERT_TRUE(saveGameAs("other.pgn"));
  EXPECT_NE(readFile("other.pgn").find("1. c4 *\n\n[Event"), std::string::npos);

  const std::string three = file + "\n1. c4 c5 *\n";  // a third game without tags
  struct Case {
    const char* name;
    int length;
  };
  for (const Case& c : {Case{"game.pgn", 1}, Case{"game.pgn:1", 1}, Case{"game.pgn:2", 2}, Case{"game.pgn:3", 2}}) {
    newGame();
    EXPECT_EQ(loaded(three, c.name), "") << c.name;
    EXPECT_EQ(gameLength, c.length) << c.name;
  }
  EXPECT_EQ(pieceAt[sq("c5")], PAWN);
  // Two games without a termination marker between them: the tag begins the next one.
  newGame();
  loaded("1. e4 e5\n[Event \"next\"]\n1. d4 *\n", "game.pgn:2");
  EXPECT_EQ(gameLength, 1);
  EXPECT_EQ(pieceAt[sq("d4")], PAWN);
  // A name with a number is for reading only.
  EXPECT_FALSE(saveGameAs("game.pgn:2"));
  EXPECT_TRUE(isPgnName("x.Pgn"));
  EXPECT_TRUE(isPgnName("x.pgn:12"));
  EXPECT_FALSE(isPgnName("x.pgn:"));
  EXPECT_FALSE(isPgnName("x.pgn:1a"));
  EXPECT_FALSE(isPgnName("x.pgnx"));
  EXPECT_FALSE(isPgnName("x.gam"));
}

TEST_F(PgnTest, AGameThatDoesNotReadSaysWhereAndLoadsNothing) {
  const std::string tags = "[Event \"e\"]\n[Site \"s\"]\n\n";
  struct Case {
    std::string text, name, said;
  };
  const std::vector<Case> cases = {
      {tags + "1. e4 e5\n2. Nf3 Nf6 3. Ke3 *\n", "game.pgn",
       "Error (file): game.pgn, game 1, line 5: the move Ke3 is illegal or ambiguous; nothing was loaded\n"},
      {"[FEN \"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1\"]\n\n1. Nd2 *\n", "game.pgn",
       "Error (file): game.pgn, game 1, line 3: the move Nd2 is illegal or ambiguous; nothing was loaded\n"},
      {"1. e4 *\n\n" + tags + "1. d4 d5 2. c4 Qxc4 *\n", "game.pgn:2",
       "Error (file): game.pgn, game 2, line 6: the move Qxc4 is illegal or ambiguous; nothing was loaded\n"},
      {"[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n[SetUp \"1\"]\n\n*\n", "game.pgn",
       "Error (file): game.pgn, game 1, line 1: the FEN tag is no position to play from; nothing was loaded\n"},
      {tags + "1. e4 {never closed\n\n", "game.pgn",
       "Error (file): game.pgn, game 1, line 4: this is no PGN; nothing was loaded\n"},
      {tags + "1. e4 e5 ) *\n", "game.pgn", "Error (file): game.pgn, game 1, line 4: this is no PGN; nothing was loaded\n"},
      {tags + "1. e4\n(1. d4 *\n", "game.pgn", "Error (file): game.pgn, game 1, line 5: this is no PGN; nothing was loaded\n"},
      {"[Event e]\n1. e4 *\n", "game.pgn", "Error (file): game.pgn, game 1, line 1: this is no PGN; nothing was loaded\n"},
      {tags + "1. e4 \x01 *\n", "game.pgn", "Error (file): game.pgn, game 1, line 4: this is no PGN; nothing was loaded\n"},
      {"1. e4 *\n", "game.pgn:2", "Error (file): game.pgn holds no game 2\n"},
      {"1. e4 *\n", "game.pgn:0", "Error (file): game.pgn holds no game 0\n"},
      {"", "game.pgn", "Error (file): game.pgn holds no game 1\n"},
  };
  for (const Case& c : cases) {
    newGame();
    playMoves(WHITE, {"e2e4", "c7c5"});
    const PlayedGame before = PlayedGame::take();
    EXPECT_EQ(loaded(c.text, c.name), c.said) << c.text;
    EXPECT_TRUE(PlayedGame::take() == before) << c.text;
    EXPECT_TRUE(positionIsConsistent()) << c.text;
  }
  // A file that cannot be opened loads nothing without a word, as for game files.
  const PlayedGame before = PlayedGame::take();
  EXPECT_EQ(printedBy([] { loadGameFrom("missing.pgn"); }), "");
  EXPECT_TRUE(PlayedGame::take() == before);
}

TEST_F(PgnTest, AGameLongerThanTheRecordIsRefused) {
  std::string moves;
  const char* shuffle[4] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  for (int i = 0; i < MAX_GAME_MOVES + 2; ++i) moves += std::string(shuffle[i % 4]) + " ";
  EXPECT_EQ(loaded(moves + "*\n"), "Error (file): game.pgn, game 1: longer than " +
                                       std::to_string(MAX_GAME_MOVES + 1) + " half-moves; nothing was loaded\n");
  EXPECT_EQ(gameLength, 0);
  std::string fits;
  for (int i = 0; i < MAX_GAME_MOVES + 1; ++i) fits += std::string(shuffle[i % 4]) + " ";
  EXPECT_EQ(loaded(fits + "*\n"), "");
  EXPECT_EQ(gameLength, MAX_GAME_MOVES + 1);
  // It saves again within lines of at most 79 characters.
  for (const std::string& line : splitLines(saved())) EXPECT_LE(line.size(), 79u);
}

}  // namespace
