// Colour symmetry: a position and its mirror (ranks reversed, colours, side to move,
// castling rights, en passant square and the program's colour exchanged) score the same,
// piece by piece.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <sstream>
#include <string>

#include "eval/evaluate.h"
#include "eval/pieces.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "base/settings.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

// Expects the placement, side, castling and en passant fields in FEN order; the last two default
// to a dash when absent.
std::string mirrorFen(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castling = "-", enPassant = "-", rest;
  in >> placement >> side >> castling >> enPassant;
  // Keeps its leading space, so the counters can be appended to the en passant field unchanged.
  std::getline(in, rest);

  std::string ranks[8];
  int count = 0;
  std::istringstream rows(placement);
  while (count < 8 && std::getline(rows, ranks[count], '/')) ++count;
  std::string mirrored;
  // Takes the ranks in reverse but each rank's characters in order, so files stay put. Changing
  // case swaps the colours, and digits pass through unaltered.
  for (int i = count - 1; i >= 0; --i) {
    for (char c : ranks[i])
      mirrored += std::isupper(static_cast<unsigned char>(c))
                      ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                      : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (i > 0) mirrored += '/';
  }

  std::string rights;
  // Going through the rights in the order KQkq keeps the output in that order: Kkq becomes KQk,
  // not kKQ.
  for (char c : std::string("KQkq")) {
    const char swapped = std::isupper(static_cast<unsigned char>(c))
                             ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                             : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (castling.find(swapped) != std::string::npos) rights += c;
  }
  if (rights.empty()) rights += '-';
  // Reflects the rank digit, so d6 becomes d3; the length test leaves a dash alone.
  if (enPassant.size() == 2) enPassant[1] = static_cast<char>('1' + '8' - enPassant[1]);
  return mirrored + (side == "w" ? " b " : " w ") + rights + " " + enPassant + rest;
}

// Varied positions: openings, middlegames with either castling, checks, endings of every
// kind the bare-king rules know, pawn races.
constexpr const char* POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3",
    "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r2qk2r/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2QK2R w KQkq - 2 7",
    "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 6",
    "2kr3r/ppp1qppp/2n1bn2/2bpp3/4P3/2NP1N2/PPPBBPPP/R2Q1RK1 w - - 0 9",
    "2rq1rk1/pp1bppbp/3p1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 4 12",
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4",
    "r2q1rk1/pp2bppp/2n1bn2/3p4/3N4/2N1B3/PP2BPPP/R2Q1RK1 w - - 0 11",
    "r1b2rk1/pp1p1ppp/1qn1pn2/2b5/2B1P3/2N2N2/PPPB1PPP/R2QK2R w KQ - 6 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2r2rk1/1q3ppp/p3p3/1p1n4/3P4/P2Q1N2/1P3PPP/2RR2K1 b - - 0 22",
    "r3k2r/ppp2ppp/2n1b3/3qN3/3P4/2P5/PP3PPP/R1BQR1K1 b kq - 0 12",
    "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
    "4r1k1/pp3pp1/2p4p/8/2PP4/1P3N1P/P4PP1/4R1K1 b - - 0 24",
    "5rk1/5ppp/8/8/8/8/q4PPP/1R4K1 w - - 0 1",
    "6k1/5ppp/8/8/2q5/8/1Q3PPP/6K1 b - - 0 40",
    "3r2k1/1P3ppp/8/8/8/8/5PPP/6K1 w - - 0 30",
    "1r4k1/5ppp/8/8/8/8/5PPP/1R4K1 w - - 0 1",
    "8/5pk1/6p1/8/3R4/1r4P1/5PK1/8 w - - 0 40",
    "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",
    "3qk3/8/8/8/8/8/8/3QK3 w - - 0 1",
    "7k/8/8/8/8/8/r7/1n2K2B b - - 0 1",
    "8/pp3k2/2p1p3/3pP1p1/3P2P1/2P2K2/PP6/8 w - - 0 35",
    "6k1/pp3ppp/8/8/8/8/PP3PPP/6K1 w - - 0 1",
    "8/p7/1p6/2p5/3P4/4P3/5P2/k6K w - - 0 1",
    "8/8/3k4/3p4/3P4/4K3/8/8 w - - 0 1",
    "8/2k5/8/1P6/8/8/5K2/8 b - - 0 1",
    "8/5k2/8/5P2/8/8/8/5K2 w - - 0 1",
    "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
    "1k6/8/P7/8/8/8/8/K7 w - - 0 1",
    "2k5/8/8/8/8/8/5PPP/6K1 w - - 0 1",
    "8/8/8/8/4k3/8/2K5/3q4 w - - 0 1",
    "k7/8/8/4K3/8/8/7R/8 b - - 0 1",
    "8/8/8/8/8/2b5/1n6/k1K5 w - - 0 1",
    "8/8/8/8/4N3/5K2/8/3B3k b - - 0 1",
};

