// PGN games: the notation of single moves, games saved and loaded again, set-up positions
// with their counters, results and players, what the import format may hold (comments,
// variations with null moves, annotations, both castling forms, coordinates, byte-order
// marks, CRLF lines), files read game by game, and games and files that do not read: their
// place, and nothing loaded.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/fen.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "search/clock.h"
#include "search/search.h"
#include "search/selection.h"
#include "base/catalogue.h"
#include "shell/commands.h"
#include "game/gamefile.h"
#include "game/pgn.h"
#include "game/newgame.h"
#include "game/playmove.h"
#include "game/turn.h"
#include "game/takeback.h"
#include "game/san.h"
#include "base/settings.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The legal move of the side between the squares ("e7e8q" for a promotion), or a failure.
TreeEntry legal(int side, const char* text) {
  const char last = std::strlen(text) > 4 ? text[4] : '\0';
  const int promotion = last == 'q' ? QUEEN : last == 'r' ? ROOK : last == 'b' ? BISHOP : last == 'n' ? KNIGHT : NO_PIECE;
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
    const TreeEntry move = legal(side, text);
    makeMove(side, move);
    keepGameMove(move);
    side ^= 1;
  }
  opponentSide = side;
  computerSide = side ^ 1;
}

// The position set up as a loaded position stands: the user to move, the move number kept.
int setUpGame(const std::string& fen) {
  newGame();
  int number = 1;
  int side = WHITE;
  std::string error;
  if (!setupFromFen(fen, side, error, &number)) ADD_FAILURE() << fen << ": " << error;
  beginRecord(side, number);
  opponentSide = side;
  computerSide = side ^ 1;
  return side;
}

