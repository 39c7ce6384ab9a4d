// The Universal Chess Interface. A front end sets up each position from the start or a FEN
// with the moves played since, then asks for a move with go; the program answers with info
// lines while it thinks and a bestmove line at the end. The moves are played into the game
// record, so repetitions and the fifty-move count are seen as in a game at the console.
// The clock of a go is set up as the protocol of graphical front ends sets it (a control
// of movestogo moves, an increment, sudden death), so the same budget rules plan the move.

#include "shell/uci.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "eval/evaluate.h"
#include "game/newgame.h"
#include "game/playmove.h"
#include "game/turn.h"
#include "game/typedmove.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/legality.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "search/clock.h"
#include "search/posfile.h"
#include "search/reporter.h"
#include "search/search.h"
#include "search/selection.h"
#include "search/threads.h"
#include "search/ttable.h"
#include "base/input.h"
#include "shell/consolereporter.h"
#include "shell/signals.h"
#include "shell/tablesize.h"
#include "shell/ucimoves.h"
#include "shell/ucireporter.h"
#include "base/settings.h"

namespace {

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr size_t MAX_COMMAND_LENGTH = 1 << 17;  // a full game record's moves take some 60 KB
constexpr int32_t DEFAULT_DEPTH = 34;
constexpr int32_t MAX_GO_DEPTH = 100;
constexpr int MAX_CONTEMPT = 1000;
constexpr int RANDOM_AMPLITUDE = 5;
constexpr int64_t MAX_CLOCK_MS = MAX_CLOCK_SETTING * 10;

// ---- The options a front end can set ------------------------------------------------------

// The table keeps the size the command line gave it (or the default, which Hash shows)
// until the front end sets Hash.
struct Options {
  bool ownBook = true;
  int contempt = 0;
  bool randomPlay = false;
  bool positionFile = true;
  int multiPv = 1;
};
Options options;

// ---- The state of the conversation --------------------------------------------------------

// The position as the front end last set it: rebuilt for every go, since a move the
// program played on the board is not part of it until the front end sends it back.
std::string setupFen = START_FEN;
std::vector<std::string> setupMoves;
bool positionValid = true;
int uciSide = WHITE;  // the side to move in the position

std::vector<Move> searchMoves;  // from << 8 | to with the promotion piece << 16; empty: all
bool quitAsked = false;
std::string pendingLine;  // a command that ended a wait for stop; read next

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::vector<std::string> wordsOf(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Outside text echoed in an info string: printable characters only, and not too many.
std::string printable(const std::string& text) {
  std::string shown;
  for (char c : text.substr(0, 60)) shown += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
  return shown;
}

// A number of a go or setoption command; false for no number or one out of the range.
bool readNumber(const std::string& text, int64_t low, int64_t high, int64_t& value) {
  if (text.empty() || text.size() > 19) return false;
  char* end = nullptr;
  const long long number = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0') return false;
  value = std::clamp<int64_t>(number, low, high);
  return true;
}

// ---- Moves ---------------------------------------------------------------------------------

// The legal move of side that the text names, generated at ply 2 (the root list at ply 1
// is left alone); false when there is none.
bool findLegalMove(int side, int64_t move, TreeEntry& found) {
  if (move < 0) return false;
  generateLegalMoves(side, 2);
  for (int i = plyStart[2]; i < plyStart[3]; ++i) {
    if (entryIs(moveTree[i], move)) {
      found = moveTree[i];
      return true;
    }
  }
  return false;
}

// Plays a legal move into the game record, as a typed move is played.
bool playMove(int side, const std::string& text) {
  const int64_t move = parseMoveText(text);
  if (move < 0) return false;
  TreeEntry made{};
  UndoInfo undo{};
  return playNamedMove(side, [move](const TreeEntry& entry) { return entryIs(entry, move); }, true, made, undo) ==
         MoveFault::None;
}

// Sets up the position of a position command; false (with the reason told) when the FEN is
// refused or a move is not legal, the board then being what it is.
bool buildPosition(const std::string& fen, const std::vector<std::string>& moves) {
  int side = WHITE;
  std::string error;
  clearRootMoves();  // the moves are looked up at ply 2; no search to continue
  if (!setupFromFen(fen, side, error)) {
    infoString("position refused: " + error);
    return false;
  }
  beginRecord(side);
  for (const std::string& move : moves) {
    if (gameLength >= MAX_GAME_MOVES) {
      infoString("position refused: more moves than a game record holds");
      return false;
    }
    if (!playMove(side, move)) {
      infoString("position refused: illegal move " + printable(move));
      return false;
    }
    side ^= 1;
  }
  uciSide = side;
  settings.gameOver = 0;
  settings.kingCaptured = 0;
  settings.bookAllowed = fen == START_FEN ? 1 : 0;
  forgetIterations();
  return true;
}

bool isLegalFor(int side, Move move) {
  TreeEntry found{};
  const int from = moveFrom(move), to = moveTo(move);
  int promoted = NO_PIECE;
  if (pieceAt[from] == PAWN && (rankOf(to) == 0 || rankOf(to) == 7))
    promoted = linePromotion(move) != NO_PIECE ? linePromotion(move) : QUEEN;
  return findLegalMove(side, int64_t{promoted} << 16 | lineSquares(move), found);
}

// ---- The answer ----------------------------------------------------------------------------

// The answer to a go: the move of moveTree[0], and the reply expected to it (a line move,
// or 0 for none) when that is legal. Without a legal move the root is mated or
// stalemated: its score comes first, then no move.
void printBestMove(Move reply) {
  const TreeEntry& best = moveTree[0];
  if (best.from == best.to) {
    const bool mated = squareAttacked(pieceSquares[uciSide][0], uciSide ^ 1);
    std::printf("info depth 0 score %s\n", mated ? "mate 0" : "cp 0");
    std::fputs("bestmove 0000\n", stdout);
    return;
  }
  const std::string text = uciMoveText(best.from, best.to, (best.flags & PROMOTE) ? best.flags & PROMOTE_PIECE : 0);
  if (reply != 0 && isLegalFor(uciSide ^ 1, reply)) {
    LineBoard board;
    std::printf("bestmove %s ponder %s\n", text.c_str(), board.play(reply).c_str());
  } else {
    std::printf("bestmove %s\n", text.c_str());
  }
}

// The reply the principal variation expects to the best move, as a line move (with its
// promotion); squares: the reply as move selection predicted it, 0 for none. A reply the
// line does not name (one from the book) is the squares alone.
Move expectedReply(Move squares) {
  const Move* line = bestLines[0].moves;
  const bool lineOfBest = lineSquares(line[1]) == makeMoveCode(moveTree[0].from, moveTree[0].to);
  return lineOfBest && squares != 0 && lineSquares(line[2]) == squares ? line[2] : squares;
}

// ---- Commands ------------------------------------------------------------------------------

void handshake() {
  std::printf("id name Velmarch %s.%s\n", VERSION_STRING, PATCH_LEVEL);
  std::fputs("id author the Velmarch developers\n", stdout);
  std::printf("option name Hash type spin default %u min %u max %u\n", DEFAULT_TABLE_MEGABYTES,
              MIN_TABLE_MEGABYTES, MAX_TABLE_MEGABYTES);
  std::fputs("option name Clear Hash type button\n", stdout);
  std::printf("option name Threads type spin default 1 min %d max %d\n", MIN_SEARCH_THREADS,
              MAX_SEARCH_THREADS);
  std::fputs("option name Ponder type check default false\n", stdout);
  std::fputs("option name OwnBook type check default true\n", stdout);
  std::printf("option name Contempt type spin default 0 min %d max %d\n", -MAX_CONTEMPT,
              MAX_CONTEMPT);
  std::fputs("option name Random type check default false\n", stdout);
  std::fputs("option name Position File type check default true\n", stdout);
  std::printf("option name MultiPV type spin default 1 min 1 max %d\n", MAX_MULTI_PV);
  std::fputs("uciok\n", stdout);
}

bool readSwitch(const std::string& value, bool& setting) {
  const std::string word = lowered(value);
  if (word != "true" && word != "false") return false;
  setting = word == "true";
  return true;
}

void setOption(const std::vector<std::string>& words) {
  // setoption name <name, maybe of several words> [value <value>]
  std::string name, value;
  bool inValue = false;
  for (size_t i = 1; i < words.size(); ++i) {
    if (i == 1 && words[i] == "name") continue;
    if (!inValue && words[i] == "value") {
      inValue = true;
      continue;
    }
    std::string& part = inValue ? value : name;
    part += (part.empty() ? "" : " ") + words[i];
  }
  const std::string key = lowered(name);
  int64_t number = 0;
  bool flag = false;
  if (key == "hash") {
    // A size out of range leaves the table as it is.
    const uint32_t megabytes = readTableMegabytes(value.c_str());
    if (megabytes == 0)
      infoString("option refused: Hash = " + printable(value) + " (" +
                 std::to_string(MIN_TABLE_MEGABYTES) + " to " + std::to_string(MAX_TABLE_MEGABYTES) +
                 " MB)");
    else
      resizeTable(tableEntriesForMegabytes(megabytes), TableNotice::Uci);
  } else if (key == "threads" && readNumber(value, INT32_MIN, INT32_MAX, number) &&
             number >= MIN_SEARCH_THREADS && number <= MAX_SEARCH_THREADS) {
    setSearchThreads(static_cast<int>(number));
  } else if (key == "clear hash") {
    clearTable(0);
  } else if (key == "ponder" && readSwitch(value, flag)) {
    // The front end decides when to ponder; nothing to set here.
  } else if (key == "ownbook" && readSwitch(value, flag)) {
    options.ownBook = flag;
    if (flag) resetBookMisses();
  } else if (key == "contempt" && readNumber(value, -MAX_CONTEMPT, MAX_CONTEMPT, number)) {
    options.contempt = static_cast<int>(number);
  } else if (key == "random" && readSwitch(value, flag)) {
    options.randomPlay = flag;
  } else if (key == "multipv" && readNumber(value, INT32_MIN, INT32_MAX, number) && number >= 1 &&
             number <= MAX_MULTI_PV) {
    options.multiPv = static_cast<int>(number);
  } else if (key == "position file" && readSwitch(value, flag)) {
    options.positionFile = flag;
    if (!flag) closePositionFile();
    if (flag && positionFile == nullptr) openPositionFile();
  } else {
    infoString("option refused: " + printable(name) + (value.empty() ? "" : " = " + printable(value)));
  }
}

void setPosition(const std::vector<std::string>& words) {
  std::string fen;
  std::vector<std::string> moves;
  size_t i = 1;
  if (i < words.size() && words[i] == "startpos") {
    fen = START_FEN;
    ++i;
  } else if (i < words.size() && words[i] == "fen") {
    for (++i; i < words.size() && words[i] != "moves"; ++i) fen += (fen.empty() ? "" : " ") + words[i];
  } else {
    infoString("position refused: startpos or fen expected");
    positionValid = false;
    return;
  }
  if (i < words.size() && words[i] == "moves")
    for (++i; i < words.size(); ++i) moves.push_back(words[i]);
  else if (i < words.size())
    infoString("ignored after the position: " + printable(words[i]));
  setupFen = fen;
  setupMoves = moves;
  positionValid = buildPosition(setupFen, setupMoves);
}

struct GoRequest {
  GoClock clock;
  int64_t depth = 0;
  bool infinite = false, ponder = false;
  std::vector<Move> searchMoves;
};

GoRequest readGo(const std::vector<std::string>& words) {
  GoRequest go;
  auto number = [&words](size_t& i, int64_t low, int64_t high, int64_t& value) {
    if (i + 1 < words.size() && readNumber(words[i + 1], low, high, value))
      ++i;
    else
      infoString("go: a number expected after " + words[i]);
  };
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "wtime") number(i, -MAX_CLOCK_MS, MAX_CLOCK_MS, go.clock.time[WHITE]);
    else if (word == "btime") number(i, -MAX_CLOCK_MS, MAX_CLOCK_MS, go.clock.time[BLACK]);
    else if (word == "winc") number(i, 0, MAX_INCREMENT_SECONDS * 1000, go.clock.increment[WHITE]);
    else if (word == "binc") number(i, 0, MAX_INCREMENT_SECONDS * 1000, go.clock.increment[BLACK]);
    else if (word == "movestogo") number(i, 0, MAX_PERIOD_MOVES, go.clock.movesToGo);
    else if (word == "movetime") number(i, 0, MAX_CLOCK_MS, go.clock.moveTime);
    else if (word == "depth") number(i, 1, MAX_GO_DEPTH, go.depth);
    else if (word == "nodes") number(i, 1, UINT32_MAX, go.clock.nodes);
    else if (word == "infinite") go.infinite = true;
    else if (word == "ponder") go.ponder = true;
    else if (word == "mate") { int64_t ignored = 0; number(i, 0, 1000, ignored); }
    else if (word == "searchmoves") {
      while (i + 1 < words.size() && parseMoveText(words[i + 1]) >= 0)
        go.searchMoves.push_back(static_cast<Move>(parseMoveText(words[++i])));
    } else {
      infoString("go: ignored " + printable(word));
    }
  }
  return go;
}

