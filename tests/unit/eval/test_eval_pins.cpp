// The evaluation pinned to exact scores: a table of positions, each chosen for the terms it
// brings into play, scored at the root with the side to move as given and turned, and with
// the program on either side (the rammed-pawn and hanging-piece terms weigh the program's
// pieces differently). The piece scores of both sides and the hanging counts are pinned
// beside the total, so that a changed term shows even where two changes would cancel out.

#include <gtest/gtest.h>

#include <string>

#include "eval/evaluate.h"
#include "eval/examine.h"
#include "eval/pieces.h"
#include "position/board.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

// An aggregate filled by position: the initialisers in PINS, the arrays got and want, and the row
// text built in the test all list the values in this field order, so a field added or moved here
// has to be added or moved in each of them.
struct Pin {
  const char* fen;  // no en passant square: the side to move is also turned
  const char* exercises;
  // Each score is seen from the side to move, so turning the side flips the sign apart from what
  // the move itself is worth. With the queen in front of the rook White stands at 1737 before
  // that: 1737 + 10 = 1747 with White to move, -1737 + 10 = -1727 with Black. Endings scored by
  // the bare-king rules get no such 10: bishop pair 1116 and -1116.
  int programBlack, turnedSide, programWhite;  // the three scores
  // Each side's sum is counted in its own favour, so White's minus Black's enters the total: in
  // the rammed e-pawn row 134 - 129 + 10 for the move = 15.
  int whitePieces, blackPieces;  // pieceScore of each side, program Black, side as given
  // Not simply a number of pieces: a hanging piece adds 1, but one trapped by a pawn's attack adds
  // 3. The fork row has 2 for Black because d4 attacks both c5 and e5.
  int whiteHanging, blackHanging;  // enPrise of each side, the same evaluation
};

// The side to move turned, for the same board.
std::string turned(const char* fen) {
  std::string text = fen;
  // The first space ends the board field, and the side letter follows directly. The text must
  // therefore hold a space and that letter; castling rights and move counters stay as they are.
  const size_t at = text.find(' ');
  text[at + 1] = text[at + 1] == 'w' ? 'b' : 'w';
  return text;
}