class Symmetry : public TablesTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // Both evaluations must be repeatable for their scores to be compared exactly.
  void SetUp() override { randomMode = 0; }

  struct Result {
    int32_t score;
    int drawn;
    int inCheck;
    int32_t enPrise[2];
    std::array<int16_t, 64> squareScores;
  };

  static Result evaluateFen(const std::string& fen, int programSide) {
    computerSide = programSide;
    opponentSide = programSide ^ 1;
    const int side = setupFen(fen);
    // The scores are global, so values left by the previous position would otherwise show up on
    // squares this evaluation does not write.
    for (int s = 0; s < 64; ++s) squareScore[s] = 0;
    Result result{};
    result.score = evaluateAtRoot(side, result.drawn, result.inCheck);
    result.enPrise[WHITE] = enPrise[WHITE];
    result.enPrise[BLACK] = enPrise[BLACK];
    // Copied out because the next call overwrites the globals, and the test holds two results at
    // once.
    for (int s = 0; s < 64; ++s) result.squareScores[s] = squareScore[s];
    return result;
  }
};

TEST(MirrorFen, MirrorsEveryField) {
  // Covers uneven castling rights, an en passant square and a change of side in one position, so a
  // fault in the mirror shows here rather than as a false asymmetry in the evaluation.
  EXPECT_EQ(mirrorFen("r3k2r/8/8/3pP3/8/8/8/4K2R w Kkq d6 0 3"),
            "4k2r/8/8/8/3Pp3/8/8/R3K2R b KQk d3 0 3");
}

TEST_P(Symmetry, MirrorScoresTheSame) {
  const std::string fen = GetParam();
  const std::string mirror = mirrorFen(fen);
  // Some terms apply to the program's side only, so each position is tried with the program on
  // either side, and the mirror gives it the opposite colour.
  for (int programSide = WHITE; programSide <= BLACK; ++programSide) {
    const Result a = evaluateFen(fen, programSide);
    const Result b = evaluateFen(mirror, programSide ^ 1);
    // The score is taken from the side to move, which the mirror exchanges as well, so the two
    // must be equal and not opposite in sign.
    EXPECT_EQ(a.score, b.score) << fen << " / " << mirror << ", program plays "
                                << (programSide == WHITE ? "white" : "black");
    EXPECT_EQ(a.drawn, b.drawn) << fen;
    // Compared only as zero or nonzero, since the value itself may differ between the colours.
    EXPECT_EQ(a.inCheck != 0, b.inCheck != 0) << fen;
    // The tallies are indexed by colour, so White's in the position belongs to Black in the
    // mirror.
    EXPECT_EQ(a.enPrise[WHITE], b.enPrise[BLACK]) << fen;
    EXPECT_EQ(a.enPrise[BLACK], b.enPrise[WHITE]) << fen;
    // s ^ 56 flips the three rank bits and keeps the file: square 12 (e2) pairs with 52 (e7).
    // Empty squares are compared too, which relies on the clearing in evaluateFen.
    for (int s = 0; s < 64; ++s)
      EXPECT_EQ(a.squareScores[s], b.squareScores[s ^ 56])
          << fen << ": the piece on square " << s << " scores differently in the mirror";
  }
}

INSTANTIATE_TEST_SUITE_P(Positions, Symmetry, ::testing::ValuesIn(POSITIONS));

}  // namespace
