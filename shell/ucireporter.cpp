#include "shell/ucireporter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "search/line.h"
#include "search/reporter.h"
#include "game/turn.h"
#include "shell/signals.h"
#include "shell/ucimoves.h"

namespace {

// Mate in moves from the side to move: positive when it mates, negative when it is mated.
int mateInMoves(int score) {
  return score > 0 ? (-MATED - score + 1) / 2 : -((-MATED + score) / 2);
}

int64_t nodesPerSecond(const SearchProgress& progress) {
  return progress.milliseconds > 0 ? int64_t{progress.nodes} * 1000 / progress.milliseconds : 0;
}

class UciReporter final : public SearchReporter {
 public:
  void kingMissing() override { infoString("the position has not one king a side"); }
  void moveBudget(const MoveBudget&) override {}
  void backgroundBudget(int32_t) override {}
  void searchStarted(const SearchStart&) override {
    installInterruptHandler();
    lastInfoTime_ = 0;
    rootMove_ = 0;
  }
  void budgetExtended(const BudgetExtension&) override {}
  void budgetRenewed(const BudgetStep&) override {}
  void failLowBudget(const BudgetStep&) override {}
  void rootMovesGenerated(const RootMoves& root) override {
    if (searchMoves_.empty()) return;
    for (int i = 0; i < root.count; ++i) {
      TreeEntry& entry = root.moves[i];
      const bool asked = std::any_of(searchMoves_.begin(), searchMoves_.end(),
                                     [&entry](Move m) { return entryIs(entry, m); });
      if (!asked) entry.score = EXCLUDED_SCORE;
    }
  }
  void newBestMove(const LineReport& report) override {
    printInfo(report, report.marker == '+' ? " lowerbound" : report.marker == '-' ? " upperbound" : "");
  }
  void iterationFinished(const LineReport& report) override { printInfo(report, ""); }
  void otherLineFinished(const LineReport& report) override { printInfo(report, ""); }
  bool wantsProgress() const override { return true; }
  void rootMoveStarted(const RootMoveReport& report) override {
    rootMove_ = report.move;
    rootMoveNumber_ = report.number;
    reportProgress(report.progress);
  }
  void clockChecked(const SearchProgress& progress) override { reportProgress(progress); }
  void moveChosen(const ChosenMove&) override {}
  void resigned(int) override { infoString("the game record is full"); }

  void restrictTo(const std::vector<Move>& moves) { searchMoves_ = moves; }

 private:
  // One info line, written whole: the front end reads it at once.
  void printInfo(const LineReport& report, const char* bound) {
    const SearchProgress& progress = report.progress;
    char head[256];
    char scoreText[32];
    if (report.score > MATE_SCORE_LIMIT || report.score < -MATE_SCORE_LIMIT)
      std::snprintf(scoreText, sizeof scoreText, "mate %d", mateInMoves(report.score));
    else
      std::snprintf(scoreText, sizeof scoreText, "cp %d", report.score);
    char lineNumber[24] = "";
    if (report.lines > 1) std::snprintf(lineNumber, sizeof lineNumber, " multipv %d", report.number);
    std::snprintf(head, sizeof head, "info depth %d seldepth %d%s score %s%s nodes %lu nps %lld hashfull %d time %lld pv",
                  progress.depth, progress.selectiveDepth, lineNumber, scoreText, bound,
                  static_cast<unsigned long>(progress.nodes),
                  static_cast<long long>(nodesPerSecond(progress)), progress.hashFull,
                  static_cast<long long>(progress.milliseconds));
    std::string text = head;
    LineBoard board;
    for (int i = 1; i < LINE_SIZE && report.line[i] != 0; ++i) text += " " + board.play(report.line[i]);
    text += "\n";
    std::fputs(text.c_str(), stdout);
    lastInfoTime_ = progress.milliseconds;
  }
  // A front end shows that the search goes on: once a second without another info line,
  // the root move being searched and the counts. The second is counted on the times the
  // lines show.
  void reportProgress(const SearchProgress& progress) {
    if (rootMove_ == 0 || progress.milliseconds - lastInfoTime_ < PROGRESS_INTERVAL) return;
    std::printf("info depth %d seldepth %d nodes %lu nps %lld hashfull %d time %lld currmove %s "
                "currmovenumber %d\n",
                progress.depth, progress.selectiveDepth, static_cast<unsigned long>(progress.nodes),
                static_cast<long long>(nodesPerSecond(progress)), progress.hashFull,
                static_cast<long long>(progress.milliseconds),
                uciMoveText(moveFrom(rootMove_), moveTo(rootMove_), linePromotion(rootMove_)).c_str(),
                rootMoveNumber_);
    lastInfoTime_ = progress.milliseconds;
  }

  static constexpr int64_t PROGRESS_INTERVAL = 1000;  // milliseconds
  int64_t lastInfoTime_ = 0;  // the time shown by the last info line of this search, ms
  Move rootMove_ = 0;  // the root move being searched (a line move), 0 before the first
  int rootMoveNumber_ = 0;
  std::vector<Move> searchMoves_;  // from << 8 | to with the promotion piece << 16
};

UciReporter uciReporter;

}  // namespace

SearchReporter& uciSearchReporter() { return uciReporter; }

void restrictRootMoves(const std::vector<Move>& moves) { uciReporter.restrictTo(moves); }

void infoString(const std::string& text) { std::printf("info string %s\n", text.c_str()); }
