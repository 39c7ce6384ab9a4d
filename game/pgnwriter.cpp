// PGN games written: the export format, from the game record. Writing replays the game from
// its first position (found by taking the record back on a copy of the board) to name each
// move in standard algebraic notation (game/san.h), and leaves the game in play exactly as
// it was.

#include "game/pgn.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "eval/evaluate.h"
#include "game/pgnloaded.h"
#include "game/san.h"
#include "game/snapshot.h"
#include "game/takeback.h"
#include "game/turn.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/legality.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "search/clock.h"
#include "game/playmove.h"
#include "base/settings.h"

namespace {

constexpr int LINE_LIMIT = 79;  // longest movetext line of the export format

template <typename T>
void copyOver(T& to, const T& from) {
  std::memcpy(&to, &from, sizeof to);
}

const std::string* loadedTag(const std::string& name) {
  for (const Tag& tag : loadedGame.tags)
    if (tag.first == name) return &tag.second;
  return nullptr;
}

// The game's first position: the record taken back move by move on a copy of the board.
struct FirstPosition {
  int32_t pieceAt[64], colorAt[64], movedCount[64];
  int32_t castled[2] = {0, 0};  // castling is generated only for a side that has not castled
  int32_t epSquare = -1;
  int32_t lastIrreversible = 1;  // the fifty-move count there is 0 - lastIrreversible
  int firstMover = WHITE;
};

bool findFirstPosition(const PositionSnapshot& game, FirstPosition& first) {
  const PositionState& last = game.position;
  copyOver(first.pieceAt, last.pieceAt);
  copyOver(first.colorAt, last.colorAt);
  copyOver(first.movedCount, last.movedCount);
  copyOver(first.castled, last.castled);
  first.epSquare = last.epSquare;
  first.lastIrreversible = last.gameLength > 0 ? last.gameRecord[1].prevIrreversible : last.lastIrreversible;
  first.firstMover = firstMover();  // who moves first, also in a game without moves
  const BoardView board{first.pieceAt, first.colorAt, first.movedCount, first.castled};
  for (int i = last.gameLength; i >= 1; --i) {
    const GameEntry& entry = last.gameRecord[i];
    const int mover = unwind(board, entry);
    if (mover == NEUTRAL) return false;
    first.epSquare = entry.prevEpSquare;
    first.firstMover = mover;
  }
  return true;
}

// The starting position with White to move at move 1, which a game needs no FEN for.
bool isStandardStart(const FirstPosition& first) {
  for (Square s = 0; s < 64; ++s)
    if (first.pieceAt[s] != initialPieces[s] || first.colorAt[s] != initialColors[s] || first.movedCount[s] != 0)
      return false;
  return first.firstMover == WHITE && first.epSquare == -1 && first.lastIrreversible >= 0 && firstMoveNumber() == 1;
}

void placeFirstPosition(const FirstPosition& first) {
  copyOver(positionState.pieceAt, first.pieceAt);
  copyOver(positionState.colorAt, first.colorAt);
  copyOver(positionState.movedCount, first.movedCount);
  copyOver(positionState.castled, first.castled);
  recomputeStatistics();
  setEnPassantSquare(first.epSquare);
  startGameRecord(first.lastIrreversible);
}

// The position after each move of the replay, to find a third repetition.
struct PositionSeen {
  uint32_t key, check;
  int side;
  bool operator==(const PositionSeen& o) const { return key == o.key && check == o.check && side == o.side; }
};

// How the game ended, if it has: the result and, where the program knows it, a comment
// saying why.
struct Ending {
  std::string result = "*";
  std::string comment;
};

// Why the game is a draw, as far as the board tells.
std::string drawReason(const std::vector<PositionSeen>& seen) {
  int repeated = 0;
  for (const PositionSeen& position : seen) repeated += position == seen.back() ? 1 : 0;
  if (repeated >= 3) return "Draw by repetition";
  if (fiftyMovesBehind()) return "Draw by the fifty-move rule";
  if (pawnMaterial[WHITE] == 0 && pawnMaterial[BLACK] == 0 && material[WHITE] < 1750 && material[BLACK] < 1750)
    return "Neither side can mate";
  return "";
}

// The result of the game as it stands on the board now, the side to move to move.
Ending endingOf(int sideToMoveNow, const PositionSnapshot& game, const std::vector<PositionSeen>& seen) {
  const bool whiteToMove = sideToMoveNow == WHITE;
  if (hasOneKingEach() && legalMovesOf(sideToMoveNow, SAN_PLY).empty()) {
    if (!squareAttacked(pieceSquares[sideToMoveNow][0], sideToMoveNow ^ 1)) return {"1/2-1/2", "Stalemate"};
    return whiteToMove ? Ending{"0-1", "Black mates"} : Ending{"1-0", "White mates"};
  }
  const int last = game.position.gameLength;
  // The side that took the king moved last.
  if (settings.kingCaptured && last > 0) return {whiteToMove ? "0-1" : "1-0", ""};
  if (settings.gameOver && resignation.side == sideToMoveNow && resignation.length == last)
    return whiteToMove ? Ending{"0-1", "White resigns"} : Ending{"1-0", "Black resigns"};
  if (settings.gameOver || (last > 0 && (game.position.gameRecord[last].flags & DRAW))) return {"1/2-1/2", drawReason(seen)};
  // What the file said of a game loaded, while it stands where it was loaded.
  const bool asLoaded = loadedGame.key == game.position.hashKey && loadedGame.check == game.position.hashCheck;
  if (loadedGame.active && loadedGame.length == last && asLoaded) return {loadedGame.result, ""};
  return {};
}

std::string tagValue(const std::string& text) {
  std::string value;
  for (char c : text) {
    if (static_cast<unsigned char>(c) < ' ' || c == 127) continue;
    if (c == '"' || c == '\\') value += '\\';
    value += c;
  }
  return value;
}

std::string userName() {
  for (const char* variable : {"LOGNAME", "USER"}) {
    const char* name = std::getenv(variable);
    if (name != nullptr && name[0] != '\0') return std::string(name).substr(0, 64);
  }
  return "User";
}

std::string siteName() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return "?";
  return host;
}