// Row order matters. Positions settled by the bare-king rules get no full evaluation, so their
// piece scores are those left by the last row that had one: the two lone passed pawns after the
// blocked d-pawn repeat its 59,100, and the bare-king rows after "queens only" repeat its -6,-6.
// Inserting, removing or moving a fully evaluated row ahead of such rows changes the values they
// must list.
const Pin PINS[] = {
    // clang-format off
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "the start: tables, shields, the move bonus", 10,10,10, 80,80, 0,0},
    {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "centre pawns on e4 and e5, rammed", 15,5,5, 134,129, 0,0},
    {"rnbqkb1r/pppp1ppp/5n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", "developed minor pieces, an attacked pawn", 48,-28,38, 188,150, 0,0},
    {"r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQ1RK1 w - - 2 6", "both sides castled short", 38,-18,28, 183,155, 0,0},
    {"r3kb1r/ppp2ppp/2nqbn2/3pp3/3PP3/2NQBN2/PPP2PPP/R3KB1R w KQkq - 0 7", "kings in the centre that may still castle", 20,0,0, 245,235, 0,0},
    {"r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3", "a knight pinned to nothing, a bishop on b5", -22,42,-12, 178,146, 0,0},
    {"rnb1kbnr/pppp1ppp/8/4p3/3PP2q/8/PPP2PPP/RNBQKBNR w KQkq - 1 3", "an early queen near the king", 16,4,6, 135,129, 0,0},
    {"r1bqk2r/pppp1ppp/2n2n2/4p3/1bB1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 6 5", "a knight pinned to the king", 20,0,10, 205,195, 0,0},
    {"r3k2r/8/8/8/8/8/8/R2QK2R w KQkq - 0 1", "a queen and rook battery on the d- and a-files", 1347,-1327,1203, 77,-160, 1,2},
    {"6k1/5ppp/8/8/8/8/1Q3PPP/1R4K1 w - - 0 1", "queen in front of a rook on an open file", 1747,-1727,1747, 80,-7, 0,0},
    {"6k1/pp3ppp/8/3N4/8/8/PP3PPP/6K1 w - - 0 1", "a knight outpost in the centre", 411,-391,411, -28,-79, 0,0},
    {"6k1/pp3ppp/8/3B4/2P5/8/PP3PPP/6K1 w - - 0 1", "a bishop outpost guarded by a pawn", 568,-548,568, 4,-99, 0,0},
    {"2r3k1/pp1R1ppp/8/8/8/8/PP3PPP/6K1 w - - 0 1", "a rook on the seventh among pawns", 42,-22,42, 44,12, 0,0},
    {"6k1/pp3ppp/8/8/8/8/P4PPP/2R3K1 w - - 0 1", "a rook on a half-open file", 510,-490,510, 3,-47, 0,0},
    {"6k1/1p3ppp/8/8/8/8/1P3PPP/R5K1 w - - 0 1", "a rook on an open file", 649,-629,649, 31,-58, 0,0},
    {"6k1/5ppp/8/8/8/2P5/P1P2PPP/6K1 w - - 0 1", "doubled pawns", 321,-301,321, -244,-255, 0,0},
    {"6k1/5ppp/8/8/8/8/P2P1PPP/6K1 w - - 0 1", "isolated pawns", 241,-221,241, -199,-230, 0,0},
    {"6k1/5ppp/2p5/1p6/1P6/8/2P2PPP/6K1 w - - 0 1", "a backward pawn", 11,9,1, -78,-79, 0,0},
    {"r5k1/5ppp/8/8/8/8/P4PPP/6K1 w - - 0 1", "an isolated pawn on a file the enemy rook can use", -506,526,-506, -123,-57, 0,0},
    {"rnbqkbnr/ppp1pppp/8/8/8/8/PPPPPPPP/RN1QKBNR w KQkq - 0 1", "the d-pawn blocked in on its start square", -286,306,-286, 59,100, 0,0},
    {"6k1/8/8/3P4/8/8/8/6K1 w - - 0 1", "a passed pawn the king cannot catch", -10,10,-10, 59,100, 0,0},
    {"8/8/3k4/8/1P6/8/8/6K1 w - - 0 1", "a passed pawn inside the square of the king", -5,5,-5, 59,100, 0,0},
    {"6k1/8/1P6/8/8/8/5r2/6K1 w - - 0 1", "a passed pawn on the sixth against a rook", -218,228,-218, 32,29, 0,1},
    {"6k1/3p4/8/3P4/8/8/8/6K1 w - - 0 1", "a passed pawn blocked in front", 26,-6,26, -10,-26, 0,0},
    {"6k1/ppp2ppp/8/2PpP3/3P4/8/PP3PPP/6K1 w - - 0 1", "a pawn chain in the centre", 185,-165,175, -26,-101, 0,0},
    {"4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1", "a hanging queen", -227,237,-227, 88,2, 0,1},
    {"4k3/8/8/2n1b3/3P4/8/8/4K3 w - - 0 1", "a pawn forking two pieces", -253,263,-651, -15,-103, 0,2},
    {"4k3/8/2b5/8/8/5N2/8/R3K3 b - - 0 1", "pieces attacked by cheaper ones, Black to move", -571,591,-571, 129,93, 1,0},
    {"r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 3 7", "several threatened pieces", 65,-45,65, 184,129, 1,0},
    {"3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", "queens only", 5,5,5, -6,-6, 0,0},
    {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", "the bishop pair against a bare king", 1116,-1116,1116, -6,-6, 0,0},
    {"4k3/8/8/8/8/8/8/1NB1K3 w - - 0 1", "bishop and knight against a bare king", 786,-786,786, -6,-6, 0,0},
    {"8/8/8/8/8/2k5/8/K6Q w - - 0 1", "queen against a bare king, the king far", 1524,-1524,1524, -6,-6, 0,0},
    {"k7/8/1K6/8/8/8/8/7R b - - 0 1", "rook against a bare king in the corner, the weak side to move", -1030,1030,-1030, -6,-6, 0,0},
    {"8/8/8/8/4k3/8/4P3/4K3 w - - 0 1", "king and pawn against king", 5,-5,5, -6,-6, 0,0},
    {"8/8/8/4k3/8/8/P7/K7 b - - 0 1", "king and rook pawn against king", -10,10,-10, -6,-6, 0,0},
    {"8/8/8/3k4/8/8/8/2NNK3 w - - 0 1", "two knights against a bare king", 0,0,0, -6,-6, 0,0},
    {"4k3/8/8/8/8/8/8/3RKB2 w - - 0 1", "rook and bishop, pawnless", 1311,-1311,1311, -6,-6, 0,0},
    {"4k3/8/8/8/8/8/8/2B1K1n1 w - - 0 1", "bishop against knight, pawnless", 0,0,0, 81,32, 0,0},
    {"8/5pk1/6p1/8/8/6P1/5PK1/8 w - - 0 1", "king and pawns, stage of the ending", 10,10,10, 12,12, 0,0},
    {"8/8/1p2k3/p1p2p2/P1P2P2/1P2K3/8/8 w - - 0 1", "blocked pawn ending", 25,-5,-5, 1,-14, 0,0},
    {"2r3k1/5pp1/7p/8/8/1Q5P/5PP1/6K1 w - - 0 1", "queen against rook", 479,-459,479, 0,81, 0,0},
    {"r4rk1/1bq1bppp/p2ppn2/1p6/3NP3/1BN1B3/PPPQ1PPP/2KR3R w - - 0 12", "castled long against castled short", 368,-348,368, 190,182, 0,0},
    {"r1bqr1k1/pp3pbp/2np1np1/2p1p3/2P1P3/2NP1NP1/PP3PBP/R1BQR1K1 w - - 0 10", "fianchettoed bishops, closed centre", 20,0,0, 199,189, 0,0},
    {"6k1/5p1p/6p1/8/8/8/5PPP/4Q1K1 w - - 0 1", "the program's king without its rook pawn's cover", 1115,-1095,1115, -10,-15, 0,0},
    {"6k1/5ppp/8/8/8/8/6PP/5QK1 w - - 0 1", "a king on a wing without one shield pawn", 985,-965,985, -20,5, 0,0},
    {"1k6/ppp5/8/8/8/8/8/3QK3 w - - 0 1", "a king zone around b8 for the queen", 615,-595,615, -242,-47, 0,0},
    {"4r1k1/5ppp/8/8/8/8/5PPP/4R1K1 w - - 0 1", "rooks facing on an open file", 10,10,10, 64,64, 1,1},
    {"4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1", "kings and pawns, kings on their start squares having moved", 10,10,10, -6,-6, 0,0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w KQkq - 0 1", "one side short of two pieces", -716,736,-716, 59,80, 0,0},
    {"3q2k1/5ppp/8/8/8/8/1PP5/1K6 w - - 0 1", "the king on the b-file without its a-pawn, a queen against it", -1299,1319,-1569, -364,-255, 0,0},
    {"4k3/4p3/8/8/8/8/8/2n1K3 w - - 0 1", "a bare king against a knight and a pawn", -473,493,-473, -35,-2, 0,0},
    {"r1b3k1/8/8/8/8/8/PPP5/4K3 w - - 0 1", "pawnless rook and bishop a little ahead of three pawns", -264,274,-264, -123,-189, 0,0},
    {"r2q1rk1/pp3ppp/8/3N4/8/8/PP3PPP/R2Q1RK1 w - - 0 1", "a knight outpost with queens and rooks on", 399,-379,399, 139,100, 0,0},
    {"r4rk1/pp3ppp/8/3N4/8/8/PP3PPP/R4RK1 w - - 0 1", "a knight outpost with rooks on", 416,-396,416, 156,100, 0,0},
    {"6k1/pp3ppp/2b5/3N4/8/8/PP3PPP/3B2K1 w - - 0 1", "a knight outpost, bishops on", 407,-387,407, 30,-17, 1,0},
    {"6k1/pp3ppp/4n3/8/3B4/8/PP3PPP/R5K1 w - - 0 1", "a bishop outpost with a rook on", 659,-639,659, 50,-44, 1,0},
    {"8/5p2/1P6/8/8/5k2/8/6K1 w - - 0 1", "a free pawn on the sixth: the kings head for its promotion square", 273,-253,273, 150,-113, 0,0},
    {"6k1/6p1/8/8/8/2p5/6P1/1K6 w - - 0 1", "a free Black pawn on its sixth", -82,102,-82, -50,-58, 0,0},
    {"2kr1r2/ppp1nbpp/8/8/8/8/PPPBNPPP/3R1RK1 w - - 0 1", "kings on opposite wings at stage 5: no pawn storm yet", 111,-91,111, 259,258, 0,0},
    {"2kr1r2/pppnnbpp/8/8/8/8/PPBNNPPP/3R1RK1 w - - 0 1", "kings on opposite wings at stage 4: the pawns storm", -1,21,-1, 259,270, 0,0},
    // clang-format on
};

// Fixes the settings the pinned numbers depend on, and scores a position with either side as the
// program.
class EvalPins : public RootEvaluationTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, so that the values below are the ones in force when the test
    // body starts.
    RootEvaluationTest::SetUp();
    settings.evalSwitch = 1;
    // The program's own rammed pawn pays this, so changing the program's side moves 2 * 5 for each
    // rammed pair: the blocked pawn ending has three pairs (a, c and f files) and goes from 25 to
    // -5. Another value here would shift such rows.
    rammedPawnPenalty = 5;
    centrePawnBonus = 5;
  }
  int32_t scoreWithProgram(const std::string& fen, int program) {
    // Both sides are set before the evaluation, which reads them to weigh the program's pieces.
    // The xor relies on the two colours differing only in their lowest bit.
    computerSide = program;
    opponentSide = program ^ 1;
    // setupFen returns the side to move, which is the side the score is for.
    return evaluateAtRoot(setupFen(fen), drawn, inCheck);
  }
};

