/*
 * Holds the pointer through which the search's events reach a front end, aimed at first at a
 * do-nothing reporter so callers need no null test.
 */
#include "search/reporter.h"

namespace {

// Says nothing: the thinking of a program that has installed no front end's reporter.
class SilentReporter final : public SearchReporter {
 public:
  void kingMissing() override {}
  void moveBudget(const MoveBudget&) override {}
  void backgroundBudget(int32_t) override {}
  void searchStarted(const SearchStart&) override {}
  void budgetExtended(const BudgetExtension&) override {}
  void budgetRenewed(const BudgetStep&) override {}
  void failLowBudget(const BudgetStep&) override {}
  void newBestMove(const LineReport&) override {}
  void iterationFinished(const LineReport&) override {}
  void moveChosen(const ChosenMove&) override {}
  void resigned(int) override {}
};

SilentReporter silentReporter;

}  // namespace

SearchReporter* searchReporter = &silentReporter;
// Only the address is kept: the caller still owns the reporter, which must outlive its use here,
// and the one replaced is not deleted.
void installSearchReporter(SearchReporter& reporter) { searchReporter = &reporter; }
