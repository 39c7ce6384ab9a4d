// What the program prints about the game in progress: board, status listing, search
// progress, the announcement of its own move, the predicted reply; and the setting prompts.

#include "shell/output.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eval/evaluate.h"
#include "position/board.h"
#include "position/movegen.h"
#include "search/clock.h"
#include "search/posfile.h"
#include "search/reporter.h"
#include "search/search.h"
#include "search/selection.h"
#include "search/threads.h"
#include "search/ttable.h"
#include "base/catalogue.h"
#include "base/input.h"
#include "position/notation.h"
#include "shell/program.h"
#include "shell/tablesize.h"
#include "base/settings.h"

namespace {

// The two state words of the status listing. Which of them means "on" differs from line
// to line, so each line names the word it prints for a set switch.
const char* stateWord(bool switchSet, int wordWhenSet) {
  return message(switchSet ? wordWhenSet : (wordWhenSet == 92 ? 93 : 92));
}

char boardLetter(int square) {
  const char* letters = message(colorAt[square] == WHITE ? 1 : 2);
  const int piece = pieceAt[square];
  if (letters == nullptr || piece < 0 || piece >= static_cast<int>(std::strlen(letters)))
    return '?';
  return letters[piece];
}

// Number of entries of moveTree in use, found by bisection: the tree is filled from the
// front, and a new game clears it, so the used part ends at the first empty entry.
int treeFill() {
  int low = 0, high = MOVE_TREE_SIZE, mid = MOVE_TREE_SIZE / 2;
  while (low != mid) {
    if (moveTree[mid].from == 0 && moveTree[mid].to == 0)
      high = mid;
    else
      low = mid;
    mid = (low + high) / 2;
  }
  return mid;
}

// The statistics texts print ints; a count past their range shows as the largest int.
int countForText(uint32_t count) {
  return count > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(count);
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Reads the values of one setting command in turn: from the rest of the command's line
// when it holds anything, otherwise each after its prompt from the next input word. The
// first value that cannot be read ends the reading, so it and the values after it stay
// unchanged; from input the rest of that line is discarded, so that no half-read text is
// then taken for a command or a move.
class SettingReader {
 public:
  explicit SettingReader(const char* rest) : rest_(rest == nullptr ? "" : rest) {
    while (isBlank(*rest_)) ++rest_;
    fromLine_ = *rest_ != '\0';
  }

  bool read(const char* prompt, long low, long high, long& value) {
    if (failed_) return false;
    const char* text = rest_;
    char word[LINE_BUFFER];
    if (!fromLine_) {
      std::fputs(prompt, stdout);
      if (!readWord(word, sizeof word)) return fail();
      text = word;
    }
    while (isBlank(*text)) ++text;
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text) {
      if (!fromLine_) discardLine();
      return fail();
    }
    if (fromLine_) rest_ = end;
    value = number < low ? low : number > high ? high : number;
    return true;
  }

 private:
  bool fail() {
    failed_ = true;
    return false;
  }
  static void discardLine() {
    char line[LINE_BUFFER];
    readLine(line, sizeof line);
  }

  const char* rest_;
  bool fromLine_ = false;
  bool failed_ = false;
};

void readShort(SettingReader& reader, const char* prompt, int16_t& setting) {
  long value = 0;
  if (reader.read(prompt, SHRT_MIN, SHRT_MAX, value)) setting = static_cast<int16_t>(value);
}

// The console's and the graphical front ends' view of the thinking: the timing log lines
// always, the progress lines and statistics when thinking output is on, the announcement.
class ConsoleReporter final : public SearchReporter {
 public:
  void kingMissing() override { std::printf("%s\n", message(9)); }
  void moveBudget(int32_t responseTime, int32_t timeOnClock, int32_t addTime, int32_t maxTime,
                  int32_t tcCount) override {
    std::printf("Response Time: %i cs  Time On Clock: %i cs  AddTime: %i cs\n", responseTime,
                timeOnClock, addTime);
    std::printf("MaxTime: %i cs  TCcount: %i\n", maxTime, tcCount);
  }
  void backgroundBudget(int32_t responseTime) override {
    std::printf("Background - Response Time: %i cs\n", responseTime);
  }
  void searchStarted(int side) override { printSearchStart(side); }
  void budgetExtended(int32_t responseTime, int32_t maxResponseTime, int32_t timeOnClock,
                      int32_t extraTime) override {
    std::printf("Response Time: %i cs  MaxResponseTime: %i cs  TimeOnClock: %i cs  ExtraTime: %i cs\n",
                responseTime, maxResponseTime, timeOnClock, extraTime);
  }
  void budgetRenewed(int32_t budget, int32_t tcCount) override {
    std::printf("New Response: %i cs  TCcount: %i\n", budget, tcCount);
  }
  void failLowBudget(int32_t budget, int32_t tcCount) override {
    std::printf("FailLow Response: %i cs  TCcount: %i\n", budget, tcCount);
  }
  void newBestMove(int score, const Move line[], char marker) override {
    printProgress(score, line, marker);
  }
  void iterationFinished(int score, const Move line[]) override { printProgress(score, line, '.'); }
  void moveChosen() override { announceMove(); }
  void resigned(int side) override { announceResignation(side); }
};

ConsoleReporter consoleReporter;

}  // namespace

