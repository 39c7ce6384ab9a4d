// The position put aside and given back: every byte of the position record and the two
// generator values beside it come back, whatever was played on the board in between.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "game/snapshot.h"
#include "position/board.h"
#include "position/movegen.h"
#include "tests/unit/fixture.h"
#include "tests/unit/randomgames.h"

namespace {

using namespace fixture;

class Snapshot : public GameTest {
 protected:
  static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(startSuite("snapshot")); }

  // The position record's bytes. Its gaps between fields are filled with one pattern before
  // anything is set, so that only the fields can differ.
  static std::vector<unsigned char> bytesOfPosition() {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&positionState);
    return std::vector<unsigned char>(bytes, bytes + sizeof positionState);
  }

  // Plays a random game of up to plies moves from the FEN, each kept in the record.
  static void playFrom(const char* fen, std::mt19937& random, int plies) {
    int side = setupForUser(fen);
    plyStart[1] = plyStart[2] = 0;  // the moves are generated at ply 2
    playRandomGame(side, random, plies, [](int, int) { return true; }, AnyMove{}, RandomGameRules{2, true, false});
  }
};

TEST_F(Snapshot, EveryPartOfThePositionComesBack) {
  std::mt19937 random(3);
  std::memset(static_cast<void*>(&positionState), 0x5a, sizeof positionState);
  playFrom("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", random, 30);
  for (int16_t& score : squareScore) score = static_cast<int16_t>(random());
  positionalDelta = 123;
  lastDestination = 17;
  hashMove = 0x0c1c;
  generatedMoves = 4567;
  const std::vector<unsigned char> saved = bytesOfPosition();

  const auto snapshot = std::make_unique<PositionSnapshot>();
  takeSnapshot(*snapshot);
  playFrom("4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1", random, 20);
  computerSide = WHITE;
  opponentSide = BLACK;
  hashMove = 0;
  generatedMoves = 0;
  ASSERT_NE(bytesOfPosition(), saved);
  giveSnapshot(*snapshot);
  EXPECT_EQ(bytesOfPosition(), saved);
  EXPECT_EQ(hashMove, 0x0c1c);
  EXPECT_EQ(generatedMoves, 4567);
}

TEST_F(Snapshot, AKeeperGivesThePositionBackWhenItGoes) {
  std::mt19937 random(5);
  std::memset(static_cast<void*>(&positionState), 0x5a, sizeof positionState);
  playFrom("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", random, 12);
  const std::vector<unsigned char> saved = bytesOfPosition();
  {
    PositionKeeper keeper;
    EXPECT_EQ(keeper.saved().position.gameLength, gameLength);
    playFrom("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", random, 40);
    ASSERT_NE(bytesOfPosition(), saved);
  }
  EXPECT_EQ(bytesOfPosition(), saved);
}

}  // namespace
