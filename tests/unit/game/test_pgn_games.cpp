// PGN against the rules: random games from the start and from set-up positions, each move
// named by a referee that knows only the move generator's legal moves (the generator that
// the perft counts check), saved and loaded again; and files that mix good games with bad
// ones, every game loaded by its number.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/fen.h"
#include "position/legality.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "base/catalogue.h"
#include "game/gamefile.h"
#include "game/newgame.h"
#include "game/turn.h"
#include "game/san.h"
#include "base/settings.h"
#include "tests/unit/fixture.h"
#include "tests/unit/randomgames.h"

namespace {

using namespace fixture;

// The first entry must stay the ordinary start, since the save test compares against its pointer
// to decide that no FEN tag is expected. The second has the same board with Black to move, so it
// does need the tag.
const char* const STARTS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 3 17",
    "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b Kq e3 0 3",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 41 60",
    "r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R b KQkq - 7 33",
    "4k3/1P6/8/3Q4/8/8/6p1/N3K2N w - - 0 1",
    "1n2k1n1/8/8/2N1N3/8/2N1N3/8/4K3 w - - 12 40",
    "3qk3/8/8/8/1Q3Q2/8/1Q3Q2/4K3 w - - 0 9",
    "4k3/8/8/2R1R3/8/2R1R3/8/4K3 b - - 99 120",
};

// Whether the side has a legal move.
bool canMove(int side) {
  // An empty range between the two ply starts means no legal move, whether mate or stalemate. The
  // call overwrites the list kept at ply 3.
  generateLegalMoves(side, 3);
  return plyStart[4] > plyStart[3];
}

// The move in SAN as the referee names it: from the rules of the notation and the legal moves
// alone.
std::string refereeSan(int side, const TreeEntry& move, const std::vector<TreeEntry>& legal) {
  const char* letters = " PNBRQK";
  // Squares count from a1 = 0 along the ranks: 28 gives 28 % 8 = 4, file e, and 28 / 8 = 3, rank
  // 4, so e4.
  auto square = [](int s) { return std::string{static_cast<char>('a' + s % 8), static_cast<char>('1' + s / 8)}; };
  std::string san;
  const int piece = pieceAt[move.from];
  if (move.flags & CASTLE) {
    san = move.to % 8 == 6 ? "O-O" : "O-O-O";
  } else if (piece == PAWN) {
    if (move.flags & CAPTURE) san = std::string(1, static_cast<char>('a' + move.from % 8)) + "x";
    san += square(move.to);
    if (move.flags & PROMOTE) san += std::string("=") + letters[move.flags & PROMOTE_PIECE];
  } else {
    san = letters[piece];
    std::vector<int> rivals;
    // Only legal moves count, so a pinned piece is no rival and forces no extra letter.
    for (const TreeEntry& other : legal)
      if (other.to == move.to && other.from != move.from && pieceAt[other.from] == piece) rivals.push_back(other.from);
    bool sameFile = false, sameRank = false;
    for (int rival : rivals) {
      sameFile = sameFile || rival % 8 == move.from % 8;
      sameRank = sameRank || rival / 8 == move.from / 8;
    }
    // The file is preferred, then the rank, then both. With queens on b4, f4, b2 and f2, the b4
    // queen going to d4 has rivals on its file and its rank, so it is written Qb4d4.
    if (!rivals.empty() && !sameFile) san += square(move.from)[0];
    else if (!rivals.empty() && !sameRank) san += square(move.from)[1];
    else if (!rivals.empty()) san += square(move.from);
    if (move.flags & CAPTURE) san += 'x';
    san += square(move.to);
  }
  // Check and mate can only be judged on the board after the move, so the reply is generated
  // before the move is taken back. A side left without moves but not in check gets no suffix.
  const UndoInfo undo = makeMove(side, move);
  if (squareAttacked(pieceSquares[side ^ 1][0], side)) san += canMove(side ^ 1) ? "+" : "#";
  unmakeMove(side, move, undo);
  return san;
}

// What a loaded game must give back.
struct GameImage {
  // One flat list in a fixed order, so that a single vector comparison covers everything: three
  // values a move, three a square, then nine of game state. A game of 40 plies gives 120 + 192 + 9
  // = 321.
  std::vector<int> values;
  static GameImage take() {
    GameImage image;
    for (int i = 1; i <= gameLength; ++i)
      image.values.insert(image.values.end(), {gameRecord[i].move, gameRecord[i].flags, gameRecord[i].prevIrreversible});
    for (Square s = 0; s < 64; ++s) image.values.insert(image.values.end(), {pieceAt[s], colorAt[s], movedCount[s]});
    image.values.insert(image.values.end(), {gameLength, lastIrreversible, epSquare, firstMover(), firstMoveNumber(),
                                             opponentSide, static_cast<int>(hashKey), castled[WHITE], castled[BLACK]});
    return image;
  }
  bool operator==(const GameImage& o) const { return values == o.values; }
};

