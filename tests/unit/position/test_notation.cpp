// Move notation: the five text forms, the cleaning of typed text, the parser's choice
// among legal moves, and the fixed-letter reader of the game files.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "position/board.h"
#include "position/fen.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "search/clock.h"
#include "base/catalogue.h"
#include "game/typedmove.h"
#include "position/notation.h"
#include "base/settings.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

// Every test starts from the initial position with English letters and known message texts. The
// parser, the board and the catalogue are globals, so a test that changes a catalogue entry relies
// on SetUp to put back the usual value for the next one.
class Notation : public TablesTest {
 protected:
  void SetUp() override {
    // The usual texts, set directly so that the tests do not depend on the language file.
    useEnglishLetters();
    catalogue[9] = "no king";
    // Entry 75 brings its own line end and takes the refused word at %s. Entries 9 and 80 have no
    // line end, yet the tests below expect one in the output, so the parser adds it for them.
    catalogue[75] = "Illegal move: %s\n";
    catalogue[77] = "King in check";
    catalogue[80] = "400 moves";
    timeControlActive = 0;
    setupAt("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  }

  // Sets up the position; the user (opponentSide) is the side to move.
  static void setupAt(const std::string& fen) {
    setupForUser(fen);
    // The first move played goes into record entry 1, because gameLength starts at 0 and is raised
    // before the entry is used.
    lastIrreversible = 1;
  }

  // Parses in play mode; returns the move made (0 when refused) and the printed text.
  static Move play(const std::string& text, std::string* printed = nullptr) {
    // A value that is neither 0 nor a move of these tests: a refusal that left the variable
    // untouched would return 12345 and fail the comparison below.
    Move move = 12345;
    // GoogleTest allows one stdout capture at a time, so a test must not call play() while it
    // holds a capture of its own.
    testing::internal::CaptureStdout();
    const int made = parseTypedMove(text.c_str(), PARSE_PLAY, move);
    const std::string output = testing::internal::GetCapturedStdout();
    if (printed) *printed = output;
    // The return value and the move must agree. 0 can stand for "no move" because as a code it
    // would mean a1 to a1.
    EXPECT_EQ(made != 0, move != 0) << text;
    return move;
  }

  static std::string fen() { return positionToFen(opponentSide); }
};

// One move with the text expected in each of the five buffers that moveToText fills. An empty
// string means that the move has no such form, as with the file and full forms of pawn moves.
struct Forms {
  const char* fen;
  const char* squares;
  int flags;
  const char* coordinate;
  const char* shortForm;
  const char* rankForm;
  const char* fileForm;
  const char* fullForm;
};

// The piece letter comes from the board and the rest from the squares and flags. For e7d8 with
// PROMOTE, ROOK and CAPTURE the texts are e7d8r, edr and ed8r. Castling deals the forms out
// differently: the word in small letters is the coordinate form, the king's two squares are the
// short form and the word in capitals is the rank form. Equal squares, as in e2e2, must empty all
// five buffers, so that no text of the move before remains.
TEST_F(Notation, FiveFormsOfEveryKindOfMove) {
  const Forms cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", 0, "e2e4", "e4", "e4", "", ""},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", 0, "g1f3", "Nf3", "N1f3", "Ngf3",
       "Ng1f3"},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", CAPTURE, "e4d5", "ed", "ed5", "", ""},
      {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", PROMOTE | QUEEN, "e7e8q", "e8q", "e8q", "", ""},
      {"3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8", PROMOTE | ROOK | CAPTURE, "e7d8r", "edr", "ed8r", "", ""},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", CASTLE, "o-o", "e1g1", "O-O", "Keg1", "Ke1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e8c8", CASTLE, "o-o-o", "e8c8", "O-O-O", "Kec8", "Ke8c8"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e2", 0, "", "", "", "", ""},
  };
  for (const Forms& c : cases) {
    setupAt(c.fen);
    const Move m = code(c.squares);
    // The packed move holds only the two squares, so the promotion piece, the capture and castling
    // have to be passed as flags.
    moveToText(moveFrom(m), moveTo(m), c.flags);
    EXPECT_STREQ(coordinateText, c.coordinate) << c.squares;
    EXPECT_STREQ(shortText, c.shortForm) << c.squares;
    EXPECT_STREQ(rankFormText, c.rankForm) << c.squares;
    EXPECT_STREQ(fileFormText, c.fileForm) << c.squares;
    EXPECT_STREQ(fullFormText, c.fullForm) << c.squares;
  }
}

