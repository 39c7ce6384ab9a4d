// What the console prints about the game in progress: the board, the status listing, the
// predicted reply; and the setting prompts.

#include "shell/console.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/catalogue.h"
#include "base/input.h"
#include "base/settings.h"
#include "base/text.h"
#include "position/board.h"
#include "position/notation.h"
#include "search/clock.h"
#include "search/threads.h"
#include "search/selection.h"
#include "game/turn.h"
#include "shell/signals.h"
#include "shell/tablesize.h"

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

}  // namespace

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