class PgnGamesTest : public GameTest {
 protected:
  static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(startSuite("pgn-games")); }

  // A random game from the position, its movetext as the referee writes it (without the
  // result); the user is to move at its end. Promotions and captures are favoured, so that
  // the notation meets them often.
  static std::string playRandomGame(const char* fen, std::mt19937& random, int plies) {
    newGame();
    int side = WHITE, number = 1;
    std::string error;
    EXPECT_TRUE(setupFromFen(fen, side, error, &number)) << fen << error;
    beginRecord(side, number);
    std::string movetext;
    int ply = 0;
    auto nameAndCheck = [&](const TreeEntry* first, int count, std::mt19937& dice) {
      // A copy is needed because refereeSan may call canMove, which writes a new list at ply 3,
      // the ply this game also generates at.
      const std::vector<TreeEntry> legal(first, first + count);
      TreeEntry move = legal[dice() % legal.size()];
      // Each promotion, capture or castling move replaces the choice one time in three, and the
      // last to do so stands. With two such moves, neither steps in 4 times in 9.
      for (const TreeEntry& other : legal)
        if ((other.flags & (PROMOTE | CAPTURE | CASTLE)) && dice() % 3 == 0) move = other;
      // When Black begins, the count is shifted by one ply. From number 3, ply 0 gives 3 + 1 / 2 =
      // 3, ply 1 gives 4 for White, and ply 2 gives 3 + 3 / 2 = 4 for Black.
      const int moveNumber = number + (ply + (firstMover() == BLACK ? 1 : 0)) / 2;
      if (side == WHITE) movetext += std::to_string(moveNumber) + ". ";
      if (side == BLACK && ply == 0) movetext += std::to_string(moveNumber) + "... ";
      const std::string san = refereeSan(side, move, legal);
      // Both directions are held to the referee's text: the writer must produce it, and the reader
      // must turn it back into the same move. Comparing flags catches a wrong promotion piece.
      EXPECT_EQ(moveToSan(side, move), san) << positionToFen(side);
      TreeEntry read{};
      EXPECT_EQ(sanToMove(side, san, read), 1) << san << " in " << positionToFen(side);
      EXPECT_TRUE(read.from == move.from && read.to == move.to && read.flags == move.flags) << san;
      movetext += san + " ";
      ++ply;
      return move;
    };
    // The qualified name is required, because this member hides the fixture's function of the same
    // name.
    fixture::playRandomGame(side, random, plies, [](int, int) { return true; }, nameAndCheck,
                            RandomGameRules{3, true, false});
    // GameImage includes opponentSide, so this must be set before an image is taken.
    opponentSide = side;
    computerSide = side ^ 1;
    return movetext;
  }
};

TEST_F(PgnGamesTest, RandomGamesAreNamedAsTheRulesNameThemAndLoadAgainUnchanged) {
  std::mt19937 random(20270103);
  int games = 0, plies = 0;
  for (int round = 0; round < 300; ++round) {
    for (const char* fen : STARTS) {
      const std::string expected = playRandomGame(fen, random, 20 + static_cast<int>(random() % 140));
      const GameImage played = GameImage::take();
      // Saving to an existing name adds a game, as the mixed-file test relies on, so the last
      // round's file has to go first.
      std::remove("random.pgn");
      ASSERT_TRUE(saveGameAs("random.pgn"));
      const std::string pgn = readFile("random.pgn");
      // The first blank line ends the tags. Line breaks in the moves become spaces so that
      // wrapping does not affect the comparison.
      std::string movetext = pgn.substr(pgn.find("\n\n") + 2);
      for (char& c : movetext)
        if (c == '\n') c = ' ';
      EXPECT_EQ(movetext.substr(0, expected.size()), expected) << fen;
      const bool fromStart = fen == STARTS[0];
      EXPECT_EQ(pgn.find("[FEN \"" + std::string(fen) + "\"]") != std::string::npos, !fromStart) << pgn;
      // Clearing the game first ensures that the matching image comes from the file and not from
      // what was just played.
      newGame();
      EXPECT_EQ(printedBy([] { loadGameFrom("random.pgn"); }), "") << pgn;
      ASSERT_TRUE(GameImage::take() == played) << pgn;
      ++games;
      plies += gameLength;
    }
  }
  // 300 rounds of ten positions; adding a position to STARTS changes this total.
  EXPECT_EQ(games, 3000);
  EXPECT_GT(plies, 120000);
}