TEST_F(Notation, CastlingWordsLongerThanTheBuffersAreCut) {
  catalogue[5] = "castle-short";
  // Squares count from a1 = 0 along the ranks, so 4 and 6 are e1 and g1. Six characters of the
  // long word survive, one more than the longest regular texts such as o-o-o and e7e8q need.
  moveToText(4, 6, CASTLE);
  EXPECT_STREQ(coordinateText, "castle");
}

TEST_F(Notation, MissingLettersReadAsQuestionMarks) {
  catalogue[3] = "abc";  // a language file with a short file table
  moveToText(code("g1f3") >> 8, code("g1f3") & 0xff, 0);
  // g and f are files 6 and 5 and lie past the end of a table of three letters. The rank digits do
  // not come from that table and stay readable.
  EXPECT_STREQ(coordinateText, "?1?3");
}

// Cleaning turns typed text into the spelling that moveToText uses. In exd8=N+ the x, the = and
// the + go and the N behind the = becomes small, which leaves ed8n. Case matters here: a capital
// names the moving piece, a small letter at the end the promotion piece. The # is not removed.
TEST_F(Notation, NormalizeRemovesCaptureAndCheckMarksAndLowersPromotions) {
  const std::pair<const char*, const char*> cases[] = {
      {"exd5", "ed5"}, {"Nxf3+", "Nf3"}, {"e8=Q", "e8q"}, {"e8=q", "e8q"}, {"exd8=N+", "ed8n"},
      {"e8=", "e8"},   {"=", ""},        {"", ""},         {"O-O", "O-O"},  {"Qh5#", "Qh5#"},
      // The dash between two squares goes; the dashes of castling and of other text stay.
      {"e2-e4", "e2e4"}, {"Ng1-f3", "Ng1f3"}, {"Ng1xf3", "Ng1f3"}, {"e7-e8=Q", "e7e8q"},
      {"0-0", "0-0"},    {"o-o-o", "o-o-o"},  {"e2-", "e2-"},       {"-e4", "-e4"}, {"e-4", "e-4"},
      {"N-f3", "N-f3"},
  };
  for (const auto& [typed, cleaned] : cases) EXPECT_EQ(normalizeTypedMove(typed), cleaned) << typed;
}

// Apart from castling with zeros, each typed text equals one of the forms moveToText writes for
// the expected move.
TEST_F(Notation, EveryFormOfAMoveSelectsIt) {
  struct Case {
    const char* fen;
    const char* typed;
    const char* squares;
  };
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  const char* castling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const char* capture = "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";
  // The pawn on a7 can step to a8 or take on b8, so both kinds of promotion are tried. The move
  // code does not tell a8q from a8n: both give a7a8.
  const char* promotion = "1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1";
  const Case cases[] = {
      {start, "e2e4", "e2e4"},   {start, "e4", "e2e4"},     {start, "Nf3", "g1f3"},
      {start, "Ngf3", "g1f3"},   {start, "N1f3", "g1f3"},   {start, "Ng1f3", "g1f3"},
      {capture, "ed", "e4d5"},   {capture, "ed5", "e4d5"},  {capture, "e4d5", "e4d5"},
      {castling, "o-o", "e1g1"}, {castling, "O-O", "e1g1"}, {castling, "e1g1", "e1g1"},
      {castling, "o-o-o", "e1c1"}, {castling, "O-O-O", "e1c1"}, {castling, "e1c1", "e1c1"},
      {castling, "0-0", "e1g1"}, {castling, "0-0-0", "e1c1"},
      {promotion, "a7a8q", "a7a8"}, {promotion, "a8q", "a7a8"}, {promotion, "a8n", "a7a8"},
      {promotion, "abq", "a7b8"}, {promotion, "ab8r", "a7b8"},
  };
  for (const Case& c : cases) {
    // play() leaves the move on the board, so each case needs a new setup. The setup also returns
    // gameLength to 0, on which the count of 1 below depends.
    setupAt(c.fen);
    EXPECT_EQ(play(c.typed), code(c.squares)) << c.fen << " " << c.typed;
    EXPECT_EQ(gameLength, 1) << c.typed;
  }
}