SearchReporter& consoleSearchReporter() { return consoleReporter; }

void printBoard() {
  std::fputs("\n", stdout);
  printMessage(116, timeLeft[WHITE] / 6000, (timeLeft[WHITE] % 6000) / 100, timeLeft[BLACK] / 6000,
               (timeLeft[BLACK] % 6000) / 100);
  std::fputs("\n", stdout);
  // From Black's side the board is turned round: h1 in the top left corner.
  const bool reversed = settings.reverseBoard != 0;
  for (int row = 0; row < 8; ++row) {
    const int rank = reversed ? row : 7 - row;
    for (int column = 0; column < 8; ++column) {
      const int square = makeSquare(rank, reversed ? 7 - column : column);
      if (colorAt[square] == NEUTRAL)
        std::fputs(" -", stdout);
      else
        std::printf(" %c", boardLetter(square));
    }
    std::fputs("\n", stdout);
  }
  std::fputs("\n", stdout);
}

void printStatus() {
  printMessage(40);
  std::fputs("----------------------------------------------------------------\n", stdout);
  printMessage(158);
  printMessage(128, stateWord(settings.materialDraw, 92));
  printMessage(173, stateWord(settings.noPonder, 92));
  printMessage(174, stateWord(settings.useHash, 92));
  printMessage(130);
  printMessage(170, stateWord(bookMissesLeft != 0, 92), 0, static_cast<int>(bookSize));
  for (int k : {200, 153, 194, 202, 149}) printMessage(k);
  printMessage(177, stateWord(settings.showThinking, 93));
  printMessage(188);
  printMessage(181);
  std::fputs("----------------------------------------------------------------\n", stdout);
  printMessage(46, colorName[computerSide], colorName[opponentSide]);
  printMessage(51, static_cast<int>(depth), MaxResponseTime / 100);
  printMessage(99, stateWord(randomMode != 0, 93), stateWord(settings.noPonder, 93));
  printMessage(36, stateWord(settings.statusSwitch, 93), stateWord(settings.useHash, 93));
  printTableSize();
  printMessage(380, searchThreads());
  const char* clockWord = stateWord(timeControlActive, 93);
  if (settings.suddenDeath)
    printMessage(230, clockWord, timeLeft[WHITE] / 100, currentIncrement / 100,
                 static_cast<int>(depth));
  else
    printMessage(110, clockWord, movesLeft[WHITE], timeLeft[WHITE] / 100, currentIncrement / 100,
                 static_cast<int>(depth));
  installInterruptHandler();
}

void printSearchStart(int side) {
  installInterruptHandler();
  if (settings.showThinking) printMessage(123, gameLength / 2 + 1, ResponseTime, timeLeft[side]);
}

