// The fast forms of the hot paths against plain walks of the move tables, over the nodes of
// random games: the bit sets of the board, the attack test, the attack maps, the ray scan
// and the piece scores taken kind by kind.

#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "eval/evaluate.h"
#include "eval/examine.h"
#include "eval/pieces.h"
#include "position/bitboards.h"
#include "position/legality.h"
#include "position/makemove.h"
#include "search/search.h"
#include "search/ttable.h"
#include "tests/unit/fixture.h"
#include "tests/unit/randomgames.h"

namespace {

using namespace fixture;

// The attack map as the move tables walk it, piece by piece from the last slot.
void walkedAttackMap(int side, int32_t map[64]) {
  for (int s = 0; s < 64; ++s) map[s] = 0;
  for (int slot = pieceCount[side]; slot >= 0; --slot) {
    const int from = pieceSquares[side][slot];
    const int type = pieceAt[from];
    const int32_t bit = attackBit[type];
    if (isSlider[type]) {
      int q = rayStep[type][from][from];
      while (q != from) {
        map[q] = (map[q] + 1) | bit;
        q = pieceAt[q] == NO_PIECE ? rayStep[type][from][q] : rayJump[type][from][q];
      }
    } else {
      const int table = moveType[side][type];
      for (int q = rayJump[table][from][from]; q != from; q = rayJump[table][from][q])
        map[q] = (map[q] + 1) | bit;
    }
  }
}

// The ray scan of a bishop or rook as the move tables walk it.
RayScan walkedRayScan(int square, int pieceType) {
  const int side = colorAt[square];
  const int enemy = side ^ 1;
  const int32_t* own = attackMap[side];
  const int32_t* opp = attackMap[enemy];
  RayScan scan{0, 0};
  int candidate = -1;
  int u = rayStep[pieceType][square][square];
  while (u != square) {
    scan.bonus += kingZoneBonus[side][u];
    const int next = rayStep[pieceType][square][u];
    const int nextRay = rayJump[pieceType][square][u];
    const bool lastOnRay = next == nextRay;
    if (pieceAt[u] == NO_PIECE) {
      ++scan.mobility;
      if (lastOnRay) candidate = -1;
      u = next;
      continue;
    }
    if (candidate < 0) {
      if (pieceAt[u] != PAWN && pieceAt[u] != KING && !lastOnRay) {
        candidate = u;
        u = next;
      } else {
        u = nextRay;
      }
      continue;
    }
    if (colorAt[u] == enemy && (pieceAt[u] > pieceType || opp[u] == 0)) {
      if (colorAt[candidate] == enemy) {
        scan.bonus += pinBonus;
        if (opp[candidate] == 0 || own[candidate] > attackBit[pieceAt[candidate]] + 1)
          enPrise[enemy] += 1;
      } else {
        scan.bonus += batteryBonus;
      }
    }
    candidate = -1;
    u = nextRay;
  }
  return scan;
}

// The captures of the sliders as the move tables walk their rays, in list order: origin,
// target and the cheap ordering score.
using Capture = std::tuple<int, int, int16_t>;
std::vector<Capture> walkedSliderCaptures(int side) {
  std::vector<Capture> captures;
  for (int slot = 0; slot <= pieceCount[side]; ++slot) {
    const int from = pieceSquares[side][slot];
    const int type = pieceAt[from];
    if (!isSlider[type]) continue;
    for (int q = rayStep[type][from][from]; q != from;) {
      if (colorAt[q] == NEUTRAL) {
        q = rayStep[type][from][q];
        continue;
      }
      if (colorAt[q] != side)
        captures.emplace_back(from, q, static_cast<int16_t>(pieceValue[pieceAt[q]] + squareScore[q] - type));
      q = rayJump[type][from][q];
    }
  }
  return captures;
}

std::vector<Capture> generatedSliderCaptures(int side) {
  plyStart[1] = 0;
  generateCaptures(side, 1);
  std::vector<Capture> captures;
  for (int i = plyStart[1]; i < plyStart[2]; ++i) {
    const TreeEntry& m = moveTree[i];
    if (isSlider[pieceAt[m.from]]) captures.emplace_back(m.from, m.to, m.score);
  }
  return captures;
}

// The piece scores taken in list order through the scorer table.
struct ListScores {
  int32_t pieceScore[2] = {0, 0};
  int32_t enPrise[2] = {0, 0};
  int16_t squareScore[64] = {};
};

ListScores scoresInListOrder(int sideToMove) {
  ListScores result;
  enPrise[WHITE] = enPrise[BLACK] = 0;
  for (int s = WHITE; s <= BLACK; ++s) {
    for (int slot = pieceCount[s]; slot >= 0; --slot) {
      const int square = pieceSquares[s][slot];
      const int32_t value = pieceScorers[pieceAt[square]](square, sideToMove);
      result.squareScore[square] = static_cast<int16_t>(value);
      result.pieceScore[s] += value;
    }
  }
  result.enPrise[WHITE] = enPrise[WHITE];
  result.enPrise[BLACK] = enPrise[BLACK];
  return result;
}

int32_t countInList(int side, int type) {
  int32_t n = 0;
  for (int slot = 1; slot <= pieceCount[side]; ++slot) n += pieceAt[pieceSquares[side][slot]] == type;
  return n;
}

class FastPaths : public ::testing::Test {
 protected:
  void SetUp() override { buildTables(); }