TEST_F(EvalPins, ScoresOfATableOfPositions) {
  std::string actual;
  bool differs = false;
  for (const Pin& pin : PINS) {
    SCOPED_TRACE(std::string(pin.fen) + ": " + pin.exercises);
    // The order of these three calls matters: pieceScore and enPrise are globals that keep the
    // state of the latest evaluation, and the pinned values belong to program Black with the side
    // as given. That call must stay last, directly before got is filled.
    const int turnedSide = scoreWithProgram(turned(pin.fen), BLACK);
    const int programWhite = scoreWithProgram(pin.fen, WHITE);
    const int programBlack = scoreWithProgram(pin.fen, BLACK);
    const int got[] = {programBlack, turnedSide, programWhite, pieceScore[WHITE], pieceScore[BLACK],
                       enPrise[WHITE], enPrise[BLACK]};
    const int want[] = {pin.programBlack, pin.turnedSide, pin.programWhite, pin.whitePieces,
                        pin.blackPieces, pin.whiteHanging, pin.blackHanging};
    // Both arrays must stay equally long and in the same order. The index in a failure message
    // names the column: 0 to 2 the scores, 3 and 4 the piece scores, 5 and 6 the hanging counts.
    for (size_t k = 0; k < std::size(got); ++k) {
      // EXPECT rather than ASSERT, so one wrong value does not hide the remaining ones, and the
      // replacement table below is built to its end.
      EXPECT_EQ(got[k], want[k]) << "value " << k;
      differs = differs || got[k] != want[k];
    }
    // Writes the row as a PINS initialiser with the values just computed, matching rows included,
    // so the output can stand in for the whole table. The strings are copied without escaping, so
    // a quote or backslash in a description would not survive.
    actual += std::string("    {\"") + pin.fen + "\", \"" + pin.exercises + "\", " +
              std::to_string(got[0]) + "," + std::to_string(got[1]) + "," + std::to_string(got[2]) +
              ", " + std::to_string(got[3]) + "," + std::to_string(got[4]) + ", " +
              std::to_string(got[5]) + "," + std::to_string(got[6]) + "},\n";
  }
  // Printed once after all rows, and only on a mismatch. Accept the new numbers only when the
  // evaluation was meant to change.
  if (differs) std::printf("%s", actual.c_str());
}

}  // namespace