// The search's limits for a go: the depth, and the clock (see setGoClock).
void setClock(const GoRequest& go, int side) {
  depth = go.depth > 0 ? static_cast<int32_t>(go.depth) : DEFAULT_DEPTH;
  depthOneSearched = 1;
  GoClock clock = go.clock;
  clock.untimed = go.infinite || go.depth > 0;
  setGoClock(clock, side);
}

void applyOptions() {
  contempt = static_cast<int16_t>(options.contempt);
  randomMode = options.randomPlay ? RANDOM_AMPLITUDE : 0;
  if (!options.ownBook) leaveBook();
  multiPv = options.multiPv;
}

// Waits for the end of an infinite search or of pondering: isready is answered, stop and
// ponderhit end the wait (true for ponderhit), so does quit; any other command ends it too
// and is run after the answer.
bool waitForStop(bool pondering) {
  std::string line;
  for (;;) {
    if (!readLongLine(line, MAX_COMMAND_LENGTH)) {
      quitAsked = true;
      return false;
    }
    const std::vector<std::string> words = wordsOf(line);
    if (words.empty()) continue;
    if (words[0] == "isready") {
      std::fputs("readyok\n", stdout);
    } else if (words[0] == "ponderhit") {
      if (pondering) return true;
    } else if (words[0] == "stop") {
      return false;
    } else if (words[0] == "quit") {
      quitAsked = true;
      return false;
    } else if (words[0] != "debug") {
      pendingLine = line;
      return false;
    }
  }
}

