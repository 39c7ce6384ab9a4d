#include "search/reporter.h"

namespace {

// Says nothing: the thinking of a program that has installed no front end's reporter.
class SilentReporter final : public SearchReporter {
 public:
  void kingMissing() override {}
  void moveBudget(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  void backgroundBudget(int32_t) override {}
  void searchStarted(int) override {}
  void budgetExtended(int32_t, int32_t, int32_t, int32_t) override {}
  void budgetRenewed(int32_t, int32_t) override {}
  void failLowBudget(int32_t, int32_t) override {}
  void newBestMove(int, const Move[], char) override {}
  void iterationFinished(int, const Move[]) override {}
  void moveChosen() override {}
  void resigned(int) override {}
};

SilentReporter silentReporter;

}  // namespace

SearchReporter* searchReporter = &silentReporter;
