// Parallel search in the lazy manner: every helper searches the whole root, iteration after
// iteration, with its own position, move tree, killers, history and evaluation records. The
// helpers meet only in the transposition table, where each finds what the others stored;
// half of them search one ply deeper than the others, so that their work runs ahead.

#include "search/threads.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "eval/evaluate.h"
#include "eval/examine.h"
#include "position/board.h"
#include "position/geometry.h"
#include "position/movegen.h"
#include "search/clock.h"
#include "search/search.h"
#include "search/searchstop.h"
#include "search/ttable.h"

namespace {

constexpr int WINDOW_MARGIN = 40;  // the helpers' aspiration window around the last score
constexpr int MAX_HELPER_DEPTH = 255;

// What a helper starts from: the program's thread's root as it stood when the helpers were
// started, copied once there, so that the helpers read nothing the program's thread writes.
struct RootRecord {
  PositionState position;
  int32_t lateStage;
  int32_t backgroundSearch;
  int32_t iterationDepth;
  int32_t expectedRootScore;
  uint16_t ageNow;
  int32_t ageCountdown;
  int32_t positionalScore[PLY_TABLE_SIZE];
  int32_t checkMark[PLY_TABLE_SIZE];
  int32_t queenCheckSquare[PLY_TABLE_SIZE];
  int16_t moveBias[sizeof ::moveBias / sizeof ::moveBias[0]];  // the generator adds its bonuses there
  int side;
};

struct Pool {
  std::mutex mutex;
  std::condition_variable wake;  // a search to start, or the end
  std::condition_variable done;  // a helper finished its search
  std::vector<std::thread> threads;
  RootRecord root;
  uint64_t generation = 0;  // counts the searches started
  int running = 0;  // helpers still searching the current root
  bool ending = false;

  ~Pool() { endHelperThreads(); }
};

Pool& pool() {
  static Pool p;
  return p;
}

int threadCount = 1;  // written between searches only

// The iterations of one helper on the root of the record, until the stop request.
void searchAsHelper(const RootRecord& root, int index) {
  positionState = root.position;
  lateStage = root.lateStage;
  backgroundSearch = root.backgroundSearch;
  ageNow = root.ageNow;
  ageCountdown = root.ageCountdown;
  std::memcpy(positionalScore, root.positionalScore, sizeof positionalScore);
  std::memcpy(checkMark, root.checkMark, sizeof checkMark);
  std::memcpy(queenCheckSquare, root.queenCheckSquare, sizeof queenCheckSquare);
  std::memcpy(moveBias, root.moveBias, sizeof moveBias);
  clearHelperStop();
  nodeCount = 0;
  nextTimeCheck = HELPER_CHECK_INTERVAL;
  const int side = root.side;

  // The evaluation's tables of the root, as move selection makes them.
  stage = -1;
  surveyPosition();
  lateStage = root.lateStage;
  stage = -1;
  int drawn = 0, inCheck = 0;
  const int saved = lastDestination;
  evaluate(side, 1, 1, 0, -FULL_WINDOW, FULL_WINDOW, drawn, inCheck);
  lastDestination = saved;
  rootStage = stage;
  std::memset(history, 0, sizeof history);
  for (int ply = 0; ply < PLY_TABLE_SIZE; ++ply) mateKiller[ply] = killer1[ply] = killer2[ply] = 0;
  predictedMove = 0;

  int expected = root.expectedRootScore;
  int alpha = -FULL_WINDOW, beta = FULL_WINDOW;
  Move line[ROOT_LINE_SIZE] = {};
  const int first = std::max(root.iterationDepth, 1) + 1 + index % 2;
  for (int d = first; d <= MAX_HELPER_DEPTH && !helperStopped(); ++d) {
    setIterationDepth(d);
    deepestPly = 0;
    plyLimit = d + (settings.threat ? 9 : 11);
    for (;;) {
      moveTree[plyStart[1]].score = static_cast<int16_t>(expected);
      inNullSearch = 0;
      onPrincipalPath = 1;
      expectedScore[1] = expectedScore[2] = expected;
      int repetitions = 0;
      const int score = search(side, 1, d, 0, alpha, beta, line, repetitions, 0);
      if (helperStopped()) break;
      if ((score < alpha || score > beta) && (alpha != -FULL_WINDOW || beta != FULL_WINDOW)) {
        alpha = -FULL_WINDOW;
        beta = FULL_WINDOW;
        continue;
      }
      expected = score;
      alpha = score - WINDOW_MARGIN;
      beta = score + WINDOW_MARGIN;
      break;
    }
    for (int ply = 1; ply < ROOT_LINE_SIZE && ply < PLY_TABLE_SIZE && line[ply] != 0; ++ply)
      mateKiller[ply] = lineSquares(line[ply]);
    // A mate found or a root with one move: nothing deeper to learn.
    if (expected > MATE_SCORE_LIMIT || expected < -MATE_SCORE_LIMIT || plyStart[2] - plyStart[1] <= 1) break;
  }
}

void helperLoop(int index) {
  becomeHelper();
  Pool& p = pool();
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(p.mutex);
      p.wake.wait(lock, [&] { return p.ending || p.generation != seen; });
      if (p.ending) return;
      seen = p.generation;
    }
    if (!helperStopRequested()) searchAsHelper(p.root, index);
    // A search skipped (the stop came first) tells nothing: its count is the one told.
    publishHelperNodes(nodeCount);
    {
      std::lock_guard<std::mutex> lock(p.mutex);
      if (--p.running == 0) p.done.notify_all();
    }
  }
}