// Castling with zeros and with capital O reads in a language whose castling texts are other
// words (German: 0-0 in the long form); the rook's moves and the king's step do not.
TEST_F(Notation, CastlingWithZerosOrCapitalOInEveryLanguage) {
  catalogue[7] = "0-0";
  catalogue[8] = "0-0-0";
  const char* castling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const std::pair<const char*, const char*> cases[] = {
      {"0-0", "e1g1"}, {"O-O", "e1g1"}, {"o-o", "e1g1"}, {"0-0-0", "e1c1"}, {"O-O-O", "e1c1"},
      {"o-o-o", "e1c1"}, {"00", nullptr}, {"O-O-", nullptr}, {"0-0-0-0", nullptr},
  };
  for (const auto& [typed, squares] : cases) {
    setupAt(castling);
    // A null entry stands for a text that must be refused, for which play() returns 0.
    EXPECT_EQ(play(typed), squares == nullptr ? 0 : code(squares)) << typed;
  }
  // King and rooks stand on their home squares with free paths, so the missing rights are the only
  // reason for the refusal.
  setupAt("4k3/8/8/8/8/8/8/R3K2R w - - 0 1");  // no castling rights: the words name nothing
  EXPECT_EQ(play("0-0"), 0);
  EXPECT_EQ(play("O-O-O"), 0);
}

// A refused move is named as the user typed it, not as it was cleaned for the parser.
TEST_F(Notation, RefusalNamesTheWordAsTyped) {
  std::string printed;
  Move move = 0;
  testing::internal::CaptureStdout();
  // Cleaning takes the x out and hands "eit" to the parser. The fourth argument carries the word
  // for the message; without it the parser prints the text it was given.
  EXPECT_EQ(parseTypedMove(normalizeTypedMove("exit").c_str(), PARSE_PLAY, move, "exit"), 0);
  printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "Illegal move: exit\n");
}