void startGo(const std::vector<std::string>& words) {
  const GoRequest go = readGo(words);
  if (positionValid) positionValid = buildPosition(setupFen, setupMoves);
  if (!positionValid || !hasOneKingEach()) {
    infoString("no position to think about");
    if (go.infinite || go.ponder) waitForStop(go.ponder);
    std::fputs("bestmove 0000\n", stdout);
    return;
  }
  const int side = uciSide;
  assignSides(side);
  applyOptions();
  const int32_t bookMisses = bookMissesLeft;
  // Only the legal moves of a searchmoves list restrict the search; a list without one
  // restricts nothing.
  searchMoves.clear();
  for (const Move move : go.searchMoves) {
    TreeEntry found{};
    if (findLegalMove(side, move, found)) searchMoves.push_back(move);
  }
  if (searchMoves.empty() && !go.searchMoves.empty())
    infoString("searchmoves names no legal move: all moves are searched");
  if (!searchMoves.empty()) leaveBook();  // the book knows nothing of the restriction
  restrictRootMoves(searchMoves);
  // After the go the book is consulted as before it, unless the restriction kept it out.
  auto endGo = [bookMisses] {
    if (!searchMoves.empty()) setBookMisses(bookMisses);
    searchMoves.clear();
    restrictRootMoves(searchMoves);
  };
  setClock(go, side);
  const int32_t lengthBefore = gameLength;

  if (go.ponder) {
    chooseMove(side, CHOOSE_BACKGROUND);
    if (waitForStop(true)) {
      // The expected move was played: go on with the same search, the clock now running.
      setIterationDepth(moveTree[0].score > MATE_SCORE_LIMIT ? 0 : iterationDepth - 1);
      clockStart = clockNow();
      chooseMove(side, CHOOSE_PLAY);
    } else {
      // Stopped: the best move so far, nothing played.
      const Move* line = bestLines[0].moves;
      const Move reply =
          lineSquares(line[1]) == makeMoveCode(moveTree[0].from, moveTree[0].to) ? line[2] : 0;
      TreeEntry best = moveTree[0];
      if (best.from != best.to && reply != 0) {
        const UndoInfo undo = makeMove(side, best);
        printBestMove(reply);
        unmakeMove(side, best, undo);
      } else {
        printBestMove(0);
      }
      forgetIterations();
      endGo();
      return;
    }
  } else {
    chooseMove(side, CHOOSE_PLAY);
    if (go.infinite) waitForStop(false);
  }
  printBestMove(gameLength > lengthBefore ? expectedReply(predictedReply) : 0);
  endGo();
}

