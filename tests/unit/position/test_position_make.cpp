// Making and taking back moves: the edge cases of castling, promotion, en passant,
// pawn structure and the game record, and random playouts that check every value.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/fen.h"
#include "position/geometry.h"
#include "position/hashing.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "tests/unit/fixture.h"

namespace {

using namespace fixture;

// Everything a make/unmake pair must give back exactly; piece lists compared as sets.
struct Snapshot {
  // The fields bear the names of the globals they copy, so take() has to write :: for the global.
  // Element types and sizes must match the globals, because the copying and comparing go by bytes.
  int32_t pieceAt[64], colorAt[64], movedCount[64], material[2], pawnMaterial[2], pawnsOnFile[2][8];
  int32_t castled[2], epSquare, lastIrreversible, gameLength, pieceCount[2];
  // The second index is the low byte of a hash key, hence 256 counters for each side.
  int32_t repetitionCount[2][256];
  int16_t squareScore[64];
  uint32_t hashKey, hashCheck;
  std::vector<int> lists[2];
  std::vector<int16_t> bias;

  static Snapshot take() {
    // Nothing is initialised here, so a field added to the struct must be filled below and also
    // listed in differenceFrom; otherwise it holds garbage or is never compared.
    Snapshot s;
    std::memcpy(s.pieceAt, ::pieceAt, sizeof s.pieceAt);
    std::memcpy(s.colorAt, ::colorAt, sizeof s.colorAt);
    std::memcpy(s.movedCount, ::movedCount, sizeof s.movedCount);
    std::memcpy(s.material, ::material, sizeof s.material);
    std::memcpy(s.pawnMaterial, ::pawnMaterial, sizeof s.pawnMaterial);
    std::memcpy(s.pawnsOnFile, ::pawnsOnFile, sizeof s.pawnsOnFile);
    std::memcpy(s.castled, ::castled, sizeof s.castled);
    std::memcpy(s.pieceCount, ::pieceCount, sizeof s.pieceCount);
    std::memcpy(s.repetitionCount, ::repetitionCount, sizeof s.repetitionCount);
    std::memcpy(s.squareScore, ::squareScore, sizeof s.squareScore);
    s.epSquare = ::epSquare;
    s.lastIrreversible = ::lastIrreversible;
    s.gameLength = ::gameLength;
    s.hashKey = ::hashKey;
    s.hashCheck = ::hashCheck;
    for (int c = 0; c < 2; c++) {
      // pieceCount is the index of the last piece, not the number of pieces: a lone king in slot 0
      // has the count 0. Hence the + 1 for the end of the range.
      s.lists[c].assign(::pieceSquares[c], ::pieceSquares[c] + ::pieceCount[c] + 1);
      // Sorting drops the order in the list, and with it the rule that the king stands in slot 0.
      // Tests that care about the king's slot check it by themselves.
      std::sort(s.lists[c].begin(), s.lists[c].end());
    }
    s.bias.assign(::moveBias, ::moveBias + 16384);
    return s;
  }

