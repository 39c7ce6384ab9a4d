// The command interpreter: the user's half of the main loop. It thinks in the background
// on the expected reply, then reads lines until a move is entered or the turn is handed
// to the program. Command words come from the catalogue; a word that is no command is a move.

#include "shell/commands.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "base/text.h"
#include "book/lookup.h"
#include "eval/evaluate.h"
#include "game/gamefile.h"
#include "game/newgame.h"
#include "game/takeback.h"
#include "game/playmove.h"
#include "game/turn.h"
#include "position/board.h"
#include "position/geometry.h"
#include "position/makemove.h"
#include "search/clock.h"
#include "search/search.h"
#include "search/selection.h"
#include "search/threads.h"
#include "search/ttable.h"
#include "base/catalogue.h"
#include "shell/editor.h"
#include "base/input.h"
#include "game/typedmove.h"
#include "position/notation.h"
#include "shell/console.h"
#include "shell/signals.h"
#include "shell/tablesize.h"
#include "shell/timecontrol.h"
#include "base/settings.h"
#include "shell/uci.h"

int32_t frontEndAttached = 0;

namespace {

enum class Outcome { NotCommand, Stay, Leave };

struct CommandLine {
  const char* line;  // the whole line as typed
  const char* rest;  // what follows the command word
};

using Handler = Outcome (*)(const CommandLine&);

struct Command {
  int messageNumber;  // the catalogue text that is the command word, or -1
  const char* fixedWord;  // the word itself for the search switches
  Handler run;
};

void toggle(int32_t& value) { value = value ? 0 : 1; }

void takeSides(int computer) {
  assignSides(computer);
  xwndw = 50;
  settings.forceMode = 0;
  forgetIterations();
}

// A front end's depth limit: the deepest iteration. Unlike the depth command it leaves the
// clock in force, so a deep limit under a time control still cannot lose on time; 0 or
// less (or no number) lifts the limit.
void readDepthLimit(const char* rest) {
  constexpr long DEEPEST = 255;
  const long plies = std::strtol(rest, nullptr, 10);
  depth = static_cast<int32_t>(plies < 1 ? 34 : plies > DEEPEST ? DEEPEST : plies);
}

// The program takes the side whose turn it is; the user plays the other.
void programTakesTheMove() { assignSides(sideOnMove()); }

// The user takes the side whose turn it is (typed moves in force mode alternate so).
void userTakesTheMove() { assignSides(sideOnMove() ^ 1); }

void printFeatures() {
  for (const char* feature : {"ping=0", "setboard=0", "playother=0", "san=0", "usermove=0",
                              "time=1", "draw=0", "sigint=1", "sigterm=1", "analyze=0"})
    std::printf("feature %s\n", feature);
  std::printf("feature myname=\"%s %s.%s\"\n", "Velmarch", VERSION_STRING, PATCH_LEVEL);
  for (const char* feature : {"name=0", "pause=0", "memory=1", "smp=1", "done=1"})
    std::printf("feature %s\n", feature);
}

// memory N: the transposition table in megabytes, at once; a size out of range changes
// nothing.
void setTableMegabytes(const char* rest) {
  std::string text = rest;
  text.erase(0, text.find_first_not_of(" \t\r"));
  text.erase(text.find_last_not_of(" \t\r") + 1);
  const uint32_t megabytes = readTableMegabytes(text.c_str());
  if (megabytes == 0) {
    printMessage(244, static_cast<int>(MIN_TABLE_MEGABYTES), static_cast<int>(MAX_TABLE_MEGABYTES),
                 text.c_str());
    return;
  }
  resizeTable(tableEntriesForMegabytes(megabytes), TableNotice::Plain);
}

// cores N: the threads of the next searches; a count out of range changes nothing.
void setCores(const char* rest) {
  while (*rest == ' ' || *rest == '\t') ++rest;
  std::string text = rest;
  text.erase(text.find_last_not_of(" \t\r") + 1);
  long count = 0;
  if (!readWholeNumber(text.c_str(), MIN_SEARCH_THREADS, MAX_SEARCH_THREADS, count)) {
    printMessage(382, MIN_SEARCH_THREADS, MAX_SEARCH_THREADS, rest);
    return;
  }
  setSearchThreads(static_cast<int>(count));
}

Outcome stay() { return Outcome::Stay; }

// The commands in the order they are tested; the first whose word matches and that does
// not decline the word is executed.
const Command commands[] = {
    {131, nullptr, [](const CommandLine&) { printBoard(); return stay(); }},
    {129, nullptr, [](const CommandLine&) { frontEndAttached = 1; return stay(); }},
    {180, nullptr, [](const CommandLine&) { settings.quitRequested = 1; return Outcome::Leave; }},
    {216, nullptr, [](const CommandLine&) { settings.quitRequested = 1; return Outcome::Leave; }},
    {178, nullptr, [](const CommandLine&) { settings.showThinking = 1; return stay(); }},
    {19, nullptr, [](const CommandLine&) { settings.showThinking = 0; return stay(); }},
    {191, nullptr, [](const CommandLine&) { editPosition(); return stay(); }},
    {154, nullptr, [](const CommandLine&) { editPosition(); return stay(); }},
    {190, nullptr, [](const CommandLine&) { readPosition(); return stay(); }},
    // The program moves next: for the side to move, whatever colour it played before.
    {156, nullptr,
     [](const CommandLine&) {
       if (!settings.forceMode) {
         programTakesTheMove();
         giveClocksToSides();
       }
       return Outcome::Leave;
     }},
    {162, nullptr,
     [](const CommandLine&) {
       settings.forceMode = 0;
       programTakesTheMove();
       giveClocksToSides();
       return Outcome::Leave;
     }},
    {166, nullptr, [](const CommandLine&) { printStatus(); return stay(); }},
    {221, nullptr, [](const CommandLine&) { toggle(settings.materialDraw); return stay(); }},
    {157, nullptr,
     [](const CommandLine&) {
       settings.computerPlaysBoth = 0;
       // The protocol's force only sets force mode; a second one must not end it.
       if (frontEndAttached)
         settings.forceMode = 1;
       else
         toggle(settings.forceMode);
       return stay();
     }},
    {134, nullptr,
     [](const CommandLine&) {
       if (bookMissesLeft != 0)
         leaveBook();
       else
         resetBookMisses();
       return stay();
     }},
    {172, nullptr,
     [](const CommandLine&) {
       startNewGame();
       settings.statusSwitch = 1;
       randomMode = 0;
       settings.noPonder = 1;
       return stay();
     }},
    {171, nullptr, [](const CommandLine&) { writeListFile(); return stay(); }},
    {169, nullptr, [](const CommandLine& c) { readTimeControl(c.line); return stay(); }},
    {217, nullptr, [](const CommandLine& c) { readTimeControl(c.line); return stay(); }},
    {165, nullptr, [](const CommandLine&) { toggle(settings.useHash); return stay(); }},
    {227, nullptr, [](const CommandLine&) { toggle(settings.suddenDeath); return stay(); }},
    {226, nullptr, [](const CommandLine&) { toggle(settings.statusSwitch); return stay(); }},
    {197, nullptr, [](const CommandLine& c) { setOwnClock(c.line); return stay(); }},
    {228, nullptr, [](const CommandLine& c) { setOpponentClock(c.line); return stay(); }},
    {340, nullptr, [](const CommandLine& c) { setTimePerMove(c.line); return stay(); }},
    {341, nullptr, [](const CommandLine& c) { readDepthLimit(c.rest); return stay(); }},
    {33, nullptr, [](const CommandLine& c) { readAlphaWindows(c.rest); return stay(); }},
    {39, nullptr, [](const CommandLine& c) { readBetaWindows(c.rest); return stay(); }},
    {183, nullptr, [](const CommandLine&) { toggle(settings.recaptureExtension); return stay(); }},
    {168, nullptr, [](const CommandLine&) { printPredictedReply(); return stay(); }},
    {22, nullptr,
     [](const CommandLine&) {
       listBookMoves(sideOnMove(), frontEndAttached ? BookListing::FrontEnd : BookListing::Console);
       return stay();
     }},
    {135, nullptr,
     [](const CommandLine&) {
       settings.computerPlaysBoth = settings.computerPlaysBoth ? 0 : 1;
       settings.forceMode = 0;
       forgetIterations();
       // A finished game gets no more moves. The main loop does not answer one, so each
       // further word would move the same side again, on past the end of the record.
       if (settings.gameOver) return Outcome::Leave;
       userTakesTheMove();  // the program moves for the side to move, then for the other
       checkClock(CLOCK_RESTART);
       chooseMove(opponentSide, CHOOSE_PLAY);
       return Outcome::Leave;
     }},
    {185, nullptr, [](const CommandLine&) { toggle(settings.reverseBoard); return stay(); }},
    // Swapping sides hands the program the side to move (the user's until now).
    {195, nullptr,
     [](const CommandLine&) {
       takeSides(sideOnMove());
       giveClocksToSides();
       return Outcome::Leave;
     }},
    {203, nullptr, [](const CommandLine&) { takeSides(BLACK); return stay(); }},
    {133, nullptr, [](const CommandLine&) { takeSides(WHITE); return stay(); }},
    {201, nullptr,
     [](const CommandLine&) {
       if (gameLength < 1) return Outcome::NotCommand;
       takeBackMove();
       return stay();
     }},
    {184, nullptr,
     [](const CommandLine&) {
       if (gameLength < 2) return Outcome::NotCommand;
       takeBackMove();
       takeBackMove();
       return stay();
     }},
    {160, nullptr, [](const CommandLine&) { readGameFile(); return stay(); }},
    {207, nullptr, [](const CommandLine&) { loadPosition(); return stay(); }},
    {189, nullptr, [](const CommandLine&) { writeGameFile(); return stay(); }},
    {151, nullptr, [](const CommandLine& c) { readDepth(c.rest); return stay(); }},
    {164, nullptr, [](const CommandLine& c) { readHashSettings(c.rest); return stay(); }},
    {182, nullptr, [](const CommandLine&) { randomMode = randomMode ? 0 : 5; return stay(); }},
    {-1, "threat", [](const CommandLine&) { toggle(settings.threat); return stay(); }},
    {-1, "null", [](const CommandLine&) { toggle(settings.nullSwitch); return stay(); }},
    {-1, "pvs", [](const CommandLine&) { toggle(settings.pvs); return stay(); }},
    {-1, "noscore", [](const CommandLine&) { toggle(settings.noscoreSwitch); return stay(); }},
    {-1, "eval", [](const CommandLine&) { toggle(settings.evalSwitch); return stay(); }},
    {-1, "deepnull", [](const CommandLine&) { toggle(settings.deepnullSwitch); return stay(); }},
    {-1, "verydeep", [](const CommandLine&) { toggle(settings.verydeepSwitch); return stay(); }},
    {229, nullptr, [](const CommandLine&) { settings.noPonder = 0; return stay(); }},
    {231, nullptr, [](const CommandLine&) { printFeatures(); return stay(); }},
    {232, nullptr, [](const CommandLine&) { return stay(); }},
    {233, nullptr, [](const CommandLine&) { return stay(); }},
    {152, nullptr, [](const CommandLine&) { settings.noPonder = 1; return stay(); }},
    {143, nullptr, [](const CommandLine& c) { readContempt(c.rest); return stay(); }},
    {209, nullptr, [](const CommandLine& c) { readXwndw(c.rest); return stay(); }},
    {186, nullptr, [](const CommandLine&) { toggle(settings.resultSwitch); return stay(); }},
    {145, nullptr, [](const CommandLine&) { toggle(settings.computerSwitch); return stay(); }},
    {193, nullptr, [](const CommandLine&) { toggle(settings.questionSwitch); return stay(); }},
    {243, nullptr, [](const CommandLine& c) { setTableMegabytes(c.rest); return stay(); }},
    {381, nullptr, [](const CommandLine& c) { setCores(c.rest); return stay(); }},
};

Outcome runCommand(const char* word, const CommandLine& line) {
  for (const Command& command : commands) {
    const char* name = command.fixedWord ? command.fixedWord : message(command.messageNumber);
    if (name == nullptr || std::strcmp(word, name) != 0) continue;
    const Outcome outcome = command.run(line);
    if (outcome != Outcome::NotCommand) return outcome;
  }
  return Outcome::NotCommand;
}

// The position the background search of this pass searched: the one behind the expected
// reply, with Black or White to move. Its search may only be continued on that position.
struct PonderedPosition {
  bool searched = false;
  uint32_t key = 0, check = 0;
  int32_t length = 0;
  int32_t side = WHITE;
};

bool standsOnBoard(const PonderedPosition& pondered) {
  return pondered.searched && pondered.key == hashKey && pondered.check == hashCheck &&
         pondered.length == gameLength && pondered.side == computerSide;
}

bool watchingForUci = false;

// While the user thinks, the program plays the reply it expects and searches the position
// behind it until input arrives; the move is then taken back.
PonderedPosition thinkInBackground() {
  PonderedPosition pondered;
  if (predictedReply == 0 || settings.noPonder || settings.forceMode || settings.gameOver)
    return pondered;
  if (opponentSide != sideOnMove()) return pondered;  // the program is to move: nothing to expect
  const int from = moveFrom(predictedReply), to = moveTo(predictedReply);
  // A promotion cannot be named without its piece, so it is not pondered.
  if (pieceAt[from] == PAWN && (rankOf(to) == 0 || rankOf(to) == 7)) return pondered;

  const int32_t savedClockStart = clockStart;
  std::fflush(stdout);
  moveToText(from, to, 0);
  char reply[MOVE_TEXT_SIZE];
  std::memcpy(reply, coordinateText, sizeof reply);
  const int32_t savedEpSquare = epSquare;
  if (settings.showThinking) printPredictedReply();
  Move tried = 0;
  if (parseTypedMove(reply, PARSE_TRY, tried)) {
    pondered = {true, hashKey, hashCheck, gameLength, computerSide};
    chooseMove(computerSide, CHOOSE_BACKGROUND);
    parseTypedMove(reply, PARSE_TAKE_BACK, tried);
  }
  setEnPassantSquare(savedEpSquare);
  clockStart = savedClockStart;
  return pondered;
}

}  // namespace