// As many helpers as the setting asks for, each waiting for a search.
void provideHelpers() {
  Pool& p = pool();
  const size_t wanted = static_cast<size_t>(threadCount - 1);
  if (p.threads.size() == wanted) return;
  endHelperThreads();
  for (size_t k = 0; k < wanted; ++k) p.threads.emplace_back(helperLoop, static_cast<int>(k) + 1);
}

}  // namespace

int searchThreads() { return threadCount; }

void setSearchThreads(int count) {
  threadCount = std::clamp(count, MIN_SEARCH_THREADS, MAX_SEARCH_THREADS);
}

HelperSearch::HelperSearch(int side, int expectedRootScore) {
  // A search continued (after pondering) goes on counting the helpers' moves; a fresh one,
  // nothing searched yet, starts the count anew.
  if (nodeCount == 0) clearHelperNodes();
  if (threadCount <= 1 || settings.searchStopped || helperThread) return;
  provideHelpers();
  Pool& p = pool();
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    RootRecord& r = p.root;
    r.position = positionState;
    r.lateStage = lateStage;
    r.backgroundSearch = backgroundSearch;
    r.iterationDepth = iterationDepth;
    r.expectedRootScore = expectedRootScore;
    r.ageNow = ageNow;
    r.ageCountdown = ageCountdown;
    std::memcpy(r.positionalScore, positionalScore, sizeof r.positionalScore);
    std::memcpy(r.checkMark, checkMark, sizeof r.checkMark);
    std::memcpy(r.queenCheckSquare, queenCheckSquare, sizeof r.queenCheckSquare);
    std::memcpy(r.moveBias, moveBias, sizeof r.moveBias);
    r.side = side;
    requestHelperStop(false);
    p.running = static_cast<int>(p.threads.size());
    ++p.generation;
  }
  p.wake.notify_all();
  started = true;
}

HelperSearch::~HelperSearch() {
  if (!started) return;
  Pool& p = pool();
  requestHelperStop(true);
  std::unique_lock<std::mutex> lock(p.mutex);
  p.done.wait(lock, [&] { return p.running == 0; });
}


void endHelperThreads() {
  Pool& p = pool();
  {
    // The program may end in the middle of a search (a quit read by the clock check): the
    // helpers still searching stop first.
    std::lock_guard<std::mutex> lock(p.mutex);
    requestHelperStop(true);
    p.ending = true;
  }
  p.wake.notify_all();
  for (std::thread& t : p.threads) t.join();
  p.threads.clear();
  std::lock_guard<std::mutex> lock(p.mutex);
  p.ending = false;
}
