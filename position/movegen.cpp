#include "position/movegen.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "position/bitboards.h"
#include "position/board.h"
#include "position/geometry.h"
#include "position/legality.h"
#include "position/makemove.h"

constinit thread_local Move hashMove;
constinit thread_local Move predictedMove;
constinit thread_local Move mateKiller[PLY_TABLE_SIZE];
constinit thread_local Move killer1[PLY_TABLE_SIZE];
constinit thread_local Move killer2[PLY_TABLE_SIZE];
constinit thread_local uint32_t history[32768];
constinit thread_local int32_t generatedMoves;
void clearGeneratedCount() { generatedMoves = 0; }

namespace {

constexpr uint32_t SCORE_OFFSET = 20000;
constexpr uint32_t BLACK_HISTORY = 0x4000;
constexpr int BONUS_COUNT = 5;
constexpr int16_t bonusAmount[BONUS_COUNT] = {5000, 2000, 60, 50, 30};

// moveBias has 16384 entries; a remembered move with stray high bits must not
// index past them.
constexpr int biasIndex(Move m) { return m & 0x3fff; }

// One tree entry in three stores: origin and target together, the score with a cleared
// reply, then the flags. The reply count is left as it was.
inline void writeEntry(TreeEntry& m, int from, int to, uint32_t score, int flags) {
  static_assert(offsetof(TreeEntry, to) == 2 && offsetof(TreeEntry, score) == 4 && offsetof(TreeEntry, reply) == 6);
  if constexpr (std::endian::native == std::endian::little) {
    const uint32_t squares = static_cast<uint32_t>(static_cast<uint16_t>(from)) | static_cast<uint32_t>(to) << 16;
    const uint32_t scoreAndReply = score & 0xffff;
    std::memcpy(&m.from, &squares, sizeof squares);
    std::memcpy(&m.score, &scoreAndReply, sizeof scoreAndReply);
  } else {
    m.from = static_cast<int16_t>(from);
    m.to = static_cast<int16_t>(to);
    m.score = static_cast<int16_t>(static_cast<uint16_t>(score));
    m.reply = 0;
  }
  m.flags = static_cast<uint16_t>(flags);
}

// Roomy: the caller has made sure the tree holds every move of the piece.
template <bool Roomy = false>
inline void append(int& end, int from, int to, int flags, uint32_t score) {
  if (!Roomy && end >= MOVE_TREE_SIZE) return;  // a full tree drops the rest of the ply
  writeEntry(moveTree[end++], from, to, score, flags);
}

// Scores are computed modulo 2^32 and truncated to 16 bits: a history word may be
// large, and only the low bits are stored.
inline uint32_t orderingBase(int from, int to, uint32_t historyBase) {
  const int code = from << 8 | to;
  return static_cast<uint32_t>(static_cast<int32_t>(moveBias[code])) + history[code + historyBase];
}

inline uint32_t captureTerms(int from, int to) {
  uint32_t terms = static_cast<uint32_t>(pieceValue[pieceAt[to]] - pieceAt[from]);
  if (to == lastDestination) terms += 500;  // a recapture
  return terms;
}

inline void appendPromotions(int& end, int from, int to, int flags, uint32_t base) {
  flags |= PROMOTE;
  append(end, from, to, flags | QUEEN, base + 800 - SCORE_OFFSET);
  append(end, from, to, flags | ROOK, base + 600 - SCORE_OFFSET);
  append(end, from, to, flags | KNIGHT, base + 550 - SCORE_OFFSET);
  append(end, from, to, flags | BISHOP, base + 500 - SCORE_OFFSET);
}

// Cheap ordering of a capture: the victim's value and place, less the attacker's type code.
inline uint32_t victimScore(int from, int to) {
  return static_cast<uint32_t>(pieceValue[pieceAt[to]] + squareScore[to] - pieceAt[from]);
}

// The capture along one line by a slider on from, among its victims (at most one victim
// lies on each line: the line's first piece).
template <int Direction>
inline void captureOnLine(int& end, int from, SquareSet victims) {
  const SquareSet victim = victims & lineFrom[Direction][from];
  if (victim) append(end, from, firstSquare(victim), CAPTURE, victimScore(from, firstSquare(victim)));
}

// Several captures of one piece, in the order of its walk of the move tables: a slider's
// lines right, up, left, down (a rook's, a queen's), then up-left, up-right, down-right,
// down-left (a bishop's, a queen's); the other pieces' targets along rayJump.
inline void orderedCaptures(int& end, int from, int piece, int type, SquareSet victims) {
  if (!isSlider[piece]) {
    const uint8_t* jump = rayJump[type][from];
    for (int q = jump[from]; q != from; q = jump[q])
      if (victims & squareBit(q)) append(end, from, q, CAPTURE, victimScore(from, q));
    return;
  }
  if (piece != BISHOP) {
    captureOnLine<1>(end, from, victims);
    captureOnLine<0>(end, from, victims);
    captureOnLine<5>(end, from, victims);
    captureOnLine<4>(end, from, victims);
  }
  if (piece != ROOK) {
    captureOnLine<3>(end, from, victims);
    captureOnLine<2>(end, from, victims);
    captureOnLine<7>(end, from, victims);
    captureOnLine<6>(end, from, victims);
  }
}

// The scored append of addMove, for any piece.
[[gnu::always_inline]] inline void addScored(int& end, int from, int to, int flags, uint32_t historyBase) {
  uint32_t base = orderingBase(from, to, historyBase);
  if (colorAt[to] != NEUTRAL) base += captureTerms(from, to);
  if (pieceAt[from] == PAWN) {
    const int rank = to >> 3;
    if (rank == 0 || rank == 7) {
      appendPromotions(end, from, to, flags, base);
      return;
    }
    if (rank == 1 || rank == 6) {
      base += 600;
      flags |= PAWN_ADVANCE;
    }
  }
  append(end, from, to, flags, base - SCORE_OFFSET);
}

// The moves of a piece that is not a pawn go to a sink: quiet(to) for an empty target,
// capture(to) for an enemy one.
//
// generateMoves' sink scores each move from the rows of moveBias and history of the piece's
// square. Roomy: the tree has room for all the piece's moves (no test per move).
template <bool Roomy>
class ScoredSink {
 public:
  ScoredSink(int& end, int from, uint32_t historyBase)
      : end_(end), next_(moveTree + end), from_(from), bias_(&moveBias[from << 8]),
        history_(&history[(from << 8) + historyBase]) {}
  ~ScoredSink() { end_ = static_cast<int>(next_ - moveTree); }
  ScoredSink(const ScoredSink&) = delete;
  ScoredSink& operator=(const ScoredSink&) = delete;
  void quiet(int to) { add(to, 0, base(to) - SCORE_OFFSET); }
  void capture(int to) { add(to, CAPTURE, base(to) + captureTerms(from_, to) - SCORE_OFFSET); }

