// The program's move in the game: playing the move the search chose, or claiming the draw
// that stands instead, announcing it, keeping it in the game record and charging the clock.

#include "game/playmove.h"

#include <cstdint>

#include "base/catalogue.h"
#include "base/settings.h"
#include "eval/evaluate.h"
#include "position/board.h"
#include "position/legality.h"
#include "position/makemove.h"
#include "position/notation.h"
#include "search/clock.h"
#include "search/reporter.h"
#include "search/scores.h"
#include "search/search.h"
#include "search/selection.h"

Resignation resignation;

namespace {

// No sequence of moves can mate: no pawns, and a single minor piece at most against a bare
// king, or a bishop each on squares of one colour. A minor piece each otherwise (a knight
// against a bishop, say) can still mate with the loser's help, so that is no draw to declare:
// a front end takes such a claim for a false one and forfeits the game.
bool mateIsImpossible() {
  if (pawnMaterial[WHITE] != 0 || pawnMaterial[BLACK] != 0 || material[WHITE] >= 1750 ||
      material[BLACK] >= 1750)
    return false;
  // Each side has its king and at most one knight or bishop.
  if (pieceCount[WHITE] == 0 || pieceCount[BLACK] == 0) return true;
  const int white = pieceSquares[WHITE][1], black = pieceSquares[BLACK][1];
  auto shade = [](int s) { return ((s & 7) + (s >> 3)) & 1; };
  return pieceAt[white] == BISHOP && pieceAt[black] == BISHOP && shade(white) == shade(black);
}

// A capture or a pawn move starts a new fifty-move count.
bool startsNewCount(const TreeEntry& move) {
  return (move.flags & CAPTURE) || pieceAt[move.from] == PAWN;
}

}  // namespace

void playChosenMove(int side) {
  resignation = Resignation{};
  TreeEntry& chosen = moveTree[0];
  const bool noMove = rootScore == NO_MOVE_SCORE;

  // 1. Play the move, unless there is none or a draw already stands on the board. A third
  //    repetition is claimed, not played past, even by a move that would draw again: the
  //    opponent may already count the game as over and refuse another move. Fifty moves
  //    without a capture or a pawn move are claimed only when the program would not do
  //    better: its move starts no new count and scores no more than a draw.
  //    A full game record takes no move either. No game played with the fifty-move claim
  //    gets there, so a draw standing is claimed first; without one (moves typed in force
  //    mode past fifty moves) the program cannot go on and resigns, the one result a front
  //    end takes as true whatever the board.
  bool played = false;
  const bool recordFull = gameLength >= MAX_GAME_MOVES;
  const bool fiftyMovesStand =
      !noMove && fiftyMovesBehind() &&
      (recordFull || (!startsNewCount(chosen) && rootScore <= -int32_t{contempt}));
  const bool resigns = recordFull && !noMove && !fiftyMovesStand && rootRepetitions <= 1;
  if (noMove || recordFull || rootRepetitions > 1 || fiftyMovesStand) {
    if (!(chosen.flags & DRAW)) chosen.score = static_cast<int16_t>(rootScore);
    if (fiftyMovesStand) {
      chosen.flags |= DRAW_FLAGS;
      resultText = message(58);
    }
    if (resigns) settings.gameOver = 1, resignation = {side, gameLength};
  } else {
    makeMove(side, chosen);
    played = true;
    if (settings.materialDraw && mateIsImpossible()) {
      chosen.flags |= DRAW;
      resultText = message(224);
    } else if (pieceCount[WHITE] == 0 && pieceCount[BLACK] == 0) {
      chosen.flags |= DRAW;
      resultText = message(88);
    }
  }

  // 2. What the move leaves behind.
  recountRootRepetitions();
  if (gameLength > 0) {
    const GameEntry& last = gameRecord[gameLength];
    if ((last.flags & CAPTURE) && last.capturedPiece == KING) {
      settings.kingCaptured = 1;
      settings.gameOver = 1;
    }
  }
  if (timeControlActive) checkClock(CLOCK_RESTART);
  if (rootRepetitions > 1) chosen.flags |= DRAW_FLAGS;
  // A move that was not played is not announced.
  if (!played) clearMoveTexts();
  if (noMove) settings.gameOver = 1;
  if (rootScore == MATE_AT_ROOT) settings.gameOver = 1;

  // 3. Announce. The announcement names the winner by the program's colour; when the
  //    program moves for the user's side (both-sides play) the roles swap for it.
  const bool forUser = side != computerSide;
  const ChosenMove announced{coordinateText,
                             chosen.score,
                             (chosen.flags & DRAW) != 0,
                             settings.gameOver != 0,
                             settings.kingCaptured != 0,
                             forUser ? opponentSide : computerSide,
                             forUser ? computerSide : opponentSide,
                             searchStatistics()};
  searchReporter->moveChosen(announced);
  if (resigns) searchReporter->resigned(side);
  if (settings.gameOver) expectReply(0);

  if (played) {
    // 4. A pawn move, capture, castling or promotion can never be repeated past.
    keepGameMove(chosen);
    // 5. The game record keeps how the move was found.
    noteSearchFigures(rootScore, nodeCount, (elapsedTime + 50) / 100, iterationDepth);
  }

  // 6. Charge the clock.
  bookProgramMove(side);

  // 7. A draw of any kind ends the game, and so does the move limit.
  forgetIterations();
  if ((chosen.flags & DRAW) || recordFull) {
    settings.gameOver = 1;
    expectReply(0);  // nothing to think about on the opponent's time
  }
}

void chooseMove(int side, int mode) {
  if (selectMove(side, mode)) playChosenMove(side);
}