  // Every check at the current node, with side to move.
  void checkNode(int side, const std::string& where) {
    ASSERT_TRUE(positionIsConsistent()) << where;  // the bit sets included
    for (int square = 0; square < 64; ++square)
      for (int attacker = WHITE; attacker <= BLACK; ++attacker)
        ASSERT_EQ(attackedFrom(square, attacker), squareAttacked(square, attacker) == 1)
            << where << " square " << square << " attacker " << attacker;
    for (int mover = WHITE; mover <= BLACK; ++mover)
      ASSERT_EQ(generatedSliderCaptures(mover), walkedSliderCaptures(mover)) << where << " side " << mover;

    int32_t walked[2][64];
    for (int s = WHITE; s <= BLACK; ++s) {
      walkedAttackMap(s, walked[s]);
      buildAttackMap(s, attackMap[s]);
      ASSERT_EQ(0, std::memcmp(walked[s], attackMap[s], sizeof walked[s])) << where;
    }
    // The scorers need both kings; a random line never takes one (its moves are legal).
    computePositionScore(side);
    for (int s = WHITE; s <= BLACK; ++s) {
      EXPECT_EQ(knightCount[s], countInList(s, KNIGHT)) << where;
      EXPECT_EQ(bishopCount[s], countInList(s, BISHOP)) << where;
      EXPECT_EQ(rookCount[s], countInList(s, ROOK)) << where;
      EXPECT_EQ(queenCount[s], countInList(s, QUEEN)) << where;
    }
    const int32_t kindEnPrise[2] = {enPrise[WHITE], enPrise[BLACK]};
    int16_t kindSquareScore[64];
    std::memcpy(kindSquareScore, squareScore, sizeof kindSquareScore);
    const ListScores list = scoresInListOrder(side);
    int32_t kindSum[2] = {0, 0};
    for (int square = 0; square < 64; ++square) {
      if (colorAt[square] == NEUTRAL) continue;
      ASSERT_EQ(kindSquareScore[square], list.squareScore[square]) << where << " " << square;
      kindSum[colorAt[square]] += kindSquareScore[square];
    }
    for (int s = WHITE; s <= BLACK; ++s) {
      EXPECT_EQ(kindEnPrise[s], list.enPrise[s]) << where;
      EXPECT_EQ(kindSum[s], list.pieceScore[s]) << where;
    }
    for (int square = 0; square < 64; ++square) {
      for (int type : {BISHOP, ROOK}) {
        if (colorAt[square] == NEUTRAL) continue;
        enPrise[WHITE] = enPrise[BLACK] = 0;
        const RayScan fast = scanRays(square, type);
        const int32_t fastEnPrise[2] = {enPrise[WHITE], enPrise[BLACK]};
        enPrise[WHITE] = enPrise[BLACK] = 0;
        const RayScan walked = walkedRayScan(square, type);
        ASSERT_EQ(fast.bonus, walked.bonus) << where << " square " << square;
        ASSERT_EQ(fast.mobility, walked.mobility) << where << " square " << square;
        ASSERT_EQ(fastEnPrise[WHITE], enPrise[WHITE]) << where << " square " << square;
        ASSERT_EQ(fastEnPrise[BLACK], enPrise[BLACK]) << where << " square " << square;
      }
    }
  }
};

// Random games from a few starting points, every node checked, with captures, castling,
// en passant and promotions along the way.
TEST_F(FastPaths, AgreeWithTheTableWalksOverRandomGames) {
  const char* starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1",
  };
  std::mt19937 random(17);
  int nodes = 0;
  for (const char* fen : starts) {
    for (int game = 0; game < 6; ++game) {
      int side = setupFen(fen);
      stage = -1;
      surveyPosition();
      nodes += playRandomGame(side, random, 120, [&](int toMove, int move) {
        checkNode(toMove, std::string(fen) + " move " + std::to_string(move));
        return !HasFatalFailure();
      });
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(nodes, 1000);
}

// Taking a move back restores the bit sets with the board, also for the special moves.
TEST_F(FastPaths, BitSetsFollowEveryKindOfMove) {
  struct Case {
    const char* fen;
    const char* move;
    int flags;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", CASTLE},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", CASTLE},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", CAPTURE | EN_PASSANT},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8", CAPTURE | PROMOTE | KNIGHT},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", PROMOTE | QUEEN},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", CAPTURE},
  };
  for (const Case& c : cases) {
    const int side = setupFen(c.fen);
    const uint64_t colors[2] = {colorBits[WHITE], colorBits[BLACK]};
    uint64_t pieces[8];
    std::memcpy(pieces, pieceBits, sizeof pieces);
    const TreeEntry entry = entryOf(c.move, c.flags);
    const UndoInfo undo = makeMove(side, entry);
    EXPECT_TRUE(positionIsConsistent()) << c.fen;
    unmakeMove(side, entry, undo);
    EXPECT_TRUE(positionIsConsistent()) << c.fen;
    EXPECT_EQ(colors[WHITE], colorBits[WHITE]) << c.fen;
    EXPECT_EQ(colors[BLACK], colorBits[BLACK]) << c.fen;
    EXPECT_EQ(0, std::memcmp(pieces, pieceBits, sizeof pieces)) << c.fen;
  }
}