 private:
  uint32_t base(int to) const { return static_cast<uint32_t>(static_cast<int32_t>(bias_[to])) + history_[to]; }
  void add(int to, int flags, uint32_t score) {
    if (!Roomy && next_ == moveTree + MOVE_TREE_SIZE) return;  // a full tree drops the rest
    writeEntry(*next_++, from_, to, score, flags);
  }
  int& end_;
  TreeEntry* next_;
  const int from_;
  const int16_t* const bias_;
  const uint32_t* const history_;
};

// The targets of a run of squares, nearest first: Rising for squares taken in ascending
// order, else descending.
template <bool Rising, class Sink>
inline void walkTargets(SquareSet targets, SquareSet enemy, Sink& sink) {
  while (targets) {
    const int to = Rising ? firstSquare(targets) : 63 ^ __builtin_clzll(targets);
    const SquareSet bit = Rising ? targets & (0 - targets) : squareBit(to);
    targets ^= bit;
    if (enemy & bit) {
      sink.capture(to);
    } else {
      sink.quiet(to);
    }
  }
}

// The moves of a piece that is not a pawn, along the walk of its move tables: each ray up
// to its first piece, that piece taken if an enemy one. The straight lines of a rook or a
// queen (right, up, left, down) come from the bit sets: right then up is one ascending run
// of squares (the rank's squares lie below those of the file above), left then down one
// descending run; a queen's diagonals then follow the bishop's walk.
template <class Sink>
inline void pieceMoves(int piece, int from, int other, Sink& sink) {
  if (piece == ROOK || piece == QUEEN) {
    using attack_detail::lineAttack;
    const SquareSet occupied = occupiedSquares();
    const SquareSet free = ~colorBits[other ^ 1];
    const SquareSet enemy = colorBits[other];
    walkTargets<true>((lineAttack<1>(from, occupied) | lineAttack<0>(from, occupied)) & free, enemy, sink);
    walkTargets<false>((lineAttack<5>(from, occupied) | lineAttack<4>(from, occupied)) & free, enemy, sink);
    if (piece == ROOK) return;
    piece = BISHOP;
  }
  const uint8_t* step = rayStep[piece][from];
  const uint8_t* jump = rayJump[piece][from];
  for (int q = step[from]; q != from;) {
    const int c = colorAt[q];
    if (c == NEUTRAL) {
      sink.quiet(q);
      q = step[q];
    } else {
      if (c == other) sink.capture(q);
      q = jump[q];
    }
  }
}

// The square of the pawn that side may take en passant on epSquare, or -1. Only a
// pawn that has just made its double step counts: the passed square must lie on the
// capturer's sixth rank with the enemy pawn in front of it.
inline int enPassantVictim(int side) {
  const int ep = epSquare;
  if (side == WHITE) {
    if (ep < 40 || ep > 47) return -1;
  } else if (ep < 16 || ep > 23) {
    return -1;
  }
  const int victim = side == WHITE ? ep - 8 : ep + 8;
  if (colorAt[ep] != NEUTRAL || pieceAt[victim] != PAWN || colorAt[victim] != (side ^ 1)) return -1;
  return victim;
}

class BonusMoves {
 public:
  explicit BonusMoves(int ply) {
    moves_[0] = hashMove;
    moves_[1] = predictedMove != 0 ? predictedMove : mateKiller[ply];
    moves_[2] = killer1[ply];
    moves_[3] = killer2[ply];
    moves_[4] = ply > 2 ? killer1[ply - 2] : 0;
    for (int k = 0; k < BONUS_COUNT; k++) adjust(moves_[k], bonusAmount[k]);
  }
  ~BonusMoves() {
    for (int k = 0; k < BONUS_COUNT; k++) adjust(moves_[k], static_cast<int16_t>(-bonusAmount[k]));
  }
  BonusMoves(const BonusMoves&) = delete;
  BonusMoves& operator=(const BonusMoves&) = delete;