std::string todayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return "????.??.??";
  char text[16];
  std::strftime(text, sizeof text, "%Y.%m.%d", &local);
  return text;
}

// Centiseconds as seconds, with the fraction where there is one: 300 as "3", 250 as "2.5".
std::string secondsText(int32_t centiseconds) {
  std::string text = std::to_string(centiseconds / 100);
  const int fraction = centiseconds % 100;
  if (fraction != 0) text += (fraction % 10 == 0 ? "." + std::to_string(fraction / 10) : (fraction < 10 ? ".0" : ".") + std::to_string(fraction));
  return text;
}

// The time control as PGN writes it, in seconds: moves/seconds per period, seconds for the
// rest of the game, +increment; a fixed time per move as one move per period; "-" for none.
std::string timeControlText() {
  if (!timeControlActive) return MaxResponseTime > 0 ? "1/" + secondsText(MaxResponseTime) : "-";
  std::string text;
  for (int k = 0; k < tcPeriods && k < 3; ++k) {
    if (k > 0) text += ':';
    const long seconds = 60L * tcMinutes[k] + tcSeconds[k];
    if (tcMoves[k] > 0) text += std::to_string(tcMoves[k]) + "/";
    text += std::to_string(seconds);
    if (tcIncrement[k] > 0) text += "+" + secondsText(tcIncrement[k]);
  }
  return text.empty() ? "-" : text;
}

// Whether the program moved for the side: a move of the record found by a search or taken
// from the book.
bool programMovedFor(int side, int firstSide, const PositionSnapshot& game) {
  for (int i = 1; i <= game.position.gameLength; ++i) {
    const GameEntry& entry = game.position.gameRecord[i];
    const int mover = firstSide ^ ((i - 1) & 1);
    if (mover == side && (entry.nodes > 0 || entry.depth > 0 || (entry.flags & BOOK))) return true;
  }
  return false;
}

// The player of the side: the program where it plays the side or has moved for it; otherwise
// the user, who typed every move of it (in force mode, for both sides).
std::string playerOf(int side, int firstSide, const PositionSnapshot& game) {
  const bool program = settings.computerPlaysBoth || (!settings.forceMode && side == computerSide) ||
                       programMovedFor(side, firstSide, game);
  return program ? std::string("Velmarch ") + VERSION_STRING + "." + PATCH_LEVEL : userName();
}

void addTag(std::string& out, const std::string& name, const std::string& value) {
  out += "[" + name + " \"" + tagValue(value) + "\"]\n";
}

