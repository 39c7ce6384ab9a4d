#pragma once
// Random games for the tests: from a position, legal moves chosen at random, every position
// met handed to the test first.

#include <random>

#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"

namespace fixture {

// How a random game generates its moves and what becomes of them.
struct RandomGameRules {
  int ply = 1;  // the ply of the move tree the legal moves are generated into (1: the root)
  bool keepInRecord = false;  // each move becomes a move of the game (keepGameMove)
  bool endPastFiftyMoves = true;  // the fifty-move rule ends the game
};

// Any of the count legal moves from first on, each alike.
struct AnyMove {
  const TreeEntry& operator()(const TreeEntry* first, int count, std::mt19937& random) const {
    return first[random() % count];
  }
};

// From the position on the board with side to move, plays up to moves random legal moves.
// Before each move visit(side, move number from 0) sees the position; then choose(first,
// count, random) picks one of the legal moves. A visit that returns false ends the game
// there, and so does a position without a legal move (or past the fifty-move rule, unless
// the rules say otherwise). side is left as the side to move at the end; returns the
// positions visited.
template <typename Visit, typename Choose = AnyMove>
int playRandomGame(int& side, std::mt19937& random, int moves, Visit&& visit, Choose&& choose = Choose{},
                   RandomGameRules rules = {}) {
  int visited = 0;
  for (int move = 0; move < moves; ++move) {
    if (!visit(side, move)) return visited;
    ++visited;
    if (rules.ply == 1) plyStart[1] = 0;  // the root list from the start of the tree
    generateLegalMoves(side, rules.ply);
    const int count = plyStart[rules.ply + 1] - plyStart[rules.ply];
    if (count == 0 || (rules.endPastFiftyMoves && fiftyMovesBehind())) break;
    const TreeEntry chosen = choose(moveTree + plyStart[rules.ply], count, random);
    makeMove(side, chosen);
    if (rules.keepInRecord) keepGameMove(chosen);
    side ^= 1;
  }
  return visited;
}

}  // namespace fixture