 private:
  static void adjust(Move m, int16_t amount) {
    int16_t& bias = moveBias[biasIndex(m)];
    bias = static_cast<int16_t>(static_cast<uint16_t>(bias) + static_cast<uint16_t>(amount));
  }
  Move moves_[BONUS_COUNT];
};

// Generation works only on plies whose plyStart[ply + 1] exists.
inline bool plyInRange(int ply) { return ply >= 0 && ply <= PLY_TABLE_SIZE - 2; }

inline int clampedStart(int ply) {
  const int start = plyStart[ply];
  return start < 0 ? 0 : (start > MOVE_TREE_SIZE ? MOVE_TREE_SIZE : start);
}

// The most moves one piece can have: a queen in the middle of an empty board.
constexpr int MOST_PIECE_MOVES = 27;

// generateMoves and generateLegalMoves share one walk; Legal adds the king test. Roomy:
// the tree has room for every move the position can have.
template <bool Legal, bool Roomy>
void generateScoredFrom(int side, int ply, int start) {
  int end = start;
  const int other = side ^ 1;
  const uint32_t historyBase = side == BLACK ? BLACK_HISTORY : 0;
  const int kingSquare = pieceSquares[side][0];
  KingGuard guard = Legal ? KingGuard(side, kingSquare) : KingGuard();
  const bool inCheck = Legal && (guard.exact() ? guard.inCheck() : attackedBy(kingSquare, other));
  {
    BonusMoves bonus(ply);
    for (int i = pieceCount[side]; i >= 0; i--) {
      const int f = pieceSquares[side][i];
      const int p = pieceAt[f];
      const bool isKing = f == kingSquare;
      const SquareSet allowed = Legal && !isKing ? guard.allowedFrom(f) : 0;
      auto safe = [&](int to) __attribute__((always_inline)) {
        if constexpr (!Legal) {
          return true;
        } else {
          if (!guard.exact()) {
            const bool test = inCheck || isKing || onLineWith(f, kingSquare);
            return examineMove(side, f, to, isKing ? to : kingSquare, test);
          }
          const int victimSide = colorAt[to];
          if (victimSide != NEUTRAL) {
            if (pieceAt[to] == KING) {
              guard.giveUp();
              return fullMoveLeavesKingSafe(side, f, to, CAPTURE);
            }
            moveVictimToListEnd(victimSide, to);
          }
          return isKing ? guard.kingMayStep(to) : ((allowed >> to) & 1) != 0;
        }
      };
      if (p == PAWN) {
        const int t = moveType[side][PAWN];
        const uint8_t* step = rayStep[t][f];
        const uint8_t* jump = rayJump[t][f];
        const int q = step[f];
        if (!Legal && (q >> 3) >= 2 && (q >> 3) <= 5) {
          // Far from promotion and from the seventh rank: plain scores.
          ScoredSink<Roomy> sink(end, f, historyBase);
          if (colorAt[q] == NEUTRAL) {
            sink.quiet(q);
            if (colorAt[step[q]] == NEUTRAL) sink.quiet(step[q]);
          }
          if (colorAt[jump[f]] == other) sink.capture(jump[f]);
          if (colorAt[jump[jump[f]]] == other) sink.capture(jump[jump[f]]);
          continue;
        }
        if (colorAt[q] == NEUTRAL) {
          if (safe(q)) addScored(end, f, q, 0, historyBase);
          const int q2 = step[q];
          if (colorAt[q2] == NEUTRAL && safe(q2)) addScored(end, f, q2, 0, historyBase);
        }
        const int c1 = jump[f];
        if (colorAt[c1] == other && safe(c1)) addScored(end, f, c1, CAPTURE, historyBase);
        const int c2 = jump[c1];
        if (colorAt[c2] == other && safe(c2)) addScored(end, f, c2, CAPTURE, historyBase);
        continue;
      }
      if constexpr (Legal) {
        // The plain walk of the tables with the king test of each move: with the test in
        // the loop, the sink and the bit-set lines cost more than they save.
        const uint8_t* step = rayStep[p][f];
        const uint8_t* jump = rayJump[p][f];
        for (int q = step[f]; q != f;) {
          const int c = colorAt[q];
          if (c == NEUTRAL) {
            if (safe(q)) append(end, f, q, 0, orderingBase(f, q, historyBase) - SCORE_OFFSET);
            q = step[q];
          } else {
            if (c == other && safe(q))
              append(end, f, q, CAPTURE, orderingBase(f, q, historyBase) + captureTerms(f, q) - SCORE_OFFSET);
            q = jump[q];
          }
        }
      } else {
        ScoredSink<Roomy> sink(end, f, historyBase);
        pieceMoves(p, f, other, sink);
      }
    }

    if (castled[side] == 0) {
      const int k = kingSquare;
      if (castling(side, k, k + 2, CASTLE_TEST)) addScored(end, k, k + 2, CASTLE, historyBase);
      if (castling(side, k, k - 2, CASTLE_TEST)) addScored(end, k, k - 2, CASTLE, historyBase);
    }

    if (epSquare > 0 && enPassantVictim(side) >= 0) {
      const int ep = epSquare;
      const int file = ep & 7;
      const int behind = side == WHITE ? -8 : 8;  // the capturers stand on the victim's rank
      const int capturers[2] = {file > 0 ? ep + behind - 1 : ep, file < 7 ? ep + behind + 1 : ep};
      for (int a : capturers) {
        if (colorAt[a] != side || pieceAt[a] != PAWN) continue;
        if (Legal && !fullMoveLeavesKingSafe(side, a, ep, CAPTURE | EN_PASSANT)) continue;
        addScored(end, a, ep, CAPTURE | EN_PASSANT, historyBase);
      }
    }
  }
  plyStart[ply + 1] = end;
  generatedMoves += end - start;
  hashMove = 0;
}

template <bool Legal>
void generateScored(int side, int ply) {
  if (!plyInRange(ply)) {
    hashMove = 0;
    return;
  }
  const int start = clampedStart(ply);
  // Castling and en passant add at most four moves to those of the pieces.
  const bool roomy = MOVE_TREE_SIZE - start >= (pieceCount[side] + 1) * MOST_PIECE_MOVES + 4;
  if (!Legal && roomy) {
    generateScoredFrom<Legal, true>(side, ply, start);
  } else {
    generateScoredFrom<Legal, false>(side, ply, start);
  }
}

}  // namespace

