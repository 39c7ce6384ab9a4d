#include "game/typedmove.h"

#include <cstdio>

#include "base/catalogue.h"
#include "position/board.h"
#include "position/legality.h"
#include "position/movegen.h"
#include "position/notation.h"

namespace {

constexpr int TYPED_MOVE_PLY = 2;  // the root list at ply 1 is left alone

// The move a try (PARSE_TRY) left on the board, for its take-back.
TreeEntry triedMove{};
UndoInfo triedUndo{};
bool tryOutstanding = false;

}  // namespace

MoveFault playNamedMove(int side, const MoveNaming& named, bool keep, TreeEntry& made, UndoInfo& undo) {
  // Without one king a side the move generator has no king to guard.
  if (!hasOneKingEach()) return MoveFault::NoKings;
  generateLegalMoves(side, TYPED_MOVE_PLY);
  int matches = 0;
  TreeEntry chosen{};
  for (int i = plyStart[TYPED_MOVE_PLY]; i < plyStart[TYPED_MOVE_PLY + 1]; ++i) {
    if (!named(moveTree[i])) continue;
    ++matches;
    chosen = moveTree[i];
  }
  if (matches != 1) return MoveFault::NotOneMatch;
  const UndoInfo undone = makeMove(side, chosen);
  if (squareAttacked(pieceSquares[side][0], side ^ 1)) {
    unmakeMove(side, chosen, undone);
    return MoveFault::KingLeftAttacked;
  }
  if (keep) keepGameMove(chosen);
  made = chosen;
  undo = undone;
  return MoveFault::None;
}

int parseTypedMove(const char* text, int mode, Move& move, const char* typed) {
  if (typed == nullptr) typed = text;
  move = 0;
  if (mode == PARSE_TAKE_BACK) {
    if (tryOutstanding) {
      unmakeMove(opponentSide, triedMove, triedUndo);
      tryOutstanding = false;
    }
    return 0;
  }
  const bool play = mode == PARSE_PLAY;
  // The record holds MAX_GAME_MOVES game moves and the search line behind them; a typed
  // move beyond that would run off its end.
  const MoveFault full = !hasOneKingEach() ? MoveFault::NoKings
                         : gameLength >= MAX_GAME_MOVES ? MoveFault::RecordFull
                                                        : MoveFault::None;
  TreeEntry made{};
  UndoInfo undo{};
  const MoveFault fault =
      full != MoveFault::None
          ? full
          : playNamedMove(opponentSide, [text](const TreeEntry& entry) { return textNamesMove(text, entry); }, play,
                          made, undo);
  // A try is the program's own guess at the reply; a miss there is no fault of the user's
  // and must not read to a front end as the rejection of a move it sent.
  switch (fault) {
    case MoveFault::None:
      break;
    case MoveFault::NoKings:
    case MoveFault::KingLeftAttacked:
      if (play) {
        printMessage(fault == MoveFault::NoKings ? 9 : 77);
        std::fputs("\n", stdout);
      }
      return 0;
    case MoveFault::RecordFull:
      if (play) std::printf("%s\n", message(80));
      return 0;
    case MoveFault::NotOneMatch:
      if (play) printMessage(75, typed);
      return 0;
  }
  if (!play) {
    triedMove = made;
    triedUndo = undo;
    tryOutstanding = true;
    return 1;
  }
  move = makeMoveCode(made.from, made.to);
  moveToText(made.from, made.to, 0);
  return 1;
}