// The selection of the next move against its literal reading: the first later entry that
// beats entry first and every earlier candidate, 9999 passed over. Ties, 9999 and short
// lists are where a faster scan could go wrong.
TEST_F(FastPaths, PickBestTakesTheFirstHighestLaterEntry) {
  std::mt19937 random(4);
  const int16_t pool[] = {-20000, -32000, -5, 0, 3, 3, 7, 9999, 9999, 9998, 120, -12000};
  for (int round = 0; round < 20000; ++round) {
    const int first = static_cast<int>(random() % 5);
    const int last = first + static_cast<int>(random() % 9) - 1;  // may be below first + 1
    for (int j = first; j <= last + 1; ++j) {
      moveTree[j] = TreeEntry{};
      moveTree[j].score = pool[random() % (sizeof pool / sizeof pool[0])];
      moveTree[j].from = static_cast<int16_t>(j);
    }
    int best = moveTree[first].score, expected = -1;
    for (int j = first + 1; j <= last; ++j)
      if (moveTree[j].score > best && moveTree[j].score != 9999) best = moveTree[j].score, expected = j;
    const int firstFrom = moveTree[first].from;
    const int moved = pickBest(first, last);
    ASSERT_EQ(moved, expected >= 0 ? 1 : 0) << round;
    if (expected >= 0) {
      ASSERT_EQ(moveTree[first].from, expected) << round;
      ASSERT_EQ(moveTree[expected].from, firstFrom) << round;
    } else {
      ASSERT_EQ(moveTree[first].from, firstFrom) << round;
    }
  }
}

// The table index without a division: the same remainder for any key and table size.
TEST_F(FastPaths, RemainderWithoutDivisionIsExact) {
  std::mt19937 random(9);
  const uint32_t sizes[] = {1, 2, 3, 7, 8001, 8000, 65536, 1000003, 2147483647u, 4294967295u};
  const uint32_t keys[] = {0, 1, 8000, 8001, 4294967295u, 4294967294u, 2147483648u};
  for (uint32_t size : sizes) {
    const uint64_t magic = remainderMagic(size);
    for (uint32_t key : keys) ASSERT_EQ(fastRemainder(key, magic, size), key % size) << key << " " << size;
    for (int k = 0; k < 20000; ++k) {
      const uint32_t key = static_cast<uint32_t>(random());
      ASSERT_EQ(fastRemainder(key, magic, size), key % size) << key << " " << size;
    }
  }
  for (int k = 0; k < 20000; ++k) {
    const uint32_t size = static_cast<uint32_t>(random()) | 1u;
    const uint32_t key = static_cast<uint32_t>(random());
    ASSERT_EQ(fastRemainder(key, remainderMagic(size), size), key % size) << key << " " << size;
  }
}

}  // namespace