void generateMoves(int side, int ply) { generateScored<false>(side, ply); }

void generateLegalMoves(int side, int ply) { generateScored<true>(side, ply); }

// The victims of each slider of the side to move, by square, for generateCaptures: written
// for the sliders of the current call, read only for them.
static constinit thread_local SquareSet sliderVictims[64];

// Captures and promotions, piece by piece in list order. The pieces that have any are found
// from the bit sets first: pawns all at once, each knight, king and slider by its targets.
// The list slots of those pieces, as one set, give the order.
void generateCaptures(int side, int ply) {
  if (!plyInRange(ply)) {
    hashMove = 0;
    return;
  }
  constexpr SquareSet NOT_FILE_A = ~0x0101010101010101ull;
  constexpr SquareSet NOT_FILE_H = ~0x8080808080808080ull;
  const int start = clampedStart(ply);
  int end = start;
  const SquareSet occupied = occupiedSquares();
  const SquareSet own = colorBits[side];
  const SquareSet enemy = colorBits[side ^ 1];
  const SquareSet pawns = pieceBits[PAWN] & own;
  // A pawn takes toward the lower file on +7 (White) or -9 (Black), toward the higher on +9
  // or -7; one on its seventh rank may also promote by its push.
  SquareSet active = side == WHITE
                         ? pawns & ((NOT_FILE_A & (enemy >> 7)) | (NOT_FILE_H & (enemy >> 9)) | (0xffull << 48))
                         : pawns & ((NOT_FILE_H & (enemy << 7)) | (NOT_FILE_A & (enemy << 9)) | (0xffull << 8));
  for (SquareSet set = (pieceBits[KNIGHT] | pieceBits[KING]) & own; set; set &= set - 1) {
    const int f = firstSquare(set);
    if (jumpTargets[pieceAt[f]][f] & enemy) active |= squareBit(f);
  }
  const SquareSet queens = pieceBits[QUEEN] & own;
  for (SquareSet set = (pieceBits[ROOK] & own) | queens; set; set &= set - 1) {
    const int f = firstSquare(set);
    const SquareSet victims = rookAttacks(f, occupied) & enemy;
    sliderVictims[f] = victims;
    active |= victims ? squareBit(f) : 0;
  }
  for (SquareSet set = (pieceBits[BISHOP] & own) | queens; set; set &= set - 1) {
    const int f = firstSquare(set);
    const SquareSet victims = bishopAttacks(f, occupied) & enemy;
    sliderVictims[f] = victims | (sliderVictims[f] & (0 - ((queens >> f) & 1)));
    active |= victims ? squareBit(f) : 0;
  }

  SquareSet slots = 0;
  for (; active; active &= active - 1) slots |= squareBit(pieceSlot[firstSquare(active)]);
  for (; slots; slots &= slots - 1) {
    const int f = pieceSquares[side][firstSquare(slots)];
    const int p = pieceAt[f];
    const int t = moveType[side][p];
    if (p == PAWN && (f >> 3) == seventhRank[side]) {
      const uint8_t* jump = rayJump[t][f];
      auto promotions = [&](int to, int flags) {
        flags |= PROMOTE;
        append(end, f, to, flags | QUEEN, 1100);
        append(end, f, to, flags | ROOK, 550);
        append(end, f, to, flags | KNIGHT, 350);
        append(end, f, to, flags | BISHOP, 355);
      };
      const int c1 = jump[f];
      if (colorAt[c1] == (side ^ 1)) promotions(c1, CAPTURE);
      const int c2 = jump[c1];
      if (colorAt[c2] == (side ^ 1)) promotions(c2, CAPTURE);
      const int q = rayStep[t][f][f];
      if (colorAt[q] == NEUTRAL) promotions(q, 0);
      continue;
    }
    const SquareSet victims = isSlider[p] ? sliderVictims[f] : jumpTargets[t][f] & enemy;
    if (victims & (victims - 1)) {
      orderedCaptures(end, f, p, t, victims);
    } else {
      append(end, f, firstSquare(victims), CAPTURE, victimScore(f, firstSquare(victims)));
    }
  }
  plyStart[ply + 1] = end;
  hashMove = 0;
  generatedMoves += end - start;
}

void addMove(int ply, int from, int to, int flags, int otherSide) {
  if (!plyInRange(ply) || from < 0 || from > 63 || to < 0 || to > 63) return;
  int end = plyStart[ply + 1];
  if (end < 0) return;
  addScored(end, from, to, flags, otherSide == WHITE ? BLACK_HISTORY : 0);
  plyStart[ply + 1] = end;
}