TEST_F(Notation, PlayedMoveIsRecordedWithPlainCoordinates) {
  setupAt("1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  // A search line or an earlier game may have left figures in the entry the move takes.
  GameEntry& stale = gameRecord[gameLength + 1];
  stale.score = stale.depth = 7;
  stale.nodes = stale.time = 99;
  const std::string typed = normalizeTypedMove("a8=N");
  ASSERT_EQ(play(typed), code("a7a8"));
  // The text typed had a promotion letter, but after the move the buffer holds the two squares
  // alone.
  EXPECT_STREQ(coordinateText, "a7a8");
  EXPECT_EQ(pieceAt[56], KNIGHT);
  EXPECT_EQ(colorAt[56], WHITE);
  const GameEntry& entry = gameRecord[gameLength];
  EXPECT_EQ(entry.move, code("a7a8"));
  // The promotion piece is kept in the flags, since the move code has no room for it; the mask
  // picks out both the mark and the piece.
  EXPECT_EQ(entry.flags & (PROMOTE | PROMOTE_PIECE), PROMOTE | KNIGHT);
  EXPECT_EQ(entry.score, 0);
  EXPECT_EQ(entry.depth, 0);
  EXPECT_EQ(entry.nodes, 0);
  EXPECT_EQ(entry.time, 0);
  EXPECT_EQ(lastIrreversible, gameLength);
}

TEST_F(Notation, CastlingIsMadeWithItsRook) {
  setupAt("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  ASSERT_EQ(play("O-O-O"), code("e1c1"));
  // Squares 2 and 3 are c1 and d1: the king goes two files and the rook from a1 lands beside it.
  EXPECT_EQ(pieceAt[2], KING);
  EXPECT_EQ(pieceAt[3], ROOK);
  EXPECT_EQ(castled[WHITE], 1);
}

TEST_F(Notation, EnPassantInAllPawnForms) {
  // The square d6 is empty, so the capture cannot be recognised by a victim on the destination;
  // the forms of an ordinary pawn capture must still fit.
  for (const char* typed : {"ed", "ed6", "e5d6"}) {
    setupAt("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2");
    ASSERT_EQ(play(typed), code("e5d6")) << typed;
    EXPECT_EQ(pieceAt[35], NO_PIECE) << typed;  // the pawn taken on d5
  }
}

TEST_F(Notation, AmbiguousShortFormIsRefusedAndFileOrRankFormsDecide) {
  // The knights on b1 and f3 both reach d2 and share neither file nor rank, so one extra letter or
  // digit is enough to tell them apart.
  const char* twoKnights = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";
  setupAt(twoKnights);
  const std::string before = fen();
  const uint32_t key = hashKey;
  std::string printed;
  EXPECT_EQ(play("Nd2", &printed), 0);
  EXPECT_EQ(printed, "Illegal move: Nd2\n");
  EXPECT_EQ(fen(), before);
  // The key is compared besides the text of the position, because it is carried along from move to
  // move and could be left wrong while the pieces stand right.
  EXPECT_EQ(hashKey, key);
  EXPECT_EQ(gameLength, 0);

  const std::pair<const char*, const char*> deciders[] = {
      {"Nbd2", "b1d2"}, {"Nfd2", "f3d2"}, {"N1d2", "b1d2"}, {"N3d2", "f3d2"}};
  for (const auto& [typed, squares] : deciders) {
    setupAt(twoKnights);
    EXPECT_EQ(play(typed), code(squares)) << typed;
  }
}

TEST_F(Notation, PinnedPieceIsNoCandidate) {
  // The knight on c3 is pinned by the bishop on a5: Ne2 can only be the g1 knight, and Nd5
  // names no legal move at all.
  const char* pinned = "4k3/8/8/b7/8/2N5/8/4K1N1 w - - 0 1";
  setupAt(pinned);
  // Both knights reach e2 by their way of moving. Counting candidates before the test for legality
  // would find two and refuse the text as ambiguous.
  EXPECT_EQ(play("Ne2"), code("g1e2"));
  setupAt(pinned);
  const std::string before = fen();
  std::string printed;
  EXPECT_EQ(play("Nd5", &printed), 0);
  EXPECT_EQ(printed, "Illegal move: Nd5\n");
  EXPECT_EQ(fen(), before);
  EXPECT_EQ(gameLength, 0);
}

TEST_F(Notation, RefusedTexts) {
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  const char* promotion = "k7/4P3/8/8/8/8/8/4K3 w - - 0 1";
  // The reasons differ: e5 is out of reach, E2E4 and nf3 have the wrong case, e2e4q promotes where
  // nothing promotes, Ke2 and O-O are blocked by own pieces. A promotion needs its letter, so e8
  // and e7e8 fail, and neither king nor pawn can be chosen.
  const std::pair<const char*, const char*> cases[] = {
      {start, "e5"},      {start, "E2E4"},  {start, "nf3"},   {start, "e2e4q"}, {start, "xyzzy"},
      {start, "Ke2"},     {start, "O-O"},   {promotion, "e8"}, {promotion, "e7e8"},
      {promotion, "e8k"}, {promotion, "e8p"},
  };
  for (const auto& [position, typed] : cases) {
    setupAt(position);
    const std::string before = fen();
    std::string printed;
    EXPECT_EQ(play(typed, &printed), 0) << typed;
    EXPECT_EQ(printed, std::string("Illegal move: ") + typed + "\n");
    EXPECT_EQ(fen(), before) << typed;
    EXPECT_EQ(gameLength, 0) << typed;
  }
}

TEST_F(Notation, EmptyTextNamesNoMoveEvenWithASinglePawnMove) {
  // The pawn's move is the only one with empty file and full forms.
  for (const char* typed : {"x", "+", "x+", "="}) {
    // A plain comparison would find the empty text equal to the empty forms of e5e6 and of no
    // other move, and would play it as an unambiguous choice.
    setupAt("k7/8/K7/4P3/8/8/8/8 w - - 0 1");
    const std::string cleaned = normalizeTypedMove(typed);
    ASSERT_EQ(cleaned, "");
    std::string printed;
    EXPECT_EQ(play(cleaned, &printed), 0) << typed;
    EXPECT_EQ(printed, "Illegal move: \n");
    EXPECT_EQ(gameLength, 0);
  }
}

TEST_F(Notation, BlackMovesWhenTheUserPlaysBlack) {
  setupAt("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  // The same text is refused for White in the initial position, so the parser must look at the
  // moves of the user's colour.
  EXPECT_EQ(play("e5"), code("e7e5"));
  setupAt("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_EQ(play("Nc6"), code("b8c6"));
}

TEST_F(Notation, TryAndTakeBackRestoreThePositionSilently) {
  const std::string before = fen();
  const uint32_t key = hashKey, check = hashCheck;
  // Starts at 1 so that the 0 expected below shows that the parser cleared it.
  Move move = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(parseTypedMove("e2e4", PARSE_TRY, move), 1);
  EXPECT_EQ(move, 0);  // only play mode reports the move
  EXPECT_EQ(pieceAt[28], PAWN);
  EXPECT_EQ(gameLength, 1);
  // Taking back does not read the text; it undoes the move the last try made.
  EXPECT_EQ(parseTypedMove("ignored", PARSE_TAKE_BACK, move), 0);
  // A guess that names no move is no error of the user's: nothing printed.
  EXPECT_EQ(parseTypedMove("e2e5", PARSE_TRY, move), 0);
  // After a try that found nothing there is nothing to undo, and the call must leave the board and
  // gameLength alone. A caller can thus pair each try with a take-back without looking at the
  // result.
  EXPECT_EQ(parseTypedMove("e2e5", PARSE_TAKE_BACK, move), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(fen(), before);
  EXPECT_EQ(hashKey, key);
  EXPECT_EQ(hashCheck, check);
  EXPECT_EQ(gameLength, 0);
}

TEST_F(Notation, PositionWithoutBothKingsIsRefused) {
  setupStartPosition();
  pieceAt[60] = NO_PIECE;  // the black king taken off by hand
  colorAt[60] = NEUTRAL;
  // The two assignments above go past makeMove, so the values derived from the board have to be
  // rebuilt.
  recomputeStatistics();
  opponentSide = WHITE;
  computerSide = BLACK;
  std::string printed;
  // e4 would be a good move otherwise, so only the missing king can cause the refusal.
  EXPECT_EQ(play("e4", &printed), 0);
  EXPECT_EQ(printed, "no king\n");
  EXPECT_EQ(gameLength, 0);
  EXPECT_EQ(pieceAt[12], PAWN);
}

TEST_F(Notation, FullGameRecordRefusesFurtherMoves) {
  // The limit is tested by setting the counter, without playing the moves; the entries below it
  // hold nothing meaningful.
  gameLength = MAX_GAME_MOVES;
  std::string printed;
  EXPECT_EQ(play("e4", &printed), 0);
  EXPECT_EQ(printed, "400 moves\n");
  EXPECT_EQ(gameLength, MAX_GAME_MOVES);
  gameLength = 0;
}

TEST_F(Notation, LettersFollowTheLanguage) {
  // The letters stand in the order blank, pawn, knight, bishop, rook, queen, king, so S takes the
  // place of N. The two entries hold the small and the capital letters and must be changed
  // together.
  catalogue[1] = " bsltdk";
  catalogue[2] = " BSLTDK";
  EXPECT_EQ(play("Nf3"), 0);
  EXPECT_EQ(play("Sf3"), code("g1f3"));
  // Sf3 is on the board and it is Black's turn, so the user changes sides in place of a new setup.
  opponentSide = BLACK;
  computerSide = WHITE;
  EXPECT_EQ(play("e5"), code("e7e5"));
}

// This reader looks at the text alone, without the board: h8a1 is accepted though no piece need
// stand there, and the q of e7e8q is dropped. Text that is too short, has a square off the board
// or uses capitals gives 0.
TEST_F(Notation, TextToMoveReadsGameFileMoves) {
  const std::pair<const char*, Move> white[] = {
      {"e2e4", code("e2e4")}, {"e7e8q", code("e7e8")}, {"h8a1", code("h8a1")}, {"o-o", 0x0406},
      {"o-o-o", 0x0402},      {"e2", 0},               {"", 0},             {"i2i4", 0},
      {"e0e4", 0},            {"E2E4", 0},
  };
  for (const auto& [text, move] : white) EXPECT_EQ(textToMove(text, WHITE), move) << text;
  // The side decides the king's rank for the castling words. 0x3C is 60, e8, and 0x3E is 62, g8;
  // for White the same word gives 0x0406, from 4 to 6.
  EXPECT_EQ(textToMove("o-o", BLACK), 0x3C3E);
  EXPECT_EQ(textToMove("o-o-o", BLACK), 0x3C3A);
  EXPECT_EQ(textToMove("e7e5", BLACK), code("e7e5"));
}

}  // namespace
