// Game files saved and loaded again, position (FEN placement) files, list files, and what
// damaged files of each kind do: a message, and the game in play goes on unchanged.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "search/clock.h"
#include "search/selection.h"
#include "base/catalogue.h"
#include "shell/commands.h"
#include "game/gamefile.h"
#include "base/input.h"
#include "position/notation.h"
#include "game/newgame.h"
#include "game/turn.h"
#include "game/takeback.h"
#include "base/settings.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Plays the legal move of side named by its coordinates (a7b8q for a promotion) and gives
// its record entry some search data, as the program's own moves carry.
void play(int side, const char* text) {
  int from = (text[1] - '1') * 8 + (text[0] - 'a'), to = (text[3] - '1') * 8 + (text[2] - 'a');
  int promotion = text[4] == 'q' ? QUEEN : text[4] == 'n' ? KNIGHT : NO_PIECE;
  generateLegalMoves(side, 2);
  for (int i = plyStart[2]; i < plyStart[3]; ++i) {
    const TreeEntry& entry = moveTree[i];
    if (entry.from != from || entry.to != to) continue;
    if ((entry.flags & PROMOTE) && (entry.flags & PROMOTE_PIECE) != promotion) continue;
    TreeEntry chosen = entry;
    makeMove(side, chosen);
    GameEntry& record = gameRecord[gameLength];
    record.score = static_cast<int16_t>(-37 * gameLength);
    record.depth = static_cast<int16_t>(gameLength % 9);
    record.nodes = 1000 * gameLength + 7;
    record.time = gameLength * 3;
    return;
  }
  FAIL() << "no legal move " << text;
}

// What a load must restore, or leave alone when it refuses the file.
struct Snapshot {
  std::vector<int> board;  // piece, colour and move counter per square, castled flags
  std::vector<GameEntry> record;
  int length, irreversible, ep, computer, opponent;
  uint32_t key, check;

  static Snapshot take() {
    Snapshot s;
    for (int q = 0; q < 64; ++q) s.board.insert(s.board.end(), {pieceAt[q], colorAt[q], movedCount[q]});
    s.board.insert(s.board.end(), {castled[WHITE], castled[BLACK]});
    s.record.assign(gameRecord + 1, gameRecord + 1 + gameLength);
    s.length = gameLength;
    s.irreversible = lastIrreversible;
    s.ep = epSquare;
    s.computer = computerSide;
    s.opponent = opponentSide;
    s.key = hashKey;
    s.check = hashCheck;
    return s;
  }
};

void expectSamePosition(const Snapshot& a, const Snapshot& b, const std::string& where) {
  EXPECT_EQ(a.board, b.board) << where;
  EXPECT_EQ(a.length, b.length) << where;
  EXPECT_EQ(a.irreversible, b.irreversible) << where;
  EXPECT_EQ(a.ep, b.ep) << where;
  EXPECT_EQ(a.key, b.key) << where;
  EXPECT_EQ(a.check, b.check) << where;
}

void expectSame(const Snapshot& a, const Snapshot& b) {
  expectSamePosition(a, b, "");
  EXPECT_EQ(a.computer, b.computer);
  EXPECT_EQ(a.opponent, b.opponent);
  ASSERT_EQ(a.record.size(), b.record.size());
  for (size_t i = 0; i < a.record.size(); ++i) {
    const GameEntry &x = a.record[i], &y = b.record[i];
    std::string where = "move " + std::to_string(i + 1);
    EXPECT_EQ(x.move, y.move) << where;
    EXPECT_EQ(x.score, y.score) << where;
    EXPECT_EQ(x.depth, y.depth) << where;
    EXPECT_EQ(x.time, y.time) << where;
    EXPECT_EQ(x.nodes, y.nodes) << where;
    EXPECT_EQ(x.flags, y.flags) << where;
    EXPECT_EQ(x.capturedPiece, y.capturedPiece) << where;
    EXPECT_EQ(x.capturedColor, y.capturedColor) << where;
    EXPECT_EQ(x.prevHashKey, y.prevHashKey) << where;
    EXPECT_EQ(x.prevHashCheck, y.prevHashCheck) << where;
    EXPECT_EQ(x.prevEpSquare, y.prevEpSquare) << where;
    EXPECT_EQ(x.prevIrreversible, y.prevIrreversible) << where;
  }
}