// The tags of the game: the seven of the roster, the set-up position, the time control, and
// what else a loaded game brought. A loaded game keeps its own values; the result is the one
// the game has now.
std::string tagsFor(const std::string& result, const std::string& fen, bool setUp, int firstSide,
                    const PositionSnapshot& game, bool loaded) {
  const Tag roster[] = {{"Event", "Casual game"},
                        {"Site", siteName()},
                        {"Date", todayText()},
                        {"Round", "-"},
                        {"White", playerOf(WHITE, firstSide, game)},
                        {"Black", playerOf(BLACK, firstSide, game)}};
  std::string out;
  for (const Tag& tag : roster) {
    const std::string* kept = loaded ? loadedTag(tag.first) : nullptr;
    addTag(out, tag.first, kept != nullptr ? *kept : tag.second);
  }
  addTag(out, "Result", result);
  if (setUp) {
    addTag(out, "SetUp", "1");
    addTag(out, "FEN", fen);
  }
  const std::string* timeControl = loaded ? loadedTag("TimeControl") : nullptr;
  addTag(out, "TimeControl", timeControl != nullptr ? *timeControl : timeControlText());
  if (!loaded) return out;
  for (const Tag& tag : loadedGame.tags) {
    bool written = tag.first == "Result" || tag.first == "SetUp" || tag.first == "FEN" || tag.first == "TimeControl";
    for (const Tag& rosterTag : roster) written = written || tag.first == rosterTag.first;
    if (written) continue;
    addTag(out, tag.first, tag.first == "PlyCount" ? std::to_string(game.position.gameLength) : tag.second);
  }
  return out;
}

// Joins the movetext tokens into lines of at most LINE_LIMIT characters.
std::string wrapTokens(const std::vector<std::string>& tokens) {
  std::string out, line;
  for (const std::string& token : tokens) {
    if (!line.empty() && line.size() + 1 + token.size() > LINE_LIMIT) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + token;
  }
  return out + line + "\n";
}

// The whole game in export format; false when the record does not replay.
bool buildGameText(std::string& out) {
  PositionKeeper keeper;
  const PositionSnapshot& game = keeper.saved();
  if (game.position.gameLength < 0 || game.position.gameLength >= GAME_RECORD_SIZE) return false;
  FirstPosition first;
  if (!findFirstPosition(game, first)) return false;
  placeFirstPosition(first);
  const bool setUp = !isStandardStart(first);
  const std::string fen = positionToFen(first.firstMover, firstMoveNumber());
  const bool loaded = loadedGame.active && fen == loadedGame.firstFen;

  std::vector<std::string> tokens;
  std::vector<PositionSeen> seen = {{hashKey, hashCheck, first.firstMover}};
  int side = first.firstMover;
  if (game.position.gameLength > 0 && !hasOneKingEach()) return false;
  for (int i = 1; i <= game.position.gameLength; ++i) {
    const GameEntry& entry = game.position.gameRecord[i];
    TreeEntry played{};
    played.from = static_cast<int16_t>(moveFrom(entry.move));
    played.to = static_cast<int16_t>(moveTo(entry.move));
    played.flags = entry.flags;
    bool found = false;
    for (const TreeEntry& candidate : legalMovesOf(side, SAN_PLY)) {
      if (!sameMove(candidate, played)) continue;
      played = candidate;
      found = true;
      break;
    }
    if (!found) return false;
    const int number = firstMoveNumber() + (i - 1 + (first.firstMover == BLACK ? 1 : 0)) / 2;
    if (side == WHITE) tokens.push_back(std::to_string(number) + ".");
    if (side == BLACK && i == 1) tokens.push_back(std::to_string(number) + "...");
    tokens.push_back(moveToSan(side, played));
    makeMove(side, played);
    side ^= 1;
    seen.push_back({hashKey, hashCheck, side});
  }
  const Ending ending = endingOf(side, game, seen);
  if (!ending.comment.empty()) tokens.push_back("{" + ending.comment + "}");
  tokens.push_back(ending.result);

  out = tagsFor(ending.result, fen, setUp, first.firstMover, game, loaded);
  out += '\n';
  out += wrapTokens(tokens);
  return true;
}

// What an existing file needs before another game: a blank line after its last one.
const char* separatorFor(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return "";
  const long size = std::ftell(file);
  if (size <= 0) return "";
  char tail[2] = {'\0', '\0'};
  const long back = size >= 2 ? 2 : 1;
  if (std::fseek(file, -back, SEEK_END) != 0 || std::fread(tail, 1, back, file) != static_cast<size_t>(back))
    return "\n\n";
  if (tail[back - 1] != '\n') return "\n\n";
  return back == 2 && tail[0] == '\n' ? "" : "\n";
}

}  // namespace

bool savePgnGame(const char* name) {
  std::string file;
  long game = 0;
  if (name == nullptr || !splitPgnName(name, file, game) || file != name) return false;
  std::string text;
  if (!buildGameText(text)) return false;
  FILE* out = std::fopen(name, "a+");
  if (out == nullptr) return false;
  const char* separator = separatorFor(out);
  std::fseek(out, 0, SEEK_END);
  const bool written = std::fputs(separator, out) >= 0 && std::fputs(text.c_str(), out) >= 0;
  return std::fclose(out) == 0 && written;
}
