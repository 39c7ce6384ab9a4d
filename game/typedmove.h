#pragma once
// A move of the game given as text (typed at the console, sent by a front end, read from a
// game): found among the legal moves of its side, made, and kept in the game record.

#include <functional>

#include "position/makemove.h"
#include "position/types.h"

enum class MoveFault {
  None,
  NoKings,  // an edited board without one king a side has no legal moves to find
  RecordFull,  // the record holds no more typed moves
  NotOneMatch,  // the text names no generated move, or more than one
  KingLeftAttacked,  // the move would leave the mover's king attacked
};

// Whether the generated move is the one the text names.
using MoveNaming = std::function<bool(const TreeEntry&)>;

// Finds the one move of side among its generated moves (the move tree's ply 2) that named
// accepts and makes it; a move that would leave side's king attacked is taken back and
// refused. With keep the move becomes a move of the game (see keepGameMove; the time it took
// is the caller's to book); without, it stays on the board for the caller to take back with
// unmakeMove(side, made, undo). On a fault the game is as it was.
MoveFault playNamedMove(int side, const MoveNaming& named, bool keep, TreeEntry& made, UndoInfo& undo);

constexpr int PARSE_PLAY = 0;
constexpr int PARSE_TRY = 1;
constexpr int PARSE_TAKE_BACK = 2;

// The user's move, typed for opponentSide in one of the five forms (position/notation.h):
// PARSE_PLAY makes the one legal move the text names and enters it in the game record;
// PARSE_TRY makes it until PARSE_TAKE_BACK. A move that cannot be played is reported with
// typed, the word as the user wrote it (default: text); a try reports nothing.
int parseTypedMove(const char* text, int mode, Move& move, const char* typed = nullptr);