// Captures, en passant (e5d6) and both castlings; White moves first.
const std::vector<const char*> CASTLING_GAME = {"e2e4", "a7a6", "e4e5", "d7d5", "e5d6", "c7d6", "g1f3",
                                                "b8c6", "f1c4", "c8g4", "e1g1", "d8d7", "d2d4", "e8c8"};

// The castling game as savedCastlingGame writes it (trailing blanks included).
const char* const GOLDEN_CASTLING_GAME =
    "Roles(black,white): human computer irreversible 14 ep -1\n"
    "Castled white yes black yes\n"
    "TimeControl 1 MoveTimeCharge 3\n"
    "Clock:white 12345 moves 7\n"
    "Clock:black 23456 moves 8\n"
    "Clocks in centiseconds\n"
    "8 ..KR.BNR 1 1 1 1 1 0 0 0\n"
    "7 .P.QPPPP 1 0 1 1 0 0 0 0\n"
    "6 P.NP.... 0 0 0 1 0 0 0 0\n"
    "5 ........ 0 0 0 0 1 0 0 0\n"
    "4 ..bp..B. 0 0 0 0 1 0 0 0\n"
    "3 .....n.. 0 0 0 0 0 0 0 0\n"
    "2 ppp..ppp 0 0 0 1 1 0 0 0\n"
    "1 rnbq.rk. 0 0 0 0 1 1 1 1\n"
    "  abcdefgh\n"
    "Moves:\n"
    "  move score depth   nodes   time flags    key        check    ep captured\n"
    "e2e4   -37     1    1007      3     0  0xf9cb36ba 0x8cfb676f -1          \n"
    "a7a6   -74     2    2007      6     0  0xfab29011 0xd67f1933 20          \n"
    "e4e5  -111     3    3007      9     0  0x3cb5422f 0x1a696d09 -1          \n"
    "d7d5  -148     4    4007     12     0  0x916a3f2d 0x61b0c9cc -1          \n"
    "e5d6  -185     5    5007     15   544  0x1759bdaa 0xd80e11c5 43          \n"
    "c7d6  -222     6    6007     18   512  0x5dd4080b 0xf3b13f6f -1 P   White\n"
    "g1f3  -259     7    7007     21     0  0x564dc407 0x5e80a3 -1          \n"
    "b8c6  -296     8    8007     24     0  0x423846eb 0xda77111e -1          \n"
    "f1c4  -333     0    9007     27     0  0xe848587c 0xc8fec994 -1          \n"
    "c8g4  -370     1   10007     30     0  0xe88abe1e 0xd8f4a632 -1          \n"
    "o-o  -407     2   11007     33    16  0x8a8c00a6 0x8d326438 -1     White\n"
    "d8d7  -444     3   12007     36     0  0x1089190d 0xa133bddd -1          \n"
    "d2d4  -481     4   13007     39     0  0xd7da3521 0x31f6c225 -1          \n"
    "o-o-o  -518     5   14007     42    16  0x90b2d960 0x29b0bf44 19     Black\n";

// Plays the moves alternately from White; returns the position before each move and after
// the last.
std::vector<Snapshot> playGame(const std::vector<const char*>& moves) {
  std::vector<Snapshot> history{Snapshot::take()};
  int side = WHITE;
  for (const char* move : moves) {
    play(side, move);
    side ^= 1;
    history.push_back(Snapshot::take());
  }
  return history;
}

// Takes every move back and checks each position met against the game as it was played.
void expectUndoRetraces(const std::vector<Snapshot>& history) {
  for (int i = static_cast<int>(history.size()) - 2; i >= 0; --i) {
    takeBackMove();
    expectSamePosition(history[i], Snapshot::take(), "after undoing move " + std::to_string(i + 1));
    EXPECT_TRUE(positionIsConsistent()) << "after undoing move " << i + 1;
  }
}

std::string captureLoad(void (*load)(const char*), const std::string& name) {
  return printedBy([&] { load(name.c_str()); });
}