void printProgress(int score, const Move line[], char marker) {
  if (!settings.showThinking) return;
  checkClock(CLOCK_SEARCH);
  std::printf("%2d%c %6d %4ld %8ld  ", iterationDepth, marker, score,
              static_cast<long>(elapsedTime / 100), static_cast<long>(nodeCount));
  printLine(line);
}

void printLine(const Move line[]) {
  // Eight moves to a line; continuations start under the first move, after the 26
  // characters of depth, score, time and nodes.
  for (int i = 1; i < LINE_SIZE && line[i] != 0; ++i) {
    if (i > 1 && (i - 1) % 8 == 0) std::fputs("\n                          ", stdout);
    moveToText(moveFrom(line[i]), moveTo(line[i]), 0);
    std::printf("%5s ", coordinateText);
  }
  std::fputs("\n", stdout);
}

void announceMove() {
  if (settings.kingCaptured) {
    std::printf("%s\n", message(225));
    return;
  }
  if (coordinateText[0] != '\0') std::printf("%d. ... %s\n", ++computerMoveNumber, coordinateText);
  const TreeEntry& chosen = moveTree[0];
  if (chosen.flags & DRAW) {
    printMessage(57);
    return;
  }
  if (!settings.gameOver) {
    if (settings.showThinking) {
      const uint32_t seconds = static_cast<uint32_t>(elapsedTime / 100);
      const uint32_t perSecond = elapsedTime > 100 ? nodeCount / seconds : 0;
      printMessage(89, generatedMoves, countForText(nodeCount), treeFill(), evalCount,
                   countForText(perSecond), 0, 0, failLowCount, failHighCount);
      printMessage(71, tableStores, tableHits, tableCollisions, 0, fileHits, fileStores);
    }
    printMessage(83, coordinateText);
    return;
  }
  if (chosen.score == -9999) {
    printMessage(302, colorName[opponentSide]);
    announceResult(opponentSide, "mates");
  } else if (chosen.score == 9998) {
    printMessage(302, colorName[computerSide]);
    announceResult(computerSide, "mates");
  }
}

void announceResult(int winner, const char* how) {
  // The protocol's own form of a result, which a front end acts on: the score, then the
  // reason in braces.
  const bool whiteWins = winner == WHITE;
  std::printf("%s {%s %s}\n", whiteWins ? "1-0" : "0-1", whiteWins ? "White" : "Black", how);
}

void announceResignation(int side) {
  std::printf("%s\n", message(80));
  const bool whiteResigns = side == WHITE;
  std::printf("%s {%s resigns}\n", whiteResigns ? "0-1" : "1-0", whiteResigns ? "White" : "Black");
}

void printPredictedReply() {
  if (predictedReply == 0) {
    printMessage(223);
    return;
  }
  moveToText(moveFrom(predictedReply), moveTo(predictedReply), 0);
  printMessage(72, coordinateText);
}

void readDepth(const char* rest) {
  SettingReader reader(rest);
  long value = 0;
  if (!reader.read("depth= ", INT32_MIN, INT32_MAX, value)) return;
  depth = static_cast<int32_t>(value);
  // A depth limit replaces the clock; depth 0 or less hands the move back to the clock.
  timeControlActive = depth <= 0 ? 1 : 0;
}

void readHashSettings(const char* rest) {
  SettingReader reader(rest);
  readShort(reader, "hashdepth= ", hashdepth);
  readShort(reader, "MoveLimit= ", MoveLimit);
}

void readContempt(const char* rest) {
  SettingReader reader(rest);
  readShort(reader, "contempt= ", contempt);
}

void readXwndw(const char* rest) {
  SettingReader reader(rest);
  readShort(reader, "xwndw= ", xwndw);
}

void readAlphaWindows(const char* rest) {
  SettingReader reader(rest);
  readShort(reader, "WAwindow: ", WAwindow);
  readShort(reader, "BAwindow: ", BAwindow);
}

void readBetaWindows(const char* rest) {
  SettingReader reader(rest);
  readShort(reader, "WBwindow: ", WBwindow);
  readShort(reader, "BBwindow: ", BBwindow);
}
