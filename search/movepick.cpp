// The move loop's picking order. pickBest scans the entries of the move tree, twelve bytes
// apart, once per move searched: a node that searches all its moves scans its list again and
// again. Here the node's ordering scores are copied once into a packed array, where eight are
// compared at a time, and the copy follows the picks' swaps.

#include "search/movepick.h"

#include <cassert>
#include <cstdint>

#include "position/board.h"
#include "search/scores.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int LANES = 8;  // scores in one vector
constexpr int SCAN_STEP = 2 * LANES;  // scores in one scan step
constexpr int16_t LOWEST = INT16_MIN;  // fills the places behind a node's last entry

// orderScore[k]: the ordering score of moveTree[k], kept for the entries after the current
// step of the node whose move loop runs; the SCAN_STEP spare places take the padding behind
// the node's last entry.
alignas(16) constinit thread_local int16_t orderScore[MOVE_TREE_SIZE + SCAN_STEP];

#if defined(__SSE2__)

inline __m128i scoresAt(int k) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&orderScore[k]));
}

inline int highestLane(__m128i high) {
  high = _mm_max_epi16(high, _mm_shuffle_epi32(high, 0x4E));
  high = _mm_max_epi16(high, _mm_shuffle_epi32(high, 0xB1));
  high = _mm_max_epi16(high, _mm_shufflelo_epi16(high, 0xB1));
  return static_cast<int16_t>(_mm_cvtsi128_si32(high));
}

// The highest score of entries from..last with 9999 passed over (LOWEST when none), as
// pickBest takes it. The first step needs no test: the padding stands behind last.
int highestScore(int from, int last) {
  const __m128i lowest = _mm_set1_epi16(LOWEST);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&orderScore[last + 1]), lowest);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&orderScore[last + 1 + LANES]), lowest);
  __m128i high = _mm_max_epi16(scoresAt(from), scoresAt(from + LANES));
  for (int k = from + SCAN_STEP; k <= last; k += SCAN_STEP)
    high = _mm_max_epi16(high, _mm_max_epi16(scoresAt(k), scoresAt(k + LANES)));
  const int highest = highestLane(high);
  if (highest != MATE_IN_ONE) return highest;
  // A mate in one stands among the moves: the scan again without it.
  const __m128i mate = _mm_set1_epi16(MATE_IN_ONE);
  high = lowest;
  for (int k = from; k <= last; k += LANES) {
    const __m128i scores = scoresAt(k), isMate = _mm_cmpeq_epi16(scores, mate);
    high = _mm_max_epi16(
        high, _mm_or_si128(_mm_andnot_si128(isMate, scores), _mm_and_si128(isMate, lowest)));
  }
  return highestLane(high);
}

// Copies the scores of entries from..last, eight at a time: a step may read and write a few
// entries behind last, where nothing is kept. At the end of the tree the last few go one by
// one.
void copyScores(int from, int last) {
  const int wholeEnd = last < MOVE_TREE_SIZE - LANES ? last : MOVE_TREE_SIZE - LANES;
  int k = from;
  for (; k <= wholeEnd; k += LANES) {
    const TreeEntry* entry = &moveTree[k];
    __m128i scores = _mm_cvtsi32_si128(static_cast<uint16_t>(entry[0].score));
    scores = _mm_insert_epi16(scores, entry[1].score, 1);
    scores = _mm_insert_epi16(scores, entry[2].score, 2);
    scores = _mm_insert_epi16(scores, entry[3].score, 3);
    scores = _mm_insert_epi16(scores, entry[4].score, 4);
    scores = _mm_insert_epi16(scores, entry[5].score, 5);
    scores = _mm_insert_epi16(scores, entry[6].score, 6);
    scores = _mm_insert_epi16(scores, entry[7].score, 7);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&orderScore[k]), scores);
  }
  for (; k <= last; ++k) orderScore[k] = moveTree[k].score;
}

// The first entry from `from` on holding score; one must hold it, so that whatever a scan
// step reads behind it does not count.
int firstHolder(int from, int score) {
  const __m128i wanted = _mm_set1_epi16(static_cast<int16_t>(score));
  for (int k = from;; k += SCAN_STEP) {
    const unsigned low = _mm_movemask_epi8(_mm_cmpeq_epi16(scoresAt(k), wanted));
    const unsigned high = _mm_movemask_epi8(_mm_cmpeq_epi16(scoresAt(k + LANES), wanted));
    const unsigned found = low | high << 16;  // two bits per score
    if (found != 0) return k + __builtin_ctz(found) / 2;
  }
}

#else

int highestScore(int from, int last) {
  int high = LOWEST;
  for (int k = from; k <= last; ++k)
    if (orderScore[k] > high && orderScore[k] != MATE_IN_ONE) high = orderScore[k];
  return high;
}

void copyScores(int from, int last) {
  for (int k = from; k <= last; ++k) orderScore[k] = moveTree[k].score;
}

int firstHolder(int from, int score) {
  int k = from;
  while (orderScore[k] != score) ++k;
  return k;
}

#endif

// pickBest's choice for entry i among i + 1..last, with their scores in place.
int pickFromScores(int i, int last) {
#ifndef NDEBUG
  for (int k = i + 1; k <= last; ++k) assert(orderScore[k] == moveTree[k].score);
#endif
  const int high = highestScore(i + 1, last);
  // A score of LOWEST beats no entry: none to take.
  if (high <= moveTree[i].score) return 0;
  const int found = firstHolder(i + 1, high);
  const TreeEntry held = moveTree[i];
  moveTree[i] = moveTree[found];
  moveTree[found] = held;
  orderScore[found] = held.score;
  return 1;
}

}  // namespace

int pickFirstMove(int first, int last) {
  copyScores(first + 1, last);
  return pickFromScores(first, last);
}

int pickNextMove(int i, int last) { return pickFromScores(i, last); }