class GameFiles : public GameTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NO_FATAL_FAILURE(startSuite("gamefile"));
    colorName[WHITE] = message(118);
    colorName[BLACK] = message(119);
  }

  void SetUp() override {
    saveFileName[0] = '\0';
    listFileName[0] = '\0';
    GameTest::SetUp();
  }

  // The saved castling game with the program playing White and clocks unlike a new game's.
  static std::string savedCastlingGame() {
    newGame();
    computerSide = WHITE;
    opponentSide = BLACK;
    playGame(CASTLING_GAME);
    timeLeft[WHITE] = 12345;
    timeLeft[BLACK] = 23456;
    movesLeft[WHITE] = 7;
    movesLeft[BLACK] = 8;
    moveTimeCharge = 3;
    EXPECT_TRUE(saveGameAs("castling.gam"));
    return readFile("castling.gam");
  }

  // Loads the file and expects it refused: the message, and the game in play untouched.
  static void expectRefused(void (*load)(const char*), const std::string& name, const std::string& why) {
    newGame();
    play(WHITE, "e2e4");
    play(BLACK, "g8f6");
    Snapshot before = Snapshot::take();
    std::string output = captureLoad(load, name);
    EXPECT_NE(output.find(name), std::string::npos) << why << ": " << output;
    expectSame(before, Snapshot::take());
    EXPECT_TRUE(positionIsConsistent()) << why;
  }
};

TEST_F(GameFiles, SavedGameLoadsAgainAndUndoesMoveByMoveToTheStart) {
  computerSide = WHITE;
  opponentSide = BLACK;
  std::vector<Snapshot> history = playGame(CASTLING_GAME);
  timeLeft[WHITE] = 12345;
  timeLeft[BLACK] = 23456;
  movesLeft[WHITE] = 7;
  movesLeft[BLACK] = 8;
  moveTimeCharge = 3;
  ASSERT_EQ(castled[WHITE], 1);
  ASSERT_EQ(castled[BLACK], 1);
  ASSERT_NE(gameRecord[1].prevHashKey & 0x80000000u, 0u);  // the start position's key
  Snapshot saved = Snapshot::take();
  ASSERT_TRUE(saveGameAs("round.gam"));

  newGame();
  loadGameFrom("round.gam");
  expectSame(saved, Snapshot::take());
  EXPECT_EQ(timeLeft[WHITE], 12345);
  EXPECT_EQ(timeLeft[BLACK], 23456);
  EXPECT_EQ(movesLeft[WHITE], 7);
  EXPECT_EQ(movesLeft[BLACK], 8);
  EXPECT_EQ(moveTimeCharge, 3);
  EXPECT_EQ(timeControlActive, 1);
  EXPECT_EQ(settings.bookAllowed, 1);
  EXPECT_TRUE(positionIsConsistent());
  expectUndoRetraces(history);

  // Saved again after loading, the file is the same byte for byte.
  loadGameFrom("round.gam");
  ASSERT_TRUE(saveGameAs("again.gam"));
  EXPECT_EQ(readFile("round.gam"), readFile("again.gam"));
}

// The file as written, byte for byte: every line's layout, the move lines' columns, flags,
// hash words (with the top bit set), en passant squares and the captured pieces' letters and
// colours. A front end or an older file relies on each of them.
TEST_F(GameFiles, GoldenGameFile) {
  const std::string written = savedCastlingGame();
  EXPECT_EQ(written, std::string(GOLDEN_CASTLING_GAME));
  newGame();
  loadGameFrom("castling.gam");
  EXPECT_EQ(sideOnMove(), WHITE);  // fourteen moves from White's first
  ASSERT_TRUE(saveGameAs("golden-again.gam"));
  EXPECT_EQ(readFile("golden-again.gam"), written);
}

TEST_F(GameFiles, PromotionsFromAnEditedPositionLoadAndUndo) {
  for (int s = 0; s < 64; ++s) {
    pieceAt[s] = NO_PIECE;
    colorAt[s] = NEUTRAL;
    movedCount[s] = 0;
  }
  auto put = [](int square, int piece, int color) {
    pieceAt[square] = piece;
    colorAt[square] = color;
  };
  put(0, KING, WHITE);    // a1
  put(48, PAWN, WHITE);   // a7
  put(50, PAWN, WHITE);   // c7
  put(55, KING, BLACK);   // h7
  put(57, ROOK, BLACK);   // b8
  gameLength = 0;
  lastIrreversible = 1;
  recomputeStatistics();
  std::vector<Snapshot> history = playGame({"a7b8q", "h7g6", "c7c8n", "g6f5"});
  ASSERT_EQ(pieceAt[57], QUEEN);
  ASSERT_EQ(pieceAt[58], KNIGHT);
  Snapshot saved = Snapshot::take();
  ASSERT_TRUE(saveGameAs("promote.gam"));
  newGame();
  loadGameFrom("promote.gam");
  expectSame(saved, Snapshot::take());
  expectUndoRetraces(history);
}