  // The name of the first value that differs, or "" when all agree.
  std::string differenceFrom(const Snapshot& o) const {
// Comparing bytes lets one macro serve arrays and single values alike, and #field turns the name
// into the text returned. It returns from the enclosing function at the first difference.
#define POSITION_TEST_SAME(field) \
  if (std::memcmp(&field, &o.field, sizeof field) != 0) return #field;
    POSITION_TEST_SAME(pieceAt)
    POSITION_TEST_SAME(colorAt)
    POSITION_TEST_SAME(movedCount)
    POSITION_TEST_SAME(material)
    POSITION_TEST_SAME(pawnMaterial)
    POSITION_TEST_SAME(pawnsOnFile)
    POSITION_TEST_SAME(castled)
    POSITION_TEST_SAME(pieceCount)
    POSITION_TEST_SAME(repetitionCount)
    POSITION_TEST_SAME(squareScore)
    POSITION_TEST_SAME(epSquare)
    POSITION_TEST_SAME(lastIrreversible)
    POSITION_TEST_SAME(gameLength)
    POSITION_TEST_SAME(hashKey)
    POSITION_TEST_SAME(hashCheck)
#undef POSITION_TEST_SAME
    if (lists[0] != o.lists[0] || lists[1] != o.lists[1]) return "piece lists";
    // The vectors hold pointers to their elements, so they are compared with != and not by bytes
    // like the fields above.
    if (bias != o.bias) return "moveBias";
    return "";
  }
};

using MakeMove = TablesTest;

// Makes the move, checks the position, takes it back, and checks that everything
// came back; returns the value handed over for the take-back.
void makeAndTakeBack(int side, const TreeEntry& move) {
  // The snapshot has to be taken before makeMove, and unmakeMove must get the same side and move
  // together with the UndoInfo of that very call.
  const Snapshot before = Snapshot::take();
  const UndoInfo undo = makeMove(side, move);
  // The comparison at the end would miss a mistake that making and taking back commit in opposite
  // directions. Checking the position while the move stands on the board catches it.
  ASSERT_TRUE(positionIsConsistent()) << move.from << "-" << move.to;
  unmakeMove(side, move, undo);
  ASSERT_TRUE(positionIsConsistent());
  // A failed ASSERT leaves only this function. A caller that goes on with the same board has to
  // ask HasFatalFailure() itself.
  ASSERT_EQ(Snapshot::take().differenceFrom(before), "") << move.from << "-" << move.to << " flags " << move.flags;
}

TEST_F(MakeMove, DoubleStepSetsThePassedSquareForOneMove) {
  setupAtRoot("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const UndoInfo e4 = makeMove(WHITE, entryOf("e2e4"));
  // 20 is e3, the square the pawn passed (2 * 8 + 4). It is set although no black pawn stands
  // ready to take there.
  EXPECT_EQ(epSquare, 20);
  const UndoInfo nf6 = makeMove(BLACK, entryOf("g8f6"));
  EXPECT_EQ(epSquare, -1);
  unmakeMove(BLACK, entryOf("g8f6"), nf6);
  // Black's reply had cleared the square, so taking it back must bring the old value back and not
  // leave -1.
  EXPECT_EQ(epSquare, 20);
  const UndoInfo e5 = makeMove(BLACK, entryOf("e7e5"));
  EXPECT_EQ(epSquare, sq("e6"));
  // Moves are taken back in the reverse order of making, each with its own undo value.
  unmakeMove(BLACK, entryOf("e7e5"), e5);
  unmakeMove(WHITE, entryOf("e2e4"), e4);
  EXPECT_EQ(epSquare, -1);
}

TEST_F(MakeMove, RecordAndRepetitionCounters) {
  setupAtRoot("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const uint32_t key = hashKey, check = hashCheck;
  // Fixes the value that entry 1 must hold as prevEpSquare.
  epSquare = -1;
  makeMove(WHITE, entryOf("g1f3"));
  const GameEntry& e = gameRecord[1];
  EXPECT_EQ(gameLength, 1);
  EXPECT_EQ(e.move, code("g1f3"));
  // The entry stores the state before the move: keys, passed square and the start of the
  // reversible stretch. This is what the take-back needs and cannot work out from the board.
  EXPECT_EQ(e.prevHashKey, key);
  EXPECT_EQ(e.prevHashCheck, check);
  EXPECT_EQ(e.prevIrreversible, 1);
  EXPECT_EQ(e.prevEpSquare, -1);
  EXPECT_EQ(e.capturedPiece, NO_PIECE);
  EXPECT_EQ(e.capturedColor, NEUTRAL);
  // The counter belongs to the side that moved and is found by the key from before the move, not
  // by the new one.
  EXPECT_EQ(repetitionCount[WHITE][key & 0xff], 1);
  EXPECT_EQ(lastIrreversible, 1);
  EXPECT_EQ(lastDestination, sq("f3"));
  // The count belongs to the square that was left, not to the piece that moved.
  EXPECT_EQ(movedCount[sq("g1")], 1);
  const uint32_t keyAfterKnight = hashKey;
  makeMove(BLACK, entryOf("d7d5"));  // a pawn move is irreversible
  EXPECT_EQ(lastIrreversible, 2);
  // The position before a pawn move cannot come back, so it is not counted, unlike the one before
  // the knight move above.
  EXPECT_EQ(repetitionCount[BLACK][keyAfterKnight & 0xff], 0);
  EXPECT_EQ(gameRecord[2].prevEpSquare, -1);
  makeMove(WHITE, entryOf("f3e5"));
  // The double step was move 2, but its passed square d6 shows up in entry 3, since an entry keeps
  // the value that held before its own move.
  EXPECT_EQ(gameRecord[3].prevEpSquare, sq("d6"));
}

TEST_F(MakeMove, CastlingMovesTheRook) {
  struct Case {
    int side;
    const char* king;
    const char* rookFrom;
    const char* rookTo;
  };
  const Case cases[] = {{WHITE, "e1g1", "h1", "f1"}, {WHITE, "e1c1", "a1", "d1"},
                        {BLACK, "e8g8", "h8", "f8"}, {BLACK, "e8c8", "a8", "d8"}};
  for (const Case& c : cases) {
    setupAtRoot(c.side == WHITE ? "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1" : "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    const Snapshot before = Snapshot::take();
    // The move names only the king's squares; with the CASTLE flag makeMove has to find and move
    // the rook by itself.
    const TreeEntry move = entryOf(c.king, CASTLE);
    const UndoInfo undo = makeMove(c.side, move);
    EXPECT_EQ(pieceAt[move.to], KING);
    EXPECT_EQ(pieceAt[sq(c.rookTo)], ROOK);
    EXPECT_EQ(colorAt[sq(c.rookTo)], c.side);
    EXPECT_EQ(colorAt[sq(c.rookFrom)], NEUTRAL);
    EXPECT_EQ(colorAt[move.from], NEUTRAL);
    // Slot 0 of the list is the king's and must follow him to the new square.
    EXPECT_EQ(pieceSquares[c.side][0], move.to);
    EXPECT_EQ(castled[c.side], 1);
    EXPECT_EQ(movedCount[move.from], 1);
    // The rook's departure is counted as well as the king's, although the move does not name the
    // rook's square.
    EXPECT_EQ(movedCount[sq(c.rookFrom)], 1);
    EXPECT_EQ(gameRecord[1].capturedPiece, NO_PIECE);
    // Castling is recorded with the mover's own colour beside NO_PIECE, while a quiet move and en
    // passant record NEUTRAL. Code that reads capturedColor must not take this for a captured
    // piece.
    EXPECT_EQ(gameRecord[1].capturedColor, c.side);
    EXPECT_EQ(gameRecord[1].flags, CASTLE);
    EXPECT_EQ(lastIrreversible, 1);
    EXPECT_TRUE(positionIsConsistent());
    unmakeMove(c.side, move, undo);
    EXPECT_EQ(Snapshot::take().differenceFrom(before), "") << c.king;
  }
}

// positionalDelta after a pawn capture is the change in pawn structure plus the square score of
// the victim. The first case gives -15 + 37 = 22. A capture by another piece leaves the structure
// part at 0.
TEST_F(MakeMove, PawnCapturesChangeTheStructureScore) {
  struct Case {
    const char* fen;
    const char* move;
    int expected;  // without the victim's square score
  };
  const Case cases[] = {
      {"4k3/8/8/4p3/3P4/8/8/4K3 w - - 0 1", "d4e5", -15},   // isolated on its new file
      {"4k3/8/8/4p3/3P4/3P4/8/4K3 w - - 0 1", "d4e5", 15},  // undoubles the d-pawns
      {"4k3/8/8/4p3/3P4/8/4P3/4K3 w - - 0 1", "d4e5", -15},  // doubles on e
      {"4k3/8/8/4p3/3P1P2/8/8/4K3 w - - 0 1", "d4e5", 0},   // joins the f-pawn
      {"4k3/8/8/7p/6P1/8/5P2/4K3 w - - 0 1", "g4h5", -15},  // onto the rim
      {"4k3/8/8/4n3/8/8/8/4KQ2 w - - 0 1", "f1e5", 0},      // a piece captures: only the victim's score
  };
  for (const Case& c : cases) {
    setupAtRoot(c.fen);
    const TreeEntry move = entryOf(c.move, CAPTURE);
    // Two different values that are not 0 show which of the scores enters the delta and which one
    // travels.
    squareScore[move.to] = 37;
    squareScore[move.from] = 11;
    const UndoInfo undo = makeMove(WHITE, move);
    EXPECT_EQ(positionalDelta, c.expected + 37) << c.fen;
    // The capture overwrites the score on the destination with 11, so the victim's 37 survives
    // only in the undo value.
    EXPECT_EQ(undo.toScore, 37);
    EXPECT_EQ(undo.fromScore, 11);
    EXPECT_EQ(squareScore[move.to], 11);  // the score travels with the piece
    unmakeMove(WHITE, move, undo);
    EXPECT_EQ(squareScore[move.to], 37);
    EXPECT_EQ(squareScore[move.from], 11);
    // Clears the marks so that they do not reach the next case, whose squares may be others.
    squareScore[move.to] = squareScore[move.from] = 0;
  }
}

TEST_F(MakeMove, PromotionReplacesThePawn) {
  setupAtRoot("1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  // Scores for the pawn and for the knight it may take, set before the snapshot so that the
  // take-backs have to restore them too.
  squareScore[sq("a7")] = 20;
  squareScore[sq("b8")] = 9;
  const Snapshot before = Snapshot::take();
  const TreeEntry queen = entryOf("a7a8", PROMOTE | QUEEN);
  const UndoInfo undo = makeMove(WHITE, queen);
  // The new queen counts 1100 and the pawn that goes 100, which makes 1000. The pawn's 100 also
  // leaves pawnMaterial, which the queen does not enter.
  EXPECT_EQ(material[WHITE], before.material[WHITE] + 1000);
  EXPECT_EQ(pawnMaterial[WHITE], before.pawnMaterial[WHITE] - 100);
  EXPECT_EQ(pawnsOnFile[WHITE][0], 0);
  EXPECT_EQ(pieceAt[sq("a8")], QUEEN);
  // The pawn's square score is given up and the new queen starts without one.
  EXPECT_EQ(positionalDelta, -20);
  // A promotion takes one piece code out of the key and puts another in. There is no term for the
  // side to move; the repetition counters tell the sides apart by their first index.
  EXPECT_EQ(hashKey, before.hashKey ^ hashCodes[WHITE][PAWN][sq("a7")].key ^ hashCodes[WHITE][QUEEN][sq("a8")].key);
  EXPECT_EQ(hashCheck,
            before.hashCheck ^ hashCodes[WHITE][PAWN][sq("a7")].check ^ hashCodes[WHITE][QUEEN][sq("a8")].check);
  EXPECT_TRUE(positionIsConsistent());
  unmakeMove(WHITE, queen, undo);
  EXPECT_EQ(Snapshot::take().differenceFrom(before), "");

  // Taking while promoting: the pawn leaves the a-file for the b-file and is gone.
  const TreeEntry knight = entryOf("a7b8", PROMOTE | KNIGHT | CAPTURE);
  const UndoInfo undo2 = makeMove(WHITE, knight);
  EXPECT_EQ(material[BLACK], before.material[BLACK] - 350);
  // The knight gained counts 350 and the pawn lost 100, so White is up by 250 while Black loses
  // 350.
  EXPECT_EQ(material[WHITE], before.material[WHITE] + 250);
  EXPECT_EQ(pawnsOnFile[WHITE][0], 0);
  // The pawn is not counted on the b-file either, although the structure part of the delta below
  // treats it as arriving there.
  EXPECT_EQ(pawnsOnFile[WHITE][1], 0);
  EXPECT_EQ(positionalDelta, -15 + 9 - 20);  // a pawn alone on its new file, the victim's place, the pawn's place
  EXPECT_TRUE(positionIsConsistent());
  unmakeMove(WHITE, knight, undo2);
  EXPECT_EQ(Snapshot::take().differenceFrom(before), "");
}

TEST_F(MakeMove, EnPassantRecordsNoCapturedPiece) {
  setupAtRoot("4k3/8/8/2Pp4/8/8/8/4K3 w - d6 0 1");
  // With the game at move 5 and the last irreversible move at 2, the jump of lastIrreversible to 6
  // becomes visible. With the values of a new setup it would be 1 before and after.
  gameLength = 5;
  lastIrreversible = 2;
  const Snapshot before = Snapshot::take();
  const TreeEntry move = entryOf("c5d6", CAPTURE | EN_PASSANT);
  const UndoInfo undo = makeMove(WHITE, move);
  // The record tells only what stood on the destination, and d6 was empty. The take-back must
  // therefore go by the EN_PASSANT flag to put the pawn back on d5.
  EXPECT_EQ(gameRecord[6].capturedPiece, NO_PIECE);
  EXPECT_EQ(gameRecord[6].capturedColor, NEUTRAL);
  EXPECT_EQ(gameRecord[6].prevEpSquare, sq("d6"));
  EXPECT_EQ(lastIrreversible, gameLength);
  EXPECT_EQ(colorAt[sq("d5")], NEUTRAL);
  EXPECT_EQ(pawnMaterial[BLACK], 0);
  // The lone king counts 1200, so material includes the kings.
  EXPECT_EQ(material[BLACK], 1200);
  EXPECT_EQ(epSquare, -1);
  unmakeMove(WHITE, move, undo);
  EXPECT_EQ(Snapshot::take().differenceFrom(before), "");
}

// The search plays pseudo-legal moves and may take a king in a line it then abandons.
TEST_F(MakeMove, TakingTheKingInASearchLine) {
  setupAtRoot("4k3/8/8/8/8/8/4r3/4K2R w - - 0 1");
  const Snapshot start = Snapshot::take();
  // The king on e1 is attacked by the rook on e2 and White moves the other rook, which leaves the
  // king to be taken.
  const TreeEntry ignoreCheck = entryOf("h1h2");
  const UndoInfo undo1 = makeMove(WHITE, ignoreCheck);
  const Snapshot before = Snapshot::take();
  const TreeEntry takeKing = entryOf("e2e1", CAPTURE);
  const UndoInfo undo2 = makeMove(BLACK, takeKing);
  // 0 means that one piece is left, since the count is the index of the last one.
  EXPECT_EQ(pieceCount[WHITE], 0);
  // Slot 0 must not stay empty or point at the lost king; the remaining rook moves into it.
  EXPECT_EQ(pieceSquares[WHITE][0], sq("h2"));
  // The rook's 550 remains once the king's 1200 is gone.
  EXPECT_EQ(material[WHITE], 550);
  EXPECT_TRUE(positionIsConsistent());
  unmakeMove(BLACK, takeKing, undo2);
  // The king has to return to slot 0, with the rook moved out again. The snapshot sorts the lists
  // and would not notice the two in the wrong slots.
  EXPECT_EQ(pieceSquares[WHITE][0], sq("e1"));
  EXPECT_EQ(Snapshot::take().differenceFrom(before), "");
  unmakeMove(WHITE, ignoreCheck, undo1);
  EXPECT_EQ(Snapshot::take().differenceFrom(start), "");
}

// A caller that runs past the end of the game record must not write beyond it.
TEST_F(MakeMove, FullGameRecordStaysInsideItsTable) {
  setupAtRoot("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  // This is the last valid index, so the entry for the next move would lie just behind the table.
  gameLength = GAME_RECORD_SIZE - 1;
  const Snapshot before = Snapshot::take();
  const UndoInfo undo = makeMove(WHITE, entryOf("a1a5"));
  unmakeMove(WHITE, entryOf("a1a5"), undo);
  // Even with no room for an entry, the take-back must restore the board, the keys and gameLength.
  EXPECT_EQ(Snapshot::take().differenceFrom(before), "");
  // The counter is a global and would otherwise stay at the limit.
  gameLength = 0;
}

// Random games from several positions: at every node every generated move, legal or
// not, made and taken back restores everything; then one legal move is played.
TEST_F(MakeMove, RandomPlayoutsRestoreEveryValue) {
  // Between them the positions offer castling on both wings, promotions with and without capture,
  // en passant, checks and pins.
  const char* starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "4k3/1P6/8/2pP4/8/8/6p1/R3K2R w KQ c6 0 1",
  };
  // A fixed seed makes each run play the same games, so a failure can be repeated.
  uint32_t random = 12345;
  auto draw = [&random](uint32_t n) {
    // Unsigned arithmetic wraps around at 32 bits by definition, which this generator relies on.
    random = random * 1664525u + 1013904223u;
    // The lowest bits of such a generator repeat after short cycles, so eight are dropped. n must
    // not be 0.
    return (random >> 8) % n;
  };
  int checked = 0;
  for (const char* fen : starts) {
    int side = setupAtRoot(fen);
    // draw(61) gives 0 to 60, so the scores run from -30 to 30. Scores other than 0 are needed, or
    // a take-back that forgot them would go unnoticed.
    for (int s = 0; s < 64; s++) squareScore[s] = static_cast<int16_t>(draw(61)) - 30;
    std::vector<TreeEntry> played;
    std::vector<UndoInfo> undos;
    const Snapshot start = Snapshot::take();
    for (int ply = 0; ply < 40; ply++) {
      // Moves of ply 1 are written from the start of moveTree and end before plyStart[2]. The
      // choice of a move below depends on this start at 0.
      plyStart[1] = 0;
      generateMoves(side, 1);
      // A copy is taken because the generator calls further down fill the same part of moveTree
      // again.
      const std::vector<TreeEntry> pseudo = movesOfPly(1);
      for (const TreeEntry& m : pseudo) {
        makeAndTakeBack(side, m);
        // Without this the loops would go on with a board that is already damaged and bury the
        // first failure under later ones.
        if (HasFatalFailure()) return;
        checked++;
      }
      // The captures come from a generator of their own, so its entries and flags are put through
      // the same check.
      generateCaptures(side, 1);
      const std::vector<TreeEntry> captures = movesOfPly(1);
      for (const TreeEntry& m : captures) {
        makeAndTakeBack(side, m);
        if (HasFatalFailure()) return;
      }
      generateLegalMoves(side, 1);
      const int count = plyStart[2] - plyStart[1];
      // No legal move means mate or stalemate, and the game ends before its 40 moves.
      if (count == 0) break;
      // Only legal moves are played on, so the kings stay on the board. The entry is copied
      // because the next round overwrites the tree.
      const TreeEntry m = moveTree[draw(static_cast<uint32_t>(count))];
      undos.push_back(makeMove(side, m));
      played.push_back(m);
      side ^= 1;
    }
    // After the last move side already names the player whose turn is next, so it is switched back
    // before each take-back, and both lists are emptied from the end.
    while (!played.empty()) {
      side ^= 1;
      unmakeMove(side, played.back(), undos.back());
      played.pop_back();
      undos.pop_back();
    }
    // The checks above cover single moves; this one shows that a whole game of up to 40 moves
    // comes back without a remainder.
    EXPECT_EQ(Snapshot::take().differenceFrom(start), "") << fen;
  }
  // Guards against a generator that yields few or no moves, with which the loops would pass
  // without testing much. Only moves from the first list are counted.
  EXPECT_GT(checked, 3000);
}

}  // namespace
