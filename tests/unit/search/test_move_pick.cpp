// The move loop's picking order against pickBest applied step after step: the same entries
// in the same places after every step, over random lists of every length a node can have,
// with the writes the search makes between two picks (the searched entry's new score, the
// lists of the children above the node's last entry).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "position/board.h"
#include "search/movepick.h"
#include "search/search.h"

namespace {

enum class Picker { Plain, Packed };

// What one step left in the node's place: the entry and whether the pick swapped.
struct Step {
  int16_t from, to, score;
  int swapped;
  bool operator==(const Step&) const = default;
  friend void PrintTo(const Step& s, std::ostream* out) {
    *out << "from " << s.from << " to " << s.to << " score " << s.score << " swapped " << s.swapped;
  }
};

// Ordering scores full of ties, with mate-in-one scores that the picks pass over and the
// ends of the 16-bit range.
int16_t randomScore(std::mt19937& random) {
  static const int16_t pool[] = {MATE_IN_ONE, MATE_IN_ONE, MATE_IN_ONE - 1, MATE_IN_ONE + 1,
                                 INT16_MIN,   INT16_MAX,   -32000,          -12000,
                                 -1,          0,           0,               1,
                                 5,           5,           5,               100,
                                 100,         350,         -350};
  switch (random() % 3) {
    case 0: return pool[random() % (sizeof pool / sizeof pool[0])];
    case 1: return static_cast<int16_t>(static_cast<int>(random() % 9) - 4);
    default: return static_cast<int16_t>(random());
  }
}

void fillList(int first, int last, std::mt19937& random) {
  for (int k = first; k <= last; ++k) {
    moveTree[k] = TreeEntry{};
    moveTree[k].from = static_cast<int16_t>(k);
    moveTree[k].to = static_cast<int16_t>(random() % 64);
    moveTree[k].score = randomScore(random);
  }
}

// A node's move loop over first..last, all its moves searched. Between two steps the entry
// just taken gets its searched score and, now and then, a child builds and walks its own
// list above last, as the search does.
void walkNode(Picker picker, int first, int last, int childLevels, std::mt19937& random,
              std::vector<Step>& steps) {
  for (int i = first; i <= last; ++i) {
    int swapped;
    if (picker == Picker::Plain)
      swapped = pickBest(i, last);
    else
      swapped = i == first ? pickFirstMove(i, last) : pickNextMove(i, last);
    const TreeEntry& taken = moveTree[i];
    steps.push_back({taken.from, taken.to, taken.score, swapped});
    moveTree[i].score = randomScore(random);
    const int room = MOVE_TREE_SIZE - 1 - last;
    if (childLevels > 0 && room > 0 && random() % 4 == 0) {
      const int childLast = last + 1 + static_cast<int>(random() % std::min(room, 60));
      fillList(last + 1, childLast, random);
      walkNode(picker, last + 1, childLast, childLevels - 1, random, steps);
    }
  }
}

// Both pickers on the same list with the same writes between steps.
void expectSameOrder(int first, int last, uint32_t seed, int childLevels) {
  std::vector<Step> plain, packed;
  for (Picker picker : {Picker::Plain, Picker::Packed}) {
    std::mt19937 random(seed);
    fillList(first, last, random);
    walkNode(picker, first, last, childLevels, random, picker == Picker::Plain ? plain : packed);
  }
  ASSERT_EQ(plain.size(), packed.size());
  for (size_t s = 0; s < plain.size(); ++s)
    ASSERT_EQ(plain[s], packed[s]) << "seed " << seed << " first " << first << " last " << last
                                   << " step " << s;
}

TEST(MovePick, TheOrderOfPickBestStepAfterStep) {
  std::mt19937 random(17);
  for (int round = 0; round < 1200; ++round) {
    const int length = 1 + static_cast<int>(random() % 218);
    const int first = static_cast<int>(random() % (MOVE_TREE_SIZE - 400));
    expectSameOrder(first, first + length - 1, static_cast<uint32_t>(random()), 2);
  }
}

// Lists that end at the end of the move tree, where no spare entries follow.
TEST(MovePick, ListsAtTheEndOfTheTree) {
  for (int length = 1; length <= 218; ++length)
    expectSameOrder(MOVE_TREE_SIZE - length, MOVE_TREE_SIZE - 1, static_cast<uint32_t>(length), 0);
}

// Lists of one score: nothing moves, however long.
TEST(MovePick, EqualScoresKeepTheirPlaces) {
  for (int16_t score : {int16_t{0}, int16_t{MATE_IN_ONE}, int16_t{INT16_MIN}, int16_t{INT16_MAX}}) {
    for (int k = 0; k < 40; ++k) {
      moveTree[k] = TreeEntry{};
      moveTree[k].from = static_cast<int16_t>(k);
      moveTree[k].score = score;
    }
    for (int i = 0; i < 40; ++i) {
      ASSERT_EQ(i == 0 ? pickFirstMove(0, 39) : pickNextMove(i, 39), 0) << score;
      ASSERT_EQ(moveTree[i].from, i) << score;
    }
  }
}

}  // namespace