TEST_F(GameFiles, EnPassantSquareSurvivesSaving) {
  playGame({"e2e4", "a7a6", "e4e5", "d7d5"});
  ASSERT_EQ(epSquare, 43);
  ASSERT_TRUE(saveGameAs("passant.gam"));
  newGame();
  loadGameFrom("passant.gam");
  EXPECT_EQ(epSquare, 43);
  play(WHITE, "e5d6");
  EXPECT_EQ(gameRecord[gameLength].flags & EN_PASSANT, EN_PASSANT);
  EXPECT_EQ(pieceAt[35], NO_PIECE);  // the pawn on d5 is gone
}

TEST_F(GameFiles, DamagedGameFilesLoadNothing) {
  std::vector<std::string> good = splitLines(savedCastlingGame());
  ASSERT_EQ(good.size(), 17u + CASTLING_GAME.size());
  const size_t firstMove = 17;
  auto withLine = [&](size_t index, const std::string& line) {
    std::vector<std::string> lines = good;
    lines[index] = line;
    return joinLines(lines);
  };
  // The line with its word number `word` (from 0) changed; the reader counts words, so
  // single blanks between them do.
  auto withWord = [&](size_t index, size_t word, const std::string& text) {
    std::stringstream in(good[index]);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    EXPECT_LT(word, words.size()) << good[index];
    words[word] = text;
    std::string line;
    for (const std::string& w : words) line += (line.empty() ? "" : " ") + w;
    return withLine(index, line);
  };
  auto lastWordOf = [&](size_t index) {
    std::string line = good[index];
    return line.substr(line.find_last_of(' ') + 1);
  };
  std::string hashWord = [&] {
    std::stringstream in(good[firstMove + 3]);
    std::string w;
    for (int i = 0; i <= 6; ++i) in >> w;
    w.back() = w.back() == '1' ? '2' : '1';
    return w;
  }();
  size_t firstWordCount = [&] {
    std::stringstream in(good[0]);
    size_t n = 0;
    for (std::string w; in >> w;) ++n;
    return n;
  }();
  std::string binary;
  for (int i = 0; i < 3000; ++i) binary += static_cast<char>((i * 7919 + 13) % 256);
  std::string lastLine = good.back();

  struct Case {
    const char* why;
    std::string content;
  };
  std::vector<Case> cases = {
      {"empty file", ""},
      {"binary file", binary},
      {"board lines missing", joinLines({good.begin(), good.begin() + 9})},
      {"mid-line cut", joinLines({good.begin(), good.end() - 1}) + lastLine.substr(0, 30)},
      {"last move missing", joinLines({good.begin(), good.end() - 1})},
      {"off-board square", withLine(firstMove, "z9z9" + good[firstMove].substr(4))},
      {"move from an empty square", withLine(firstMove, "e3e4" + good[firstMove].substr(4))},
      {"garbage move line", joinLines(good) + "this is not a move\n"},
      {"hash word changed", withWord(firstMove + 3, 6, hashWord)},
      {"hash word too wide", withWord(firstMove + 3, 6, "0x123456789")},
      {"unknown flags", withWord(firstMove + 4, 5, "65535")},
      {"en passant square off the board", withWord(0, firstWordCount - 1, "99")},
      {"en passant square without a pawn", withWord(0, firstWordCount - 1, "20")},
      {"castling without its side", withLine(firstMove + 10, good[firstMove + 10].substr(
                                                               0, good[firstMove + 10].rfind(lastWordOf(firstMove + 10))))},
      {"over-long move line", joinLines(good) + std::string(5000, 'e') + "\n"},
      {"more than 400 moves", joinLines(good) + [&] {
         std::string many;
         for (int i = 0; i < 450; ++i) many += lastLine + "\n";
         return many;
       }()},
      {"negative move counter", withWord(9, 2, "-4")},
  };
  int number = 0;
  for (const Case& c : cases) {
    std::string name = "bad" + std::to_string(number++) + ".gam";
    writeFile(name, c.content);
    expectRefused(loadGameFrom, name, c.why);
  }
  ASSERT_EQ(mkdir("folder.gam", 0755), 0);
  expectRefused(loadGameFrom, "folder.gam", "a directory");
}