// What a PGN game keeps: the moves, the board, the counts behind it, the side to move.
struct PlayedGame {
  std::vector<int> moves;
  std::vector<int> board;
  int toMove, first, number, irreversible;
  uint32_t key;
  static PlayedGame take() {
    PlayedGame g;
    for (int i = 1; i <= gameLength; ++i)
      g.moves.insert(g.moves.end(), {gameRecord[i].move, gameRecord[i].flags, gameRecord[i].prevIrreversible});
    for (Square s = 0; s < 64; ++s) g.board.insert(g.board.end(), {pieceAt[s], colorAt[s], movedCount[s]});
    for (int side = WHITE; side <= BLACK; ++side)
      g.board.insert(g.board.end(), std::begin(repetitionCount[side]), std::end(repetitionCount[side]));
    g.board.insert(g.board.end(), {epSquare, castled[WHITE], castled[BLACK]});
    g.toMove = opponentSide;
    g.first = firstMover();
    g.number = firstMoveNumber();
    g.irreversible = lastIrreversible;
    g.key = hashKey;
    return g;
  }
  bool operator==(const PlayedGame& o) const {
    return moves == o.moves && board == o.board && toMove == o.toMove && first == o.first && number == o.number &&
           irreversible == o.irreversible && key == o.key;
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

// The tag lines of a PGN text, in order.
std::vector<std::string> tagLinesOf(const std::string& pgn) {
  std::vector<std::string> tags;
  for (const std::string& line : splitLines(pgn.substr(0, pgn.find("\n\n"))))
    if (!line.empty() && line[0] == '[') tags.push_back(line);
  return tags;
}

class PgnTest : public GameTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NO_FATAL_FAILURE(startSuite("pgn"));
    colorName[WHITE] = message(118);
    colorName[BLACK] = message(119);
    setenv("LOGNAME", "Ann \"the\" \\tester", 1);
  }
  void SetUp() override {
    GameTest::SetUp();
    std::remove("game.pgn");
    timeControlActive = 1;
    tcPeriods = 1;
    tcMoves[0] = 40, tcMinutes[0] = 5, tcSeconds[0] = 0, tcIncrement[0] = 0;
    settings.forceMode = 0;
    settings.computerPlaysBoth = 0;
    settings.gameOver = 0;
    settings.kingCaptured = 0;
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

  // The game the moves make from the position, as the user would have typed it.
  static PlayedGame gameOf(const std::string& fen, const std::vector<const char*>& moves) {
    playMoves(setUpGame(fen), moves);
    const PlayedGame game = PlayedGame::take();
    newGame();
    return game;
  }
};

// ---- Single moves --------------------------------------------------------------------------

TEST_F(PgnTest, MovesAreNamedInStandardAlgebraicNotation) {
  struct Case {
    const char* fen;
    const char* move;
    const char* san;
  };
  const char* knights = "k7/8/8/8/8/1N6/8/1N3N1K w - - 0 1";
  const Case cases[] = {
      {START, "g1f3", "Nf3"},
      {START, "e2e4", "e4"},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "e4d5", "exd5"},
      {"rnbqkbnr/ppp2ppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", "e5d6", "exd6"},
      // Two knights reach d2: the file tells them apart; two rooks on a file: the rank.
      {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "b1d2", "Nbd2"},
      {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
      {"3R4/8/8/8/8/8/8/3RK2k w - - 0 1", "d8d7", "R8d7"},
      {"3R4/8/8/8/8/8/8/3RK2k w - - 0 1", "d1d7", "R1d7"},
      {"7k/8/8/8/8/8/8/3NK2N w - - 0 1", "h1f2", "Nhf2"},
      {"7k/8/8/8/8/8/8/3NK2N w - - 0 1", "d1f2", "Ndf2"},
      // Three knights reach d2: each named as far as the other two need.
      {knights, "b1d2", "Nb1d2"},
      {knights, "f1d2", "Nfd2"},
      {knights, "b3d2", "N3d2"},
      // Three queens reach d4, one on the mover's file and one on its rank, met in every
      // order of the generator (last, first, in the middle; file rival or rank rival first).
      {"k7/8/8/8/1Q6/8/1Q3Q2/7K w - - 0 1", "b2d4", "Qb2d4"},
      {"k7/8/1Q3Q2/8/8/8/5Q2/7K w - - 0 1", "f6d4", "Qf6d4"},
      {"k7/8/3Q1Q2/8/8/8/3Q4/7K w - - 0 1", "d6d4", "Qd6d4"},
      {"k7/8/5Q2/8/1Q3Q2/8/8/7K w - - 0 1", "f4d4", "Qf4d4"},
      {"6k1/8/8/8/Q7/8/8/Q2Q3K w - - 0 1", "a1d4", "Qa1d4"},
      {"k7/8/8/8/1Q5Q/8/8/1Q5K w - - 0 1", "h4e4", "Qhe4+"},
      // A capture from rank 8 among three: both coordinates; the third needs its file only.
      {"Q2Q4/8/7k/3r4/8/8/8/3QK3 w - - 0 1", "d8d5", "Qd8xd5"},
      {"Q2Q4/8/7k/3r4/8/8/8/3QK3 w - - 0 1", "a8d5", "Qaxd5"},
      {"Q2Q4/8/7k/3r4/8/8/8/3QK3 w - - 0 1", "d1d5", "Q1xd5"},
      // The pinned knight cannot go to d2, so the other needs no origin.
      {"4k3/8/8/8/8/8/8/1N2KN1r w - - 0 1", "b1d2", "Nd2"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", "O-O-O"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", "O-O"},
      {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8c8", "O-O-O"},
      {"3k4/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", "b8=Q+"},
      {"3k4/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", "b8=N"},
      {"2rk4/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7c8r", "bxc8=R+"},
      {"4k3/8/8/8/8/8/6p1/4K2R b - - 0 1", "g2h1b", "gxh1=B"},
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
  const char* castles = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
  const char* knights = "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1";
  const char* promotion = "3k4/1P6/8/8/8/8/8/4K3 w - - 0 1";
  const char* queens = "Q2Q4/8/7k/3r4/8/8/8/3QK3 w - - 0 1";
  const char* passant = "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3";
  const char* corner = "7R/8/8/8/k7/8/8/4K2R w K - 0 1";
  const Case cases[] = {
      {START, "Nf3", 1, "g1f3"},     {START, "Ng1f3", 1, "g1f3"},  {START, "Ng1-f3", 1, "g1f3"},
      {START, "e4!?", 1, "e2e4"},    {START, "e2e4", 1, "e2e4"},   {START, "Pe4", 1, "e2e4"},
      {START, "e2-e4", 1, "e2e4"},   {START, "g1f3", 1, "g1f3"},   {START, "b1c3", 1, "b1c3"},
      {START, "g1-f3", 1, "g1f3"},   {START, "g1g3", 0, nullptr},  {START, "e1e2", 0, nullptr},
      {START, "e5", 0, nullptr},     {START, "Nf4", 0, nullptr},   {START, "Ke2", 0, nullptr},
      {START, "--", 0, nullptr},     {START, "e9", 0, nullptr},    {START, "Xf3", 0, nullptr},
      {START, "Bg1f3", 0, nullptr},  {START, "e2e4q", 0, nullptr}, {START, "i2i4", 0, nullptr},
      {castles, "O-O", 1, "e8g8"},   {castles, "0-0", 1, "e8g8"},  {castles, "O-O-O+", 1, "e8c8"},
      {castles, "0-0-0", 1, "e8c8"}, {castles, "Kg8", 1, "e8g8"},  {castles, "e8g8", 1, "e8g8"},
      {castles, "e8c8", 1, "e8c8"},  {castles, "o-o", 1, "e8g8"},  {castles, "Ke8c8", 1, "e8c8"},
      {knights, "Nd2", 2, nullptr},  {knights, "Nbd2", 1, "b1d2"}, {knights, "Nfxd2", 1, "f1d2"},
      {knights, "f1d2", 1, "f1d2"},  {knights, "e1g1", 0, nullptr},
      {promotion, "b8=Q", 1, "b7b8q"}, {promotion, "b8Q+", 1, "b7b8q"}, {promotion, "b8=r", 1, "b7b8r"},
      {promotion, "b7b8q", 1, "b7b8q"}, {promotion, "b7b8=Q", 1, "b7b8q"}, {promotion, "b7b8N", 1, "b7b8n"},
      {promotion, "b8", 0, nullptr},  {promotion, "b8=K", 0, nullptr},  {promotion, "b7b8", 0, nullptr},
      {promotion, "Kd1=Q", 0, nullptr},
      {queens, "Qd8xd5", 1, "d8d5"}, {queens, "Qd8d5", 1, "d8d5"},  {queens, "Q8xd5", 2, nullptr},
      {queens, "Qdxd5", 2, nullptr}, {queens, "Qaxd5", 1, "a8d5"},  {queens, "Q1xd5", 1, "d1d5"},
      {queens, "d8d5", 1, "d8d5"},   {queens, "Qh8d4", 0, nullptr},
      {corner, "R8h5", 1, "h8h5"},   {corner, "Rh8h5", 1, "h8h5"}, {corner, "h8h5", 1, "h8h5"},
      {corner, "Rhh5", 2, nullptr},  {corner, "R1h3", 1, "h1h3"},
      {passant, "exf6", 1, "e5f6"},  {passant, "exf6e.p.", 1, "e5f6"}, {passant, "exf6e.p.+", 1, "e5f6"}, {passant, "exf6!e.p.", 1, "e5f6"},
      {passant, "e5f6", 1, "e5f6"},  {passant, "exd6", 0, nullptr},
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

// ---- Games saved and loaded ----------------------------------------------------------------

// Captures, en passant, castling on both wings, a promotion with capture and check.
const std::vector<const char*> LIVELY_GAME = {
    "e2e4", "d7d5", "e4e5", "f7f5", "e5f6", "g8f6", "g1f3", "c8g4", "f1e2", "b8c6", "e1g1", "d8d6",
    "d2d4", "e8c8", "b2b4", "e7e5", "b4b5", "e5e4", "b5c6", "e4f3", "c6b7", "c8b8", "e2f3", "h7h5"};

TEST_F(PgnTest, ASavedGameLoadsAgainAsTheSameGame) {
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
  EXPECT_EQ(tagOf(pgn, "White"), "Ann \\\"the\\\" \\\\tester");  // the user's name, escaped
  EXPECT_EQ(tagOf(pgn, "Black"), "Velmarch 1.0");
  EXPECT_EQ(tagOf(pgn, "Result"), "*");
  EXPECT_EQ(tagOf(pgn, "FEN"), "(none)");
  EXPECT_EQ(tagOf(pgn, "SetUp"), "(none)");
  EXPECT_EQ(tagOf(pgn, "Date").size(), 10u);

  newGame();
  EXPECT_EQ(printedBy([] { loadGameFrom("game.pgn"); }), "");
  EXPECT_TRUE(PlayedGame::take() == played);
  EXPECT_EQ(computerSide, BLACK);
  EXPECT_TRUE(positionIsConsistent());
  EXPECT_EQ(saved(), pgn);

  // Every move can be taken back to the start.
  while (gameLength > 0) takeBackMove();
  setupStartPosition();
  EXPECT_EQ(PlayedGame::take().board, [] {
    newGame();
    return PlayedGame::take().board;
  }());
}

TEST_F(PgnTest, SavingAndARefusedLoadLeaveTheGameInPlayAlone) {
  // Knights out and back: the repetition counts stand at their values.
  playMoves(WHITE, {"e2e4", "e7e5", "g1f3", "b8c6", "f3g1", "c6b8", "g1f3"});
  computerSide = WHITE, opponentSide = BLACK;
  const PlayedGame before = PlayedGame::take();
  const int lengthBefore = gameLength;
  saved();
  EXPECT_TRUE(PlayedGame::take() == before);
  for (const char* text : {"1. e4 e5 2. Ke3 *\n", "1. e4 {open\n", "[FEN \"8/8 w - - 0 1\"]\n\n*\n", "1. -- *\n"}) {
    loaded(text);
    EXPECT_TRUE(PlayedGame::take() == before) << text;
    EXPECT_EQ(gameLength, lengthBefore) << text;
    EXPECT_EQ(computerSide, WHITE) << text;
    EXPECT_TRUE(positionIsConsistent()) << text;
  }
}

TEST_F(PgnTest, TheResultIsTheGamesTrueResult) {
  // Mate on the board: the result follows from it, saved and loaded again.
  playMoves(WHITE, {"f2f3", "e7e5", "g2g4", "d8h4"});
  std::string pgn = saved();
  EXPECT_EQ(tagOf(pgn, "Result"), "0-1");
  EXPECT_EQ(movetextOf(pgn), "1. f3 e5 2. g4 Qh4# {Black mates} 0-1");
  newGame();
  loadGameFrom("game.pgn");
  EXPECT_EQ(opponentSide, WHITE);
  EXPECT_EQ(tagOf(saved(), "Result"), "0-1");

  // Stalemate.
  setUpGame("7k/5Q2/6K1/8/8/8/8/8 w - - 0 1");
  playMoves(WHITE, {"g6h6"});
  EXPECT_EQ(movetextOf(saved()), "1. Kh6 {Stalemate} 1/2-1/2");

  // A draw the program claimed: the game is over with no mate on the board.
  newGame();
  playMoves(WHITE, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"});
  settings.gameOver = 1;
  EXPECT_EQ(movetextOf(saved()), "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 {Draw by repetition} 1/2-1/2");
  takeBackMove();
  takeBackMove();
  settings.gameOver = 1;
  EXPECT_EQ(movetextOf(saved()), "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 1/2-1/2");  // twice is no repetition yet
  settings.gameOver = 0;
  setUpGame("4k3/8/8/8/8/8/4P3/R3K3 w Q - 99 80");
  playMoves(WHITE, {"a1a7"});
  settings.gameOver = 1;
  EXPECT_EQ(movetextOf(saved()), "80. Ra7 {Draw by the fifty-move rule} 1/2-1/2");
  setUpGame("4k3/8/8/8/8/8/8/2B1K3 w - - 0 1");
  playMoves(WHITE, {"c1d2"});
  gameRecord[gameLength].flags |= DRAW;
  EXPECT_EQ(movetextOf(saved()), "1. Bd2 {Neither side can mate} 1/2-1/2");
  gameRecord[gameLength].flags &= ~DRAW;
  EXPECT_EQ(movetextOf(saved()), "1. Bd2 *");

  // A resignation stands as long as the game stands where the program resigned.
  newGame();
  playMoves(WHITE, {"e2e4", "e7e5", "g1f3"});
  settings.gameOver = 1;
  resignation = {BLACK, gameLength};
  pgn = saved();
  EXPECT_EQ(tagOf(pgn, "Result"), "1-0");
  EXPECT_EQ(movetextOf(pgn), "1. e4 e5 2. Nf3 {Black resigns} 1-0");
  resignation = {WHITE, gameLength};
  EXPECT_EQ(movetextOf(saved()), "1. e4 e5 2. Nf3 1/2-1/2");  // White did not resign: Black is to move
  resignation = {BLACK, gameLength - 1};
  EXPECT_EQ(tagOf(saved(), "Result"), "1/2-1/2");
  settings.gameOver = 0;
  EXPECT_EQ(tagOf(saved(), "Result"), "*");

  // A taken king: the side that took it wins.
  settings.kingCaptured = 1;
  EXPECT_EQ(tagOf(saved(), "Result"), "1-0");
  settings.kingCaptured = 0;
}

TEST_F(PgnTest, TheProgramsResignationAndItsClaimsAreSavedAsTheyHappened) {
  // A full record with no draw standing: told to move, the program resigns for White.
  std::string moves;
  for (int i = 0; i < (MAX_GAME_MOVES - 8) / 4; ++i) moves += "Nf3 Nf6 Ng1 Ng8 ";
  ASSERT_EQ(loaded(moves + "e4 e5 Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 *\n"), "");
  ASSERT_EQ(gameLength, MAX_GAME_MOVES);
  computerSide = WHITE, opponentSide = BLACK;
  depth = 1;
  EXPECT_NE(printedBy([] { chooseMove(WHITE, CHOOSE_PLAY); }).find("0-1 {White resigns}"), std::string::npos);
  depth = 0;
  std::string pgn = saved();
  EXPECT_EQ(tagOf(pgn, "Result"), "0-1");
  EXPECT_EQ(tagOf(pgn, "White"), "Velmarch 1.0");
  const std::string ending = " 6000. Nf3 Nf6 {White resigns} 0-1";
  EXPECT_EQ(movetextOf(pgn).substr(movetextOf(pgn).size() - ending.size()), ending);
  // Taken back, the game goes on.
  takeBackMove();
  settings.gameOver = 0;
  EXPECT_EQ(tagOf(saved(), "Result"), "*");

  // 99 half-moves behind: the program's move draws by the fifty-move rule, castling too.
  setUpGame("4k3/8/8/8/8/8/8/R3K3 w Q - 99 80");
  computerSide = WHITE, opponentSide = BLACK;
  feedNothing();
  timeControlActive = 0;
  depth = 3;
  printedBy([] { chooseMove(WHITE, CHOOSE_PLAY); });
  depth = 0;
  feedInput("");
  ASSERT_EQ(gameLength, 1);
  EXPECT_TRUE(settings.gameOver);
  pgn = saved();
  EXPECT_EQ(tagOf(pgn, "Result"), "1/2-1/2");
  EXPECT_NE(movetextOf(pgn).find("{Draw by the fifty-move rule} 1/2-1/2"), std::string::npos) << pgn;
  EXPECT_EQ(movetextOf(pgn).rfind("80. ", 0), 0u) << pgn;

  // The program's only move stands the position on the board a third time: a draw. (The
  // position the game started from is not counted, so the one repeated comes after it.)
  setUpGame("1k6/7R/4B3/8/8/8/8/7K b - - 0 1");
  playMoves(BLACK, {"b8a8", "h1g1", "a8b8", "g1h1", "b8a8", "h1g1", "a8b8", "g1h1"});
  computerSide = BLACK, opponentSide = WHITE;
  feedNothing();
  depth = 3;
  printedBy([] { chooseMove(BLACK, CHOOSE_PLAY); });
  depth = 0;
  feedInput("");
  ASSERT_EQ(gameLength, 9);
  EXPECT_TRUE(settings.gameOver);
  pgn = saved();
  EXPECT_NE(movetextOf(pgn).find("5. Kh1 Ka8 {Draw by repetition} 1/2-1/2"), std::string::npos) << pgn;
}

TEST_F(PgnTest, ALoadedResultHoldsWhileTheGameStandsAsLoaded) {
  // A result that the board does not show (a resignation) stays with the game as loaded, and
  // goes once the game is played on. The termination marker holds over the Result tag.
  for (const char* result : {"1-0", "0-1", "1/2-1/2"}) {
    loaded(std::string("[Result \"*\"]\n\n1. e4 e5 2. Nf3 ") + result + "\n");
    ASSERT_EQ(gameLength, 3) << result;
    EXPECT_EQ(opponentSide, BLACK);
    const std::string pgn = saved();
    EXPECT_EQ(tagOf(pgn, "Result"), result);
    EXPECT_EQ(movetextOf(pgn), std::string("1. e4 e5 2. Nf3 ") + result);
  }
  loaded("[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 0-1\n");
  EXPECT_EQ(tagOf(saved(), "Result"), "0-1");
  // A game cut short keeps the tag's result.
  loaded("[Result \"1-0\"]\n\n1. e4 e5 2. Nf3\n");
  EXPECT_EQ(tagOf(saved(), "Result"), "1-0");
  loaded("[Result \"2-0\"]\n\n1. e4 e5 2. Nf3\n");
  EXPECT_EQ(tagOf(saved(), "Result"), "*");

  // Played on, or taken back and played otherwise to the same length: the game goes on.
  loaded("1. e4 e5 2. Nf3 1-0\n");
  playMoves(BLACK, {"b8c6"});
  EXPECT_EQ(tagOf(saved(), "Result"), "*");
  loaded("1. e4 e5 2. Nf3 1-0\n");
  takeBackMove();
  playMoves(WHITE, {"g1h3"});
  EXPECT_EQ(gameLength, 3);
  EXPECT_EQ(tagOf(saved(), "Result"), "*");
  // Taken back and played again as it was: the loaded result holds once more.
  takeBackMove();
  playMoves(WHITE, {"g1f3"});
  EXPECT_EQ(tagOf(saved(), "Result"), "1-0");
  // A new game is another game.
  newGame();
  playMoves(WHITE, {"e2e4", "e7e5", "g1f3"});
  EXPECT_EQ(tagOf(saved(), "Result"), "*");
}

TEST_F(PgnTest, ASetUpGameKeepsItsCountersAndMoveNumbers) {
  // Loaded from a FEN tag at move 41 with a clock of 7, saved as loaded.
  const std::string text =
      "[Event \"Endgame\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 7 41\"]\n\n"
      "41... Kd7 42. e4 Ke6 *\n";
  EXPECT_EQ(loaded(text), "");
  EXPECT_EQ(gameLength, 3);
  EXPECT_EQ(firstMoveNumber(), 41);
  EXPECT_EQ(firstMover(), BLACK);
  EXPECT_EQ(positionToFen(sideOnMove(), firstMoveNumber()), "8/8/4k3/8/4P3/8/8/4K3 w - - 1 43");
  std::string pgn = saved();
  EXPECT_EQ(tagOf(pgn, "FEN"), "4k3/8/8/8/8/8/4P3/4K3 b - - 7 41");
  EXPECT_EQ(tagOf(pgn, "SetUp"), "1");
  EXPECT_EQ(movetextOf(pgn), "41... Kd7 42. e4 Ke6 *");
  const PlayedGame played = PlayedGame::take();
  newGame();
  loadGameFrom("game.pgn");
  EXPECT_TRUE(PlayedGame::take() == played);
  EXPECT_EQ(settings.bookAllowed, 0);

  // The fifty-move count goes on from the clock: 92 half-moves later the position is drawn.
  loaded("[FEN \"4k3/8/8/8/8/8/8/R3K3 w - - 92 60\"]\n\n60. Ra2 Kd7 61. Ra3 Kd6 62. Ra4 Kd5 63. Ra1 Kd6 *\n");
  EXPECT_EQ(gameLength, 8);
  EXPECT_TRUE(fiftyMovesBehind());
  EXPECT_EQ(movetextOf(saved()), "60. Ra2 Kd7 61. Ra3 Kd6 62. Ra4 Kd5 63. Ra1 Kd6 *");
  takeBackMove();
  EXPECT_FALSE(fiftyMovesBehind());
  // A game file keeps the count too (the move number is not part of its format).
  const int32_t count = fiftyMoveCount();
  const std::vector<int> moves = PlayedGame::take().moves;
  ASSERT_TRUE(saveGameAs("setup.gam"));
  newGame();
  loadGameFrom("setup.gam");
  EXPECT_EQ(fiftyMoveCount(), count);
  EXPECT_EQ(PlayedGame::take().moves, moves);
  playMoves(WHITE, {"a1a2"});
  EXPECT_TRUE(fiftyMovesBehind());

  // Played on from a set-up position with White to move.
  const char* fen = "r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 3 12";
  playMoves(setUpGame(fen), {"e5d6", "e8g8", "b7b8q"});
  computerSide = WHITE, opponentSide = BLACK;
  const PlayedGame lively = PlayedGame::take();
  pgn = saved();
  EXPECT_EQ(tagOf(pgn, "FEN"), fen);
  EXPECT_EQ(movetextOf(pgn), "12. exd6 O-O 13. b8=Q *");
  newGame();
  loadGameFrom("game.pgn");
  EXPECT_TRUE(PlayedGame::take() == lively);

  // Black to move first: the movetext begins with the number and three dots.
  playMoves(setUpGame("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1"), {"e8d7", "e2e4"});
  EXPECT_EQ(movetextOf(saved()), "1... Kd7 2. e4 *");
  newGame();
  loadGameFrom("game.pgn");
  EXPECT_EQ(gameLength, 2);
  EXPECT_EQ(opponentSide, BLACK);
  EXPECT_EQ(sideOnMove(), BLACK);  // the program must not answer for White a second time
  EXPECT_EQ(pieceAt[sq("e4")], PAWN);

  // The starting placement is a set-up game unless White moves first at move 1 with every
  // castling right and a clock of 0.
  struct Case {
    const char* fen;
    bool written;
  };
  const Case starts[] = {
      {START, false},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", true},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", true},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 1", true},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 4 1", true},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 3", true},
  };
  for (const Case& c : starts) {
    for (bool moved : {false, true}) {
      const int side = setUpGame(c.fen);
      if (moved) playMoves(side, {side == WHITE ? "g1f3" : "g8f6"});
      pgn = saved();
      EXPECT_EQ(tagOf(pgn, "FEN"), c.written ? c.fen : "(none)") << c.fen;
      EXPECT_EQ(tagOf(pgn, "SetUp"), c.written ? "1" : "(none)") << c.fen;
      const PlayedGame game = PlayedGame::take();
      newGame();
      loadGameFrom("game.pgn");
      EXPECT_TRUE(PlayedGame::take() == game) << c.fen;
    }
  }
}

TEST_F(PgnTest, ThePlayersAreWhoPlayedAndALoadedGameKeepsItsTags) {
  // Every move typed in force mode: the user played both sides.
  settings.forceMode = 1;
  playMoves(WHITE, {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"});
  std::string pgn = saved();
  EXPECT_EQ(tagOf(pgn, "White"), tagOf(pgn, "Black"));
  EXPECT_EQ(tagOf(pgn, "White"), "Ann \\\"the\\\" \\\\tester");
  // A move the program found is the program's, in force mode or not.
  gameRecord[4].nodes = 1200;
  EXPECT_EQ(tagOf(saved(), "Black"), "Velmarch 1.0");
  gameRecord[4].nodes = 0;
  gameRecord[3].flags |= BOOK;
  EXPECT_EQ(tagOf(saved(), "White"), "Velmarch 1.0");
  gameRecord[3].flags &= ~BOOK;
  settings.forceMode = 0;
  settings.computerPlaysBoth = 1;
  pgn = saved();
  EXPECT_EQ(tagOf(pgn, "White"), "Velmarch 1.0");
  EXPECT_EQ(tagOf(pgn, "Black"), "Velmarch 1.0");
  settings.computerPlaysBoth = 0;

  // A loaded game keeps what its tags say, the roster first; the moves played after the
  // load are added, the result and the ply count are the game's now.
  const std::string text =
      "[Event \"Club \\\"A\\\" \\\\ final\"]\n[Site \"Bern\"]\n[Date \"1999.01.02\"]\n[Round \"3\"]\n"
      "[White \"Doe, J.\"]\n[Black \"Roe, R.\"]\n[Result \"1-0\"]\n[ECO \"C60\"]\n[PlyCount \"5\"]\n"
      "[TimeControl \"40/7200\"]\n[Annotator \"?\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 1-0\n";
  EXPECT_EQ(loaded(text), "");
  pgn = saved();
  const std::vector<std::string> expected = {
      "[Event \"Club \\\"A\\\" \\\\ final\"]", "[Site \"Bern\"]", "[Date \"1999.01.02\"]", "[Round \"3\"]",
      "[White \"Doe, J.\"]", "[Black \"Roe, R.\"]", "[Result \"1-0\"]", "[TimeControl \"40/7200\"]",
      "[ECO \"C60\"]", "[PlyCount \"5\"]", "[Annotator \"?\"]"};
  EXPECT_EQ(tagLinesOf(pgn), expected);
  EXPECT_EQ(movetextOf(pgn), "1. e4 e5 2. Nf3 Nc6 3. Bb5 1-0");
  playMoves(BLACK, {"a7a6"});
  pgn = saved();
  EXPECT_EQ(tagOf(pgn, "White"), "Doe, J.");
  EXPECT_EQ(tagOf(pgn, "Event"), "Club \\\"A\\\" \\\\ final");
  EXPECT_EQ(tagOf(pgn, "Result"), "*");
  EXPECT_EQ(tagOf(pgn, "PlyCount"), "6");
  EXPECT_EQ(movetextOf(pgn), "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *");
  // Saved and loaded again, the tags come back as they were.
  newGame();
  loadGameFrom("game.pgn");
  EXPECT_EQ(tagLinesOf(saved()), tagLinesOf(pgn));

  // Tags the loaded game lacks are the program's own; a new game forgets the loaded ones.
  loaded("[White \"Doe, J.\"]\n[Event \"Old\"]\n\n1. e4 *\n");
  pgn = saved();
  EXPECT_EQ(tagOf(pgn, "White"), "Doe, J.");
  EXPECT_EQ(tagOf(pgn, "Black"), "Ann \\\"the\\\" \\\\tester");  // the user, to move
  EXPECT_EQ(tagOf(pgn, "Event"), "Old");
  EXPECT_EQ(tagOf(pgn, "Round"), "-");
  EXPECT_EQ(tagOf(pgn, "TimeControl"), "40/300");
  newGame();
  playMoves(WHITE, {"e2e4"});
  pgn = saved();
  EXPECT_EQ(tagOf(pgn, "White"), "Velmarch 1.0");
  EXPECT_EQ(tagOf(pgn, "Event"), "Casual game");
  // So does a game set up otherwise (an edited board).
  loaded("[White \"Doe, J.\"]\n[Event \"Old\"]\n\n1. e4 *\n");
  playMoves(setupForUser("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"), {"e2e4"});
  EXPECT_EQ(tagOf(saved(), "Event"), "Casual game");
  // Control characters do not go into a tag.
  loaded("[Site \"Be\trn\x01\x7f\"]\n\n1. e4 *\n");
  EXPECT_EQ(tagOf(saved(), "Site"), "Bern");
}

TEST_F(PgnTest, TheTimeControlIsWrittenInSeconds) {
  struct Case {
    int active, periods;
    int moves[3], minutes[3], seconds[3], increment[3];  // increments in centiseconds
    int perMove;  // MaxResponseTime, centiseconds
    const char* written;
  };
  const Case cases[] = {
      {1, 1, {40, 0, 0}, {5, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0, "40/300"},
      {1, 1, {0, 0, 0}, {2, 0, 0}, {30, 0, 0}, {0, 0, 0}, 0, "150"},
      {1, 1, {0, 0, 0}, {5, 0, 0}, {0, 0, 0}, {300, 0, 0}, 0, "300+3"},
      {1, 1, {0, 0, 0}, {0, 0, 0}, {15, 0, 0}, {10, 0, 0}, 0, "15+0.1"},
      {1, 1, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {250, 0, 0}, 0, "60+2.5"},
      {1, 2, {40, 20, 0}, {120, 60, 0}, {0, 0, 0}, {0, 0, 0}, 0, "40/7200:20/3600"},
      {1, 3, {40, 20, 0}, {120, 60, 30}, {0, 0, 0}, {0, 0, 3000}, 0, "40/7200:20/3600:1800+30"},
      {0, 1, {40, 0, 0}, {5, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1000, "1/10"},
      {0, 1, {40, 0, 0}, {5, 0, 0}, {0, 0, 0}, {0, 0, 0}, 50, "1/0.5"},
      {0, 1, {40, 0, 0}, {5, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0, "-"},
  };
  playMoves(WHITE, {"e2e4"});
  for (const Case& c : cases) {
    timeControlActive = c.active;
    tcPeriods = c.periods;
    MaxResponseTime = c.perMove;
    for (int k = 0; k < 3; ++k)
      tcMoves[k] = c.moves[k], tcMinutes[k] = c.minutes[k], tcSeconds[k] = c.seconds[k], tcIncrement[k] = c.increment[k];
    EXPECT_EQ(tagOf(saved(), "TimeControl"), c.written) << c.written;
  }
  MaxResponseTime = 0;
}

TEST_F(PgnTest, MovetextLinesAreFilledUpToSeventyNineCharacters) {
  // Every line takes as many tokens as fit in 79 characters: the next token would not. Among
  // these games some line ends where the next token would have made exactly 80.
  const std::vector<std::vector<const char*>> games = {
      LIVELY_GAME,
      {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "b1c3", "b8c6", "c3b1", "c6b8",
       "b1c3", "b8c6", "c3b1", "c6b8", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8",
       "b1c3", "b8c6", "c3b1", "c6b8", "b1c3", "b8c6", "c3b1", "c6b8"},
      {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1", "f8e7", "f1e1", "b7b5",
       "a4b3", "d7d6", "c2c3", "e8g8", "h2h3", "c6b8", "d2d4", "b8d7", "c3c4", "c7c6", "c4b5", "a6b5",
       "b1c3", "c8b7", "c1g5", "b5b4", "c3b1", "h7h6", "g5h4", "c6c5", "d4e5", "f6e4", "h4e7", "d8e7"},
  };
  bool eightyMet = false;
  for (const auto& moves : games) {
    newGame();
    playMoves(WHITE, moves);
    const std::string pgn = saved();
    const std::vector<std::string> lines = splitLines(pgn.substr(pgn.find("\n\n") + 2));
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(lines[i].size(), 79u) << lines[i];
      if (i + 1 == lines.size()) break;
      const std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
      EXPECT_GT(lines[i].size() + 1 + next.size(), 79u) << lines[i];
      eightyMet = eightyMet || lines[i].size() + 1 + next.size() == 80;
    }
  }
  EXPECT_TRUE(eightyMet);
}

// ---- What the import format may hold -------------------------------------------------------

TEST_F(PgnTest, TheImportFormatReadsAsDatabasesWriteIt) {
  struct Case {
    std::string text;
    const char* fen;  // the position the moves start from
    std::vector<const char*> moves;
  };
  const std::vector<const char*> ruy = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6"};
  const std::vector<const char*> passant = {"e2e4", "g8f6", "e4e5", "d7d5", "e5d6", "c7d6"};
  const std::vector<Case> cases = {
      {"[Event \"With \\\"quotes\\\" and a \\\\ backslash\"]\n[Site \"?\"]\n[Result \"1-0\"]\n\n"
       "{A comment before the moves, over\n[two] lines; with (brackets) in it} 1.e4 $1 e5!? 2 Nf3 ; rest of line\n"
       "Nc6 (2... d6 3. d4 (3. Bc4 {nested} Be7) exd4) 3. Bb5 a6 1-0\n",
       START, ruy},
      // Every blank between the moves: tab, form feed, vertical tab, carriage return.
      {"1.\te4\fe5\v2.\rNf3 \t\f\v\rNc6 3. Bb5 a6 *\n", START, ruy},
      // An escape line, a byte-order mark, CRLF line ends.
      {"% from a database\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *\n", START, ruy},
      {"\xEF\xBB\xBF% from a database\n[Event \"x\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *\n", START, ruy},
      {"\xEF\xBB\xBF[Event \"x\"]\r\n[Site \"y\"]\r\n\r\n1. e4 e5 2. Nf3 Nc6\r\n3. Bb5 a6 *\r\n", START, ruy},
      {"\xEF\xBB\xBF" "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6\r\n", START, ruy},
      {"[Event \"x\"]\r\n\r\n1. e4 {a comment\r\nover lines} e5 ; a rest\r\n2. Nf3 Nc6 3. Bb5 a6 *\r\n", START, ruy},
      // Null moves in variations, in every spelling.
      {"1. e4 e5 (1... -- 2. d4) 2. Nf3 (2. -- Nf6) Nc6 (2... Z0 3. Z0) 3. Bb5 (3. 0000 @@@@ 4. null) a6 *\n",
       START, ruy},
      {"1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 (3... -- 4. --)\n*\n", START, ruy},
      // Coordinates for every piece, castling as the king's move, promotions.
      {"1. e2e4 e7e5 2. g1f3 b8c6 3. f1b5 a7a6 *\n", START, ruy},
      {"1. e2-e4 e7-e5 2. Ng1-f3 Nb8-c6 3. Bf1-b5 a7-a6 *\n", START, ruy},
      {"1. Nf3 Nf6 2. g3 g6 3. f1g2 f8g7 4. e1g1 e8g8 *\n", START,
       {"g1f3", "g8f6", "g2g3", "g7g6", "f1g2", "f8g7", "e1g1", "e8g8"}},
      {"[FEN \"r3k3/1P6/8/8/8/8/1p6/4K2R w Kq - 0 1\"]\n\n1. b7a8q e8d7 2. e1g1 b2b1q *\n",
       "r3k3/1P6/8/8/8/8/1p6/4K2R w Kq - 0 1", {"b7a8q", "e8d7", "e1g1", "b2b1q"}},
      {"[FEN \"r3k3/1P6/8/8/8/8/1p6/4K2R w Kq - 0 1\"]\n\n1. b7a8=Q+ Kd7 2. O-O b2b1=Q *\n",
       "r3k3/1P6/8/8/8/8/1p6/4K2R w Kq - 0 1", {"b7a8q", "e8d7", "e1g1", "b2b1q"}},
      {"[FEN \"r3k3/1P6/8/8/8/8/1p6/4K2R w Kq - 0 1\"]\n\n1. bxa8=Q+ Kd7 2. 0-0 b2b1N *\n",
       "r3k3/1P6/8/8/8/8/1p6/4K2R w Kq - 0 1", {"b7a8q", "e8d7", "e1g1", "b2b1n"}},
      // En passant, marked in every spacing.
      {"1. e4 Nf6 2. e5 d5 3. exd6 e.p. c7xd6 *\n", START, passant},
      {"1. e4 Nf6 2. e5 d5 3. exd6e.p. cxd6 *\n", START, passant},
      {"1. e4 Nf6 2. e5 d5 3. exd6 e. p. cxd6 *\n", START, passant},
      {"1. e4 Nf6 2. e5 d5 3. e5d6 e.p. cxd6 *\n", START, passant},
      {"1. e4 Nf6 2. e5 d5 3. exd6 e.p.\n3... cxd6 *\n", START, passant},
  };
  for (const Case& c : cases) {
    const PlayedGame expected = gameOf(c.fen, c.moves);
    EXPECT_EQ(loaded(c.text), "") << c.text;
    EXPECT_TRUE(PlayedGame::take() == expected) << c.text;
  }
}

// ---- Files read game by game, and what does not read ---------------------------------------

TEST_F(PgnTest, AGameIsFoundWhateverTheGamesBeforeItHold) {
  // The issue's file: a null move in a variation of game 1, then game 2.
  const std::string twoGames = "1. e4 e5 (1... -- 2. d4) *\n\n1. d4 d5 *\n";
  const PlayedGame second = gameOf(START, {"d2d4", "d7d5"}), first = gameOf(START, {"e2e4", "e7e5"});
  EXPECT_EQ(loaded(twoGames, "game.pgn:2"), "");
  EXPECT_TRUE(PlayedGame::take() == second);
  EXPECT_EQ(loaded(twoGames, "game.pgn"), "");
  EXPECT_TRUE(PlayedGame::take() == first);

  // Games that do not read, each followed by a good one: every game is found by its number,
  // and a bad one is reported with its own number and line.
  struct Part {
    std::string text;  // one game, its lines ending in newlines
    const char* said;  // what loading it says, with %d for its game number and its line, or nullptr
    int line;  // the line of its fault within the game, from 1
  };
  const char* noPgn = "Error (file): game.pgn, game %d, line %d: this is no PGN; nothing was loaded\n";
  // A game without a tag comes after one with its result, and one without a result before
  // one with tags, in both orders.
  const std::vector<Part> parts = {
      {"[Event \"good\"]\n\n1. e4 e5 *\n", nullptr, 0},
      {"1. c4 c5 2. Nc3 *\n", nullptr, 0},
      {"[Event \"illegal\"]\n\n1. e4 e5\n2. Ke3 *\n",
       "Error (file): game.pgn, game %d, line %d: the move Ke3 is illegal or ambiguous; nothing was loaded\n", 4},
      {"[Event \"null\"]\n\n1. e4 e5 2. -- Nf6 *\n",
       "Error (file): game.pgn, game %d, line %d: a null move cannot be played; nothing was loaded\n", 3},
      {"[Event bad tag]\n[Site \"?\"]\n\n1. e4 e5 *\n", noPgn, 1},
      {"[Event \"open comment\"]\n\n1. e4 {never closed\n2. Nf3 *\n", noPgn, 3},
      {"[Event \"open variation\"]\n\n1. e4 (1. d4 d5\n2. c4\n", noPgn, 3},
      {"[Event \"stray\"]\n\n1. e4 e5 ) *\n", noPgn, 3},
      {"[Event \"control\"]\n\n1. e4 \x01 e5 *\n", noPgn, 3},
      {"[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n\n*\n",
       "Error (file): game.pgn, game %d, line %d: the FEN tag is no position to play from; nothing was loaded\n", 1},
      {"[Event \"no result\"]\n\n1. d4 d5\n", nullptr, 0},
      {"[Event \"after\"]\n\n1. b3 *\n", nullptr, 0},
      {"[Event \"mate\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n", nullptr, 0},
  };
  // Two orders: each bad game before and after each good one.
  for (bool reversed : {false, true}) {
    std::string file;
    std::vector<int> firstLines;
    int lines = 1;
    for (size_t k = 0; k < parts.size(); ++k) {
      const Part& part = parts[reversed ? parts.size() - 1 - k : k];
      if (!file.empty()) file += "\n", ++lines;
      firstLines.push_back(lines);
      file += part.text;
      for (char c : part.text) lines += c == '\n' ? 1 : 0;
    }
    for (size_t k = 0; k < parts.size(); ++k) {
      const Part& part = parts[reversed ? parts.size() - 1 - k : k];
      const int number = static_cast<int>(k) + 1;
      newGame();
      playMoves(WHITE, {"a2a3"});
      const PlayedGame before = PlayedGame::take();
      const std::string said = loaded(file, "game.pgn:" + std::to_string(number));
      if (part.said == nullptr) {
        EXPECT_EQ(said, "") << part.text;
        EXPECT_FALSE(PlayedGame::take() == before) << part.text;
        continue;
      }
      char expected[256];
      std::snprintf(expected, sizeof expected, part.said, number, firstLines[k] + part.line - 1);
      EXPECT_EQ(said, expected) << part.text << "reversed " << reversed;
      EXPECT_TRUE(PlayedGame::take() == before) << part.text;
    }
    EXPECT_EQ(loaded(file, "game.pgn:" + std::to_string(parts.size() + 1)),
              "Error (file): game.pgn holds no game " + std::to_string(parts.size() + 1) + "\n");
  }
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
  // One that ends with its blank line already gets no second one.
  writeFile("blank.pgn", "[Event \"x\"]\n\n1. c4 *\n\n");
  ASSERT_TRUE(saveGameAs("blank.pgn"));
  EXPECT_NE(readFile("blank.pgn").find("1. c4 *\n\n[Event"), std::string::npos) << readFile("blank.pgn");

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
      {tags + "1. e4 e5 2. Nf3\n--\n*\n", "game.pgn",
       "Error (file): game.pgn, game 1, line 5: a null move cannot be played; nothing was loaded\n"},
      {tags + "1. e4 Z0 *\n", "game.pgn",
       "Error (file): game.pgn, game 1, line 4: a null move cannot be played; nothing was loaded\n"},
      {tags + "1. 0000 *\n", "game.pgn",
       "Error (file): game.pgn, game 1, line 4: a null move cannot be played; nothing was loaded\n"},
      {tags + "1. e4 {never closed\n\n", "game.pgn",
       "Error (file): game.pgn, game 1, line 4: this is no PGN; nothing was loaded\n"},
      {tags + "1. e4 {never closed\n\n[Event \"2\"]\n1. d4 {closed} d5 *\n", "game.pgn",
       "Error (file): game.pgn, game 1, line 4: this is no PGN; nothing was loaded\n"},
      {tags + "1. e4 e5 ) *\n", "game.pgn", "Error (file): game.pgn, game 1, line 4: this is no PGN; nothing was loaded\n"},
      {tags + "1. e4\n(1. d4 *\n", "game.pgn", "Error (file): game.pgn, game 1, line 5: this is no PGN; nothing was loaded\n"},
      {tags + "1. e4\n(1. d4\n[Event \"2\"]\n1. c4 *\n", "game.pgn",
       "Error (file): game.pgn, game 1, line 5: this is no PGN; nothing was loaded\n"},
      {tags + "1. e4 (1. d4 [Event \"x\"]) *\n", "game.pgn",
       "Error (file): game.pgn, game 1, line 4: this is no PGN; nothing was loaded\n"},
      {"[Event e]\n1. e4 *\n", "game.pgn", "Error (file): game.pgn, game 1, line 1: this is no PGN; nothing was loaded\n"},
      {"[Event \"e\"\n\n1. e4 *\n", "game.pgn", "Error (file): game.pgn, game 1, line 1: this is no PGN; nothing was loaded\n"},
      {"[Event \"e\n\n1. e4 *\n", "game.pgn", "Error (file): game.pgn, game 1, line 1: this is no PGN; nothing was loaded\n"},
      {tags + "1. e4 \x01 *\n", "game.pgn", "Error (file): game.pgn, game 1, line 4: this is no PGN; nothing was loaded\n"},
      {"\xEF\xBB" "1. e4 *\n", "game.pgn", "Error (file): game.pgn, game 1, line 1: this is no PGN; nothing was loaded\n"},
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
  // A game after one whose comment was left open is found where its tags begin.
  const PlayedGame queens = gameOf(START, {"d2d4", "d7d5"}), english = gameOf(START, {"c2c4"});
  EXPECT_EQ(loaded(tags + "1. e4 {never closed\n\n[Event \"2\"]\n1. d4 {closed} d5 *\n", "game.pgn:2"), "");
  EXPECT_TRUE(PlayedGame::take() == queens);
  EXPECT_EQ(loaded(tags + "1. e4\n(1. d4\n[Event \"2\"]\n1. c4 *\n", "game.pgn:2"), "");
  EXPECT_TRUE(PlayedGame::take() == english);
}

TEST_F(PgnTest, AFileThatCannotBeReadIsNamedWithTheReason) {
  playMoves(WHITE, {"e2e4"});
  const PlayedGame before = PlayedGame::take();
  EXPECT_EQ(printedBy([] { loadGameFrom("missing.pgn"); }),
            "Error (file): missing.pgn cannot be read: there is no such file\n");
  EXPECT_EQ(printedBy([] { loadGameFrom("missing.pgn:3"); }),
            "Error (file): missing.pgn cannot be read: there is no such file\n");
  ASSERT_EQ(mkdir("folder.pgn", 0755), 0);
  EXPECT_EQ(printedBy([] { loadGameFrom("folder.pgn"); }),
            "Error (file): folder.pgn cannot be read: it is a directory\n");
  rmdir("folder.pgn");
  // A file the user may not read; the superuser reads every file, so a test run as the
  // superuser tries it as nobody, in a child process.
  writeFile("locked.pgn", "1. d4 *\n");
  chmod("locked.pgn", 0);
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(2);
        const std::string said = printedBy([] { loadGameFrom("locked.pgn"); });
        std::fprintf(stderr, "%s", said.c_str());
        std::_Exit(said == "Error (file): locked.pgn cannot be read: reading it is not permitted\n" ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  std::remove("locked.pgn");
  // A name the system refuses to open.
  const std::string name = std::string(300, 'n') + ".pgn";
  EXPECT_EQ(printedBy([&] { loadGameFrom(name.c_str()); }), "Error (file): " + name + " cannot be read: it cannot be opened\n");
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
