// The console's and the graphical front ends' view of the thinking.

#include "shell/consolereporter.h"

#include <climits>
#include <cstdio>

#include "base/catalogue.h"
#include "base/settings.h"
#include "position/notation.h"
#include "search/line.h"
#include "search/reporter.h"
#include "game/turn.h"
#include "shell/signals.h"

namespace {

// The statistics texts print ints; a count past their range shows as the largest int.
int countForText(uint32_t count) {
  // The comparison is unsigned, so a count of 3000000000 is caught before the cast and gives
  // 2147483647 instead of a negative int.
  return count > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(count);
}

void printStatistics(const SearchStatistics& s) {
  const uint32_t seconds = static_cast<uint32_t>(s.elapsed / 100);
  // The guard keeps the divisor at 1 or more, and runs of up to one second show a rate of 0. Whole
  // seconds are used, so 10000 nodes in 250 cs give 10000 / 2 = 5000.
  const uint32_t perSecond = s.elapsed > 100 ? s.nodes / seconds : 0;
  // Arguments go by position: the two zeros keep failLows and failHighs in eighth and ninth place.
  printMessage(89, s.generatedMoves, countForText(s.nodes), s.treeFill, s.evaluations,
               countForText(perSecond), 0, 0, s.failLows, s.failHighs);
  printMessage(71, s.tableStores, s.tableHits, s.tableCollisions, 0, s.fileHits, s.fileStores);
}

// Holds no state: the timing events are printed here whatever showThinking says, while the others
// go to the free functions below, which test that setting themselves where it matters.
class ConsoleReporter final : public SearchReporter {
 public:
  void kingMissing() override { std::printf("%s\n", message(9)); }
  void moveBudget(const MoveBudget& b) override {
    std::printf("Response Time: %i cs  Time On Clock: %i cs  AddTime: %i cs\n", b.responseTime,
                b.timeOnClock, b.addTime);
    std::printf("MaxTime: %i cs  TCcount: %i\n", b.maxTime, b.tcCount);
  }
  void backgroundBudget(int32_t responseTime) override {
    std::printf("Background - Response Time: %i cs\n", responseTime);
  }
  void searchStarted(const SearchStart& start) override { printSearchStart(start); }
  void budgetExtended(const BudgetExtension& e) override {
    std::printf("Response Time: %i cs  MaxResponseTime: %i cs  TimeOnClock: %i cs  ExtraTime: %i cs\n",
                e.responseTime, e.maxResponseTime, e.timeOnClock, e.extraTime);
  }
  void budgetRenewed(const BudgetStep& step) override {
    std::printf("New Response: %i cs  TCcount: %i\n", step.budget, step.tcCount);
  }
  void failLowBudget(const BudgetStep& step) override {
    std::printf("FailLow Response: %i cs  TCcount: %i\n", step.budget, step.tcCount);
  }
  void newBestMove(const LineReport& report) override { printProgress(report); }
  void iterationFinished(const LineReport& report) override { printProgress(report); }
  void moveChosen(const ChosenMove& move) override { announceMove(move); }
  void resigned(int side) override { announceResignation(side); }
};

// Static storage keeps the reference handed out by consoleSearchReporter valid while the program
// runs; callers must not delete it.
ConsoleReporter consoleReporter;

}  // namespace

SearchReporter& consoleSearchReporter() { return consoleReporter; }

void printSearchStart(const SearchStart& start) {
  // Comes before the showThinking test, so the handler is installed at each search start even when
  // nothing is printed.
  installInterruptHandler();
  if (settings.showThinking)
    printMessage(123, start.moveNumber, start.responseTime, start.timeOnClock);
}

void printProgress(const LineReport& report) {
  if (!settings.showThinking) return;
  // The widths add up to 2+1+1+6+1+4+1+8+2 = 26, which the continuation indent in printLine must
  // match.
  std::printf("%2d%c %6d %4ld %8ld  ", report.progress.depth, report.marker, report.score,
              static_cast<long>(report.progress.elapsed / 100),
              static_cast<long>(report.progress.nodes));
  printLine(report.line);
}

// Stops at a 0 or at LINE_SIZE, so a completely filled array needs no terminator.
void printLine(const Move line[]) {
  // Eight moves to a line; continuations start under the first move, after the 26
  // characters of depth, score, time and nodes.
  for (int i = 1; i < LINE_SIZE && line[i] != 0; ++i) {
    // Breaks before moves 9, 17 and so on; i > 1 is needed because (1 - 1) % 8 is also 0.
    if (i > 1 && (i - 1) % 8 == 0) std::fputs("\n                          ", stdout);
    // The text lands in the shared coordinateText, so it must be printed before the next
    // conversion.
    moveToText(moveFrom(line[i]), moveTo(line[i]), 0);
    std::printf("%5s ", coordinateText);
  }
  std::fputs("\n", stdout);
}

void announceMove(const ChosenMove& move) {
  if (move.kingCaptured) {
    std::printf("%s\n", message(225));
    return;
  }
  // With an empty text, nextComputerMoveNumber is not called at all.
  if (move.text[0] != '\0') std::printf("%d. ... %s\n", nextComputerMoveNumber(), move.text);
  // Tested before gameOver, so a draw never reaches the mate scores below.
  if (move.draw) {
    printMessage(57);
    return;
  }
  if (!move.gameOver) {
    if (settings.showThinking) printStatistics(move.statistics);
    printMessage(83, move.text);
    return;
  }
  // NO_MOVE_SCORE gives the win to the opponent, MATE_AT_ROOT to the moving side; another score
  // adds no result line.
  if (move.score == NO_MOVE_SCORE) {
    printMessage(302, colorName[move.opponent]);
    announceResult(move.opponent, "mates");
  } else if (move.score == MATE_AT_ROOT) {
    printMessage(302, colorName[move.side]);
    announceResult(move.side, "mates");
  }
}

void announceResult(int winner, const char* how) {
  // The protocol's own form of a result, which a front end acts on: the score, then the
  // reason in braces.
  const bool whiteWins = winner == WHITE;
  std::printf("%s {%s %s}\n", whiteWins ? "1-0" : "0-1", whiteWins ? "White" : "Black", how);
}

// Here side is the loser, so the score is reversed from announceResult: WHITE prints "0-1 {White
// resigns}".
void announceResignation(int side) {
  std::printf("%s\n", message(80));
  const bool whiteResigns = side == WHITE;
  std::printf("%s {%s resigns}\n", whiteResigns ? "0-1" : "1-0", whiteResigns ? "White" : "Black");
}