TEST_F(GameFiles, GameWithoutMovesOrWithAnyKingCountLoads) {
  // The header and board alone are a game whose record starts at this position.
  std::vector<std::string> lines = splitLines(savedCastlingGame());
  writeFile("board-only.gam", joinLines({lines.begin(), lines.begin() + 17}));
  Snapshot saved = Snapshot::take();
  newGame();
  loadGameFrom("board-only.gam");
  EXPECT_EQ(gameLength, 0);
  EXPECT_EQ(Snapshot::take().board, saved.board);

  // A board without a black king loads; the search is what refuses to play on it.
  lines[6][2 + 2] = '.';  // the black king on c8
  writeFile("kingless.gam", joinLines({lines.begin(), lines.begin() + 17}));
  loadGameFrom("kingless.gam");
  EXPECT_EQ(pieceAt[58], NO_PIECE);
  EXPECT_FALSE(hasOneKingEach());
  EXPECT_EQ(pieceCount[BLACK], 14);  // no king: every black piece stands in the list
}

TEST_F(GameFiles, MissingFileChangesNothing) {
  play(WHITE, "e2e4");
  Snapshot before = Snapshot::take();
  std::string output = captureLoad(loadGameFrom, "no-such.gam");
  EXPECT_EQ(output, "");
  Snapshot after = Snapshot::take();
  EXPECT_EQ(after.board, before.board);
  EXPECT_EQ(after.length, before.length);
  EXPECT_EQ(epSquare, -1);
}

TEST_F(GameFiles, SaveNamesAndFailures) {
  // No name from the options and an empty answer: the default name.
  feedInput("");
  testing::internal::CaptureStdout();
  writeGameFile();
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(output, std::string(message(63)) + "\n" + message(70) + "\n");
  struct stat info {};
  EXPECT_EQ(stat(message(137), &info), 0);

  // A name too long for the name buffers is refused, not cut short.
  feedInput(std::string(200, 'n') + "\n");
  testing::internal::CaptureStdout();
  writeGameFile();
  output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(output, std::string(message(63)) + "\n" + message(48) + "\n");
  EXPECT_NE(stat(std::string(127, 'n').c_str(), &info), 0);

  // A name given with the option is used without asking; a file that cannot be created.
  std::snprintf(saveFileName, sizeof saveFileName, "%s", "no-such-directory/x.gam");
  testing::internal::CaptureStdout();
  writeGameFile();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(message(48)) + "\n");

  // The typed name is used for loading.
  saveFileName[0] = '\0';
  play(WHITE, "d2d4");
  ASSERT_TRUE(saveGameAs("typed.gam"));
  newGame();
  feedInput("typed.gam\n");
  testing::internal::CaptureStdout();
  readGameFile();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(message(63)) + "\n");
  EXPECT_EQ(gameLength, 1);
  EXPECT_EQ(pieceAt[27], PAWN);
}

TEST_F(GameFiles, PositionFileReadsFenPlacement) {
  writeFile("fen.pos", "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2\n");
  play(WHITE, "d2d4");
  loadPositionFrom("fen.pos");
  EXPECT_EQ(gameLength, 0);
  EXPECT_EQ(computerSide, BLACK);
  EXPECT_EQ(opponentSide, WHITE);
  EXPECT_EQ(settings.bookAllowed, 0);
  EXPECT_EQ(bookMissesLeft, 0);
  EXPECT_EQ(pieceAt[21], KNIGHT);  // f3
  EXPECT_EQ(colorAt[21], WHITE);
  EXPECT_EQ(pieceAt[36], PAWN);  // e5
  EXPECT_EQ(colorAt[36], BLACK);
  EXPECT_EQ(pieceAt[6], NO_PIECE);  // g1
  EXPECT_EQ(pieceAt[60], KING);
  EXPECT_EQ(colorAt[60], BLACK);
  EXPECT_EQ(pieceCount[WHITE], 15);
  EXPECT_EQ(epSquare, -1);
  EXPECT_TRUE(positionIsConsistent());
  // Every piece stands unmoved, the one played before the load too: a king and rook at home
  // may castle.
  for (Square s = 0; s < 64; ++s) EXPECT_EQ(movedCount[s], 0) << s;

  // A line that goes on as a FEN does brings its counters: the fifty-move count and the
  // number of the first move.
  EXPECT_EQ(gameLength - lastIrreversible, 1);
  EXPECT_EQ(firstMoveNumber(), 2);
  writeFile("clock.pos", "4k3/8/8/8/8/8/8/R3K3 w Q - 99 80\n");
  loadPositionFrom("clock.pos");
  EXPECT_EQ(gameLength - lastIrreversible, 99);
  EXPECT_EQ(firstMoveNumber(), 80);
  play(WHITE, "a1a2");
  EXPECT_TRUE(fiftyMovesBehind());
  writeFile("clock.pos", "4k3/8/8/8/8/8/8/R3K3 w Q - x 80\n");
  loadPositionFrom("clock.pos");
  EXPECT_EQ(lastIrreversible, 1);
  EXPECT_EQ(firstMoveNumber(), 1);

  // Ranks may be separated by blanks; 'w' gives the program White.
  writeFile("blank.pos", "4k3 8 8 8 8 8 8 4K3 w");
  loadPositionFrom("blank.pos");
  EXPECT_EQ(computerSide, WHITE);
  EXPECT_EQ(pieceCount[WHITE], 0);
  EXPECT_EQ(pieceAt[4], KING);
  EXPECT_EQ(pieceAt[60], KING);
}