// Lines answered while the program thinks, without stopping it.
bool answerWhileThinking(const std::string& line) {
  const std::vector<std::string> words = wordsOf(line);
  if (words.empty() || words[0] == "debug") return true;
  if (words[0] != "isready") return false;
  std::fputs("readyok\n", stdout);
  return true;
}

}  // namespace

bool runUciCommand(const std::string& line) {
  const std::vector<std::string> words = wordsOf(line);
  if (words.empty()) return true;
  const std::string& command = words[0];
  if (command == "uci") {
    handshake();
  } else if (command == "isready") {
    std::fputs("readyok\n", stdout);
  } else if (command == "ucinewgame") {
    // The command line's switches hold for the whole run: nothing else can set them here.
    startNewGame(NewGameRule::KeepStartSwitches);
    forgetGameClock();
    setupFen = START_FEN;
    setupMoves.clear();
    positionValid = buildPosition(setupFen, setupMoves);
  } else if (command == "position") {
    setPosition(words);
  } else if (command == "go") {
    startGo(words);
  } else if (command == "setoption") {
    setOption(words);
  } else if (command == "quit") {
    quitAsked = true;
  } else if (command == "stop" || command == "ponderhit" || command == "debug" ||
             command == "register") {
    // Nothing is running to stop; no registration is needed.
  } else {
    infoString("unknown command " + printable(command));
  }
  return !quitAsked;
}

void runUciSession(bool handshakePending) {
  // A conversation starts from the start position with the options at their defaults
  // (the table keeps its size).
  options = Options{};
  setupFen = START_FEN;
  setupMoves.clear();
  positionValid = true;
  uciSide = WHITE;
  clearGoLimits();
  searchMoves.clear();
  restrictRootMoves(searchMoves);
  forgetGameClock();
  quitAsked = false;
  pendingLine.clear();
  installSearchReporter(uciSearchReporter());
  searchSingleMove = 1;
  setWaitingLineFilter(answerWhileThinking);
  if (handshakePending) runUciCommand("uci");
  std::string line;
  while (!quitAsked) {
    if (!pendingLine.empty()) {
      line.swap(pendingLine);
      pendingLine.clear();
    } else if (!readLongLine(line, MAX_COMMAND_LENGTH)) {
      break;
    }
    if (!runUciCommand(line)) break;
  }
  setWaitingLineFilter(nullptr);
  installSearchReporter(consoleSearchReporter());
  depthOneSearched = 0;
  clearGoLimits();
  multiPv = 1;
  searchSingleMove = 0;
}

void runUci(bool handshakePending) {
  runUciSession(handshakePending);
  closePositionFile();
  exitProgram();
}