TEST_F(PgnGamesTest, FilesMixingGoodAndBadGamesLoadEachGameByItsNumber) {
  std::mt19937 random(31);
  for (int file = 0; file < 12; ++file) {
    std::remove("mixed.pgn");
    std::vector<GameImage> images;
    for (int k = 0; k < 16; ++k) {
      playRandomGame(STARTS[random() % std::size(STARTS)], random, 10 + static_cast<int>(random() % 60));
      images.push_back(GameImage::take());
      ASSERT_TRUE(saveGameAs("mixed.pgn"));
    }
    // Spoil some games: a move made illegal, a null move, a comment left open, a broken tag.
    std::string text = readFile("mixed.pgn");
    std::vector<size_t> starts;
    // After the first game, only a tag at the start of a line counts, and the + 1 steps over the
    // newline to the bracket.
    for (size_t at = text.find("[Event"); at != std::string::npos; at = text.find("\n[Event", at + 1))
      starts.push_back(at == 0 ? 0 : at + 1);
    // An empty string means the game is unspoiled and must load without a word.
    std::vector<std::string> said(16);
    // Working from the last game back keeps the earlier offsets valid as the text changes length.
    // No edit adds a newline, so the line numbers hold too.
    for (int k = 15; k >= 0; --k) {
      const int kind = static_cast<int>(random() % 6);
      if (kind >= 4) continue;
      const size_t begin = starts[k];
      const size_t movetext = text.find("\n\n", begin) + 2;
      const size_t end = k + 1 < 16 ? starts[k + 1] : text.size();
      // A comment of the game's own would close the one left open.
      if (kind == 2 && text.find('{', movetext) < end) continue;
      // A move token of the game: after a move number, not the result.
      size_t token = text.find(". ", movetext);
      if (token == std::string::npos || token >= end) continue;
      token += 2;
      const size_t tokenEnd = text.find_first_of(" \n", token);
      if (tokenEnd >= end || text[token] == '{' || text[token] == '*' || std::isdigit(static_cast<unsigned char>(text[token])))
        continue;
      const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(token), '\n'));
      const int tagLine = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(begin), '\n'));
      const std::string number = std::to_string(k + 1);
      switch (kind) {
        case 0:
          // There is no ninth rank, so this can match no legal move in any position.
          text.replace(token, tokenEnd - token, "Ke9");
          said[k] = "Error (file): mixed.pgn, game " + number + ", line " + std::to_string(line) +
                    ": the move Ke9 is illegal or ambiguous; nothing was loaded\n";
          break;
        case 1:
          text.replace(token, tokenEnd - token, "--");
          said[k] = "Error (file): mixed.pgn, game " + number + ", line " + std::to_string(line) +
                    ": a null move cannot be played; nothing was loaded\n";
          break;
        case 2:
          // The error is expected at the line where the comment opens, and the games after it must
          // still load under their own numbers.
          text.insert(token, "{left open ");
          said[k] = "Error (file): mixed.pgn, game " + number + ", line " + std::to_string(line) +
                    ": this is no PGN; nothing was loaded\n";
          break;
        case 3:
          // This turns the opening tag into "[?Event", so the error belongs to the game's first
          // line and not to its moves.
          text.insert(begin + 1, "?");
          said[k] = "Error (file): mixed.pgn, game " + number + ", line " + std::to_string(tagLine) +
                    ": this is no PGN; nothing was loaded\n";
          break;
      }
    }
    writeFile("mixed.pgn", text);
    for (int k = 0; k < 16; ++k) {
      // Starting empty makes the zero length below show that a refused game left no moves behind.
      newGame();
      const std::string name = "mixed.pgn:" + std::to_string(k + 1);
      EXPECT_EQ(printedBy([&] { loadGameFrom(name.c_str()); }), said[k]) << name << "\n" << text;
      if (said[k].empty()) {
        EXPECT_TRUE(GameImage::take() == images[k]) << name;
      } else {
        EXPECT_EQ(gameLength, 0) << name;
      }
    }
  }
}

}  // namespace
