// The language file loader. The input is the file "velmarch.lan"; it is loaded for the
// first language found and for "deu". A file that loads is then put to work the way the
// program uses its texts: output formats (board, status, statistics, game and list files),
// command words typed at the command reader, letter tables of the notation, the position
// editor and the position reader, and castling words.

#include "fuzz_support.h"
#include "position/makemove.h"
#include "game/takeback.h"
#include "shell/commands.h"
#include "shell/editor.h"
#include "game/gamefile.h"
#include "game/typedmove.h"
#include "position/notation.h"
#include "shell/console.h"
#include "shell/consolereporter.h"
#include "search/clock.h"
#include "search/reporter.h"

namespace {

std::string text(int k) { return message(k); }
std::string first(int k) { return text(k).substr(0, 1); }

// Letter i of message k as a one-character text, or "" when the text is shorter.
std::string letter(int k, size_t i) { return i < text(k).size() ? text(k).substr(i, 1) : ""; }

void checkFault(CatalogueFault fault, const CatalogueProblem& problem) {
  fuzz::expect(std::memchr(problem.line, '\0', sizeof problem.line) != nullptr,
               "the line of a format error is not terminated");
  fuzz::expect(std::memchr(problem.languages, '\0', sizeof problem.languages) != nullptr,
               "the list of languages is not terminated");
  if (fault == CatalogueFault::BadSeparators) {
    // It is shown as read: a short line with its line end, a long one cut at its last brace.
    const char* end = std::strchr(problem.line, '\n');
    fuzz::expect(end == nullptr || (end[1] == '\0' && std::strlen(problem.line) < 8),
                 "the line of a format error holds a line end other than a short line's own");
  }
  if (fault == CatalogueFault::FormatMismatch)
    fuzz::expect(problem.messageNumber >= 0 && problem.messageNumber < CATALOGUE_SIZE,
                 "a format fault names no message");
  for (int k = 0; k < CATALOGUE_SIZE; ++k) fuzz::expect(message(k) != nullptr, "an entry is null");
}

void printEverything() {
  settings.showThinking = 1;
  printBoard();
  settings.reverseBoard = 1;
  printBoard();
  printStatus();
  settings.suddenDeath = 1;
  printStatus();
  printSearchStart({WHITE, 1, ResponseTime, timeLeft[WHITE]});
  printPredictedReply();
  predictedReply = 0;
  printPredictedReply();
  announceMove({coordinateText, moveTree[0].score, (moveTree[0].flags & DRAW) != 0,
                settings.gameOver != 0, settings.kingCaptured != 0, computerSide, opponentSide, {}});
  const Move line[] = {0, 0x0C1C, 0x3424, 0x0615, 0};
  printProgress({{2, 0, 0, 0, 0, 0}, 1, 1, 35, line, '.'});
}

// The command words that come before every file command in the order of testing, so that
// whatever the texts are, no typed word reaches a command that opens a file by a typed name.
void typeCommandWords() {
  std::string input;
  for (int k : {131, 178, 166, 19, 221, 157, 134, 157}) input += text(k) + "\n";
  input += text(180) + "\n";
  fuzz::feedInput(input);
  for (int pass = 0; pass < 16 && !inputEnded(); ++pass) readCommands();
}

// Every legal move of the position in all five forms, and each form typed back.
void notationRoundTrip() {
  generateLegalMoves(opponentSide, 2);
  int first = plyStart[2], last = plyStart[3];
  for (int i = first; i < last; ++i) {
    moveToText(moveTree[i].from, moveTree[i].to, moveTree[i].flags);
    for (const char* form : {coordinateText, shortText, rankFormText, fileFormText, fullFormText})
      fuzz::expect(std::strlen(form) < MOVE_TEXT_SIZE, "a move text overruns its buffer");
  }
  for (const std::string& typed : {text(5), text(6), text(7), text(8)}) {
    Move move = 0;
    if (parseTypedMove(normalizeTypedMove(typed).c_str(), PARSE_TRY, move))
      parseTypedMove("", PARSE_TAKE_BACK, move);
  }
}

void positionEntry() {
  // The rank lines in the letters of the file itself.
  std::string board = "\n";
  for (int rank = 7; rank >= 0; --rank) {
    for (int file = 0; file < 8; ++file) {
      int square = rank * 8 + file;
      board += colorAt[square] == NEUTRAL
                   ? "."
                   : letter(colorAt[square] == WHITE ? 1 : 2, pieceAt[square]);
    }
    board += "\n";
  }
  fuzz::feedInput(board);
  readPosition();

  // Clear, place two kings and a rook for each side, toggle castling, end.
  std::string words = first(28) + "\n";
  for (const char* square : {"e1", "a1", "h1"})
    words += "x" + letter(1, 6) + letter(2, 4) + square + "\n";
  words += first(136) + "\n";
  words += letter(2, 6) + "e8\n" + letter(2, 4) + "a8\n" + first(5) + "\n" + first(6) + "\n";
  for (int k = PAWN; k <= KING; ++k) words += letter(1, k) + "d4\n" + letter(2, k) + "d5\n";
  words += first(29) + "\n";
  fuzz::feedInput(words);
  editPosition();
}

void filesWithTheseTexts() {
  Move move = 0;
  fuzz::feedInput(std::string());
  moveToText(12, 28, 0);
  parseTypedMove(coordinateText, PARSE_PLAY, move);
  saveGameAs("fuzz.game");
  loadGameFrom("fuzz.game");
  writeListAs("fuzz.list");
  while (gameLength > 0) takeBackMove();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpWorld();
  fuzz::InWorkDirectory here;
  fuzz::resetWorld();
  fuzz::writeFile("velmarch.lan", data, size);
  for (const char* language : {static_cast<const char*>(nullptr), "deu"}) {
    releaseCatalogueTexts();
    CatalogueProblem problem;
    const CatalogueFault fault = readCatalogue(language, problem);
    checkFault(fault, problem);
    colorName[WHITE] = message(118);
    colorName[BLACK] = message(119);
    if (fault != CatalogueFault::None) continue;

    saveFileName[0] = listFileName[0] = '\0';
    std::strcpy(saveFileName, "fuzz.game");
    std::strcpy(listFileName, "fuzz.list");
    printEverything();
    notationRoundTrip();
    filesWithTheseTexts();
    typeCommandWords();
    positionEntry();
    fuzz::resetWorld();
  }
  return 0;
}