TEST_F(GameFiles, MalformedPositionFilesLoadNothing) {
  const char* cases[][2] = {
      {"nine squares in a rank", "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"},
      {"digit past the rank's end", "rnbqkbnr/pppppppp/8/8/4P4/8/PPPP1PPP/RNBQKBNR w"},
      {"no colour letter", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"},
      {"no colour letter after the separator", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR "},
      {"colour letter unknown", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x"},
      {"letter of no piece", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w"},
      {"wrong separator", "rnbqkbnr-pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"},
      {"line ends early", "rnbqkbnr/pppp"},
      {"empty file", ""},
      {"binary", "\x01\x02\xff\xfe\x80"},
  };
  int number = 0;
  for (const auto& c : cases) {
    std::string name = "bad" + std::to_string(number++) + ".pos";
    writeFile(name, c[1]);
    expectRefused(loadPositionFrom, name, c[0]);
  }
  ASSERT_EQ(mkdir("folder.pos", 0755), 0);
  expectRefused(loadPositionFrom, "folder.pos", "a directory");
}

TEST_F(GameFiles, ListFileNameFromTheLocalTime) {
  std::tm when{};
  when.tm_mon = 2;
  when.tm_mday = 2;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 7;
  computerSide = BLACK;
  char name[FILE_NAME_BUFFER];
  buildListFileName(when, name, sizeof name);
  EXPECT_EQ(std::string(name), std::string("CLp") + PATCH_LEVEL + ".Mar02-090507" + colorName[BLACK][0]);
  when.tm_mon = 11;
  when.tm_mday = 31;
  when.tm_hour = 23;
  computerSide = WHITE;
  buildListFileName(when, name, sizeof name);
  EXPECT_EQ(std::string(name), std::string("CLp") + PATCH_LEVEL + ".Dec31-230507" + colorName[WHITE][0]);
}

TEST_F(GameFiles, ListFileHoldsTwoMovesALineAndTheResult) {
  playGame({"e2e4", "e7e5", "g1f3"});
  gameRecord[1].flags |= BOOK;
  gameRecord[3].score = 9998;  // the side that moved last mates
  ASSERT_TRUE(writeListAs("game.lst"));
  char first[80], second[80], third[80];
  std::snprintf(first, sizeof first, "%6s  %5d    Book%7ld %5ld", "e2e4", -37, 1007L, 3L);
  std::snprintf(second, sizeof second, "%6s  %5d     %2d %7ld %5ld", "e7e5", -74, 2, 2007L, 6L);
  std::snprintf(third, sizeof third, "%6s  %5d     %2d %7ld %5ld", "g1f3", 9998, 3, 3007L, 9L);
  std::string expectedEnd = std::string(first) + second + "\n" + third + "\n\n" + colorName[WHITE] + "\n";
  std::string content = readFile("game.lst");
  ASSERT_GE(content.size(), expectedEnd.size());
  EXPECT_EQ(content.substr(content.size() - expectedEnd.size()), expectedEnd);

  // A list file that cannot be created is reported and play goes on.
  std::snprintf(listFileName, sizeof listFileName, "%s", "no-such-directory/list");
  testing::internal::CaptureStdout();
  writeListFile();
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find("no-such-directory/list"), std::string::npos) << output;
  EXPECT_EQ(gameLength, 3);
}

}  // namespace