void readCommands() {
  if (settings.forceMode) userTakesTheMove();
  settings.quitRequested = 0;
  forgetGivenClocks();
  clearTable(1);
  const PonderedPosition pondered = thinkInBackground();

  char line[LINE_BUFFER];
  char word[LINE_BUFFER] = "";
  Move entered = 0;
  bool inputOver = false;
  while (!settings.quitRequested) {
    // In force mode typed moves alternate: the user enters the move of the side to move.
    if (settings.forceMode) userTakesTheMove();
    do {
      if (!readLine(line, sizeof line)) {
        // A front end ends an engine by closing the pipe: the end of input is a quit.
        inputOver = true;
        settings.quitRequested = 1;
        break;
      }
    } while (line[0] == '\0');
    if (inputOver) break;

    const char* start = line;
    while (isBlank(*start)) ++start;
    const char* end = start;
    while (*end != '\0' && !isBlank(*end)) ++end;
    if (end == start) continue;
    std::memcpy(word, start, end - start);
    word[end - start] = '\0';

    if (watchingForUci) {
      watchingForUci = false;
      if (std::strcmp(word, "uci") == 0) runUci(true);
    }
    if (word[0] == '!') {
      std::printf("%s\n", line);
      continue;
    }
    const Outcome outcome = runCommand(word, CommandLine{line, end});
    if (outcome == Outcome::Leave) break;
    if (outcome == Outcome::Stay) continue;
    const std::string typed = normalizeTypedMove(word);
    if (opponentSide != sideOnMove()) {
      // The program's colour is to move (after a loaded position, a side command or the
      // end of a game): the user's move would be a second move of the side that just moved.
      printMessage(75, word);
      continue;
    }
    if (parseTypedMove(typed.c_str(), PARSE_PLAY, entered, word)) {
      bookOpponentMove();
      break;
    }
  }

  // The background search goes on where it stopped, but only on the position it searched:
  // a new game, a loaded game or an edited board in between leaves nothing to continue.
  if (entered != 0 && entered == predictedReply && standsOnBoard(pondered))
    setIterationDepth(iterationDepth - 1);
  else
    forgetIterations();
  if (moveTree[0].score > MATE_SCORE_LIMIT) forgetIterations();
  // In force mode typed moves alternate: the next one is for the side now to move. Only a
  // move made changes that side; a command that handed over the turn changes nothing.
  if (settings.forceMode) userTakesTheMove();
  if (!inputOver) std::printf("%d. %s\n", nextUserMoveNumber(), word);
  installInterruptHandler();
}

void watchForUciHandshake() { watchingForUci = true; }
