// PGN games: the export format written from the game record, and games read back from any
// program's PGN, their moves in standard algebraic notation (shell/san.h).
//
// Writing replays the game from its first position (found by taking the record back on a
// copy of the board) to name each move; reading plays the moves of the chosen game on the
// board to check them. Both leave the game in play exactly as it was; only a game that read
// completely replaces it. A file is read game by game: a game that does not read is passed
// over on the way to a later one, which begins at the next line that opens with a tag after
// a line that does not.

#include "shell/pgn.h"

#include <sys/stat.h>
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
#include "position/board.h"
#include "position/fen.h"
#include "position/geometry.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "search/clock.h"
#include "search/search.h"
#include "search/selection.h"
#include "base/catalogue.h"
#include "shell/program.h"
#include "shell/san.h"
#include "base/settings.h"

namespace {

constexpr int LINE_LIMIT = 79;  // longest movetext line of the export format
constexpr int TOKEN_LIMIT = 255;  // longer symbols and tag values are cut (and so do not read)
constexpr int TAG_LIMIT = 64;  // tags kept of a loaded game; more are not kept
// The record keeps MAX_GAME_MOVES game moves, and the program's answer to the last.
constexpr int MAX_LOADED_MOVES = MAX_GAME_MOVES + 1;

// ---- The position, put aside while the notation plays moves on the board ----------------

struct PositionSnapshot {
  int32_t pieceAt[64], colorAt[64], pieceSquares[2][64], pieceCount[2], pieceSlot[64];
  int32_t material[2], pawnMaterial[2], pawnsOnFile[2][8], movedCount[64], castled[2];
  int32_t epSquare, gameLength, lastIrreversible, repetitionCount[2][256];
  uint64_t colorBits[2], pieceBits[8];
  uint32_t hashKey, hashCheck;
  Square lastDestination;
  int32_t positionalDelta;
  int16_t squareScore[64];
  int32_t plyStart[PLY_TABLE_SIZE];
  Move hashMove;
  int32_t generatedMoves;
  GameEntry record[GAME_RECORD_SIZE];
  TreeEntry tree[MOVE_TREE_SIZE];
};

template <typename T, typename U>
void copyOver(T& to, const U& from) {
  static_assert(sizeof to == sizeof from);
  std::memcpy(&to, &from, sizeof to);
}

void takeSnapshot(PositionSnapshot& s) {
  copyOver(s.pieceAt, ::pieceAt), copyOver(s.colorAt, ::colorAt);
  copyOver(s.pieceSquares, ::pieceSquares), copyOver(s.pieceCount, ::pieceCount);
  copyOver(s.pieceSlot, ::pieceSlot), copyOver(s.material, ::material);
  copyOver(s.pawnMaterial, ::pawnMaterial), copyOver(s.pawnsOnFile, ::pawnsOnFile);
  copyOver(s.movedCount, ::movedCount), copyOver(s.castled, ::castled);
  copyOver(s.colorBits, ::colorBits), copyOver(s.pieceBits, ::pieceBits);
  copyOver(s.repetitionCount, ::repetitionCount), copyOver(s.squareScore, ::squareScore);
  copyOver(s.plyStart, ::plyStart), copyOver(s.record, ::gameRecord), copyOver(s.tree, ::moveTree);
  s.epSquare = ::epSquare, s.gameLength = ::gameLength, s.lastIrreversible = ::lastIrreversible;
  s.hashKey = ::hashKey, s.hashCheck = ::hashCheck;
  s.lastDestination = ::lastDestination, s.positionalDelta = ::positionalDelta;
  s.hashMove = ::hashMove, s.generatedMoves = ::generatedMoves;
}

void giveSnapshot(const PositionSnapshot& s) {
  copyOver(::pieceAt, s.pieceAt), copyOver(::colorAt, s.colorAt);
  copyOver(::pieceSquares, s.pieceSquares), copyOver(::pieceCount, s.pieceCount);
  copyOver(::pieceSlot, s.pieceSlot), copyOver(::material, s.material);
  copyOver(::pawnMaterial, s.pawnMaterial), copyOver(::pawnsOnFile, s.pawnsOnFile);
  copyOver(::movedCount, s.movedCount), copyOver(::castled, s.castled);
  copyOver(::colorBits, s.colorBits), copyOver(::pieceBits, s.pieceBits);
  copyOver(::repetitionCount, s.repetitionCount), copyOver(::squareScore, s.squareScore);
  copyOver(::plyStart, s.plyStart), copyOver(::gameRecord, s.record), copyOver(::moveTree, s.tree);
  ::epSquare = s.epSquare, ::gameLength = s.gameLength, ::lastIrreversible = s.lastIrreversible;
  ::hashKey = s.hashKey, ::hashCheck = s.hashCheck;
  ::lastDestination = s.lastDestination, ::positionalDelta = s.positionalDelta;
  ::hashMove = s.hashMove, ::generatedMoves = s.generatedMoves;
}

// Puts the position aside for the life of the record and back when it goes.
class PositionKeeper {
 public:
  PositionKeeper() : saved_(std::make_unique<PositionSnapshot>()) { takeSnapshot(*saved_); }
  ~PositionKeeper() { giveSnapshot(*saved_); }
  PositionKeeper(const PositionKeeper&) = delete;
  PositionKeeper& operator=(const PositionKeeper&) = delete;
  const PositionSnapshot& saved() const { return *saved_; }

 private:
  std::unique_ptr<PositionSnapshot> saved_;
};

// ---- Names -------------------------------------------------------------------------------

bool endsWithPgn(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".pgn";
}

// Splits "games.pgn:3" into the file and the game number (1 when none is given). False for
// a name that is no PGN name.
bool splitPgnName(const std::string& name, std::string& file, long& game) {
  file = name;
  game = 1;
  if (endsWithPgn(name)) return true;
  const size_t colon = name.rfind(':');
  if (colon == std::string::npos || colon + 1 >= name.size()) return false;
  long number = 0;
  for (size_t i = colon + 1; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    if (number < 100000000) number = number * 10 + (name[i] - '0');
  }
  file = name.substr(0, colon);
  game = number;
  return endsWithPgn(file);
}

// ---- What a game says beyond its moves ----------------------------------------------------

using Tag = std::pair<std::string, std::string>;  // name, value

// The game loaded last, as long as the game in play goes on from it: its tags, kept when it
// is saved again, and the result it brought, which holds while it stands where it was loaded.
struct LoadedGame {
  bool active = false;
  std::string firstFen;  // its first position, counters and all
  std::vector<Tag> tags;
  std::string result = "*";
  int32_t length = -1;
  uint32_t key = 0, check = 0;
};
LoadedGame loadedGame;

const std::string* loadedTag(const std::string& name) {
  for (const Tag& tag : loadedGame.tags)
    if (tag.first == name) return &tag.second;
  return nullptr;
}

// ---- Writing -----------------------------------------------------------------------------

// The same move, promotion piece and all.
bool sameMove(const TreeEntry& a, const TreeEntry& b) {
  const uint16_t promotion = PROMOTE | PROMOTE_PIECE;
  return a.from == b.from && a.to == b.to && (a.flags & promotion) == (b.flags & promotion);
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
  copyOver(first.pieceAt, game.pieceAt);
  copyOver(first.colorAt, game.colorAt);
  copyOver(first.movedCount, game.movedCount);
  copyOver(first.castled, game.castled);
  first.epSquare = game.epSquare;
  first.lastIrreversible = game.gameLength > 0 ? game.record[1].prevIrreversible : game.lastIrreversible;
  first.firstMover = firstMover;  // who moves first, also in a game without moves
  int32_t* pieces = first.pieceAt;
  int32_t* colors = first.colorAt;
  int32_t* moved = first.movedCount;
  for (int i = game.gameLength; i >= 1; --i) {
    const GameEntry& entry = game.record[i];
    const int from = moveFrom(entry.move), to = moveTo(entry.move);
    const int mover = colors[to];
    if (from == to || (mover != WHITE && mover != BLACK)) return false;
    if (pieces[to] == KING && distance[to][from] > 1) {
      const bool kingSide = to > from;
      const int rookFrom = kingSide ? from + 3 : from - 4, rookTo = kingSide ? to - 1 : to + 1;
      if (rookFrom < 0 || rookFrom > 63 || rookTo < 0 || rookTo > 63) return false;
      pieces[from] = KING, colors[from] = mover;
      pieces[rookFrom] = ROOK, colors[rookFrom] = mover;
      pieces[to] = pieces[rookTo] = NO_PIECE;
      colors[to] = colors[rookTo] = NEUTRAL;
      --moved[from], --moved[rookFrom];
      first.castled[mover] = 0;
    } else {
      pieces[from] = (entry.flags & PROMOTE) ? PAWN : pieces[to];
      colors[from] = mover;
      pieces[to] = entry.capturedPiece;
      colors[to] = entry.capturedColor;
      if (entry.capturedColor != NEUTRAL) --moved[to];
      --moved[from];
      if (entry.flags & EN_PASSANT) {
        const Square taken = to > from ? to - 8 : to + 8;
        if (taken < 0 || taken > 63) return false;
        pieces[taken] = PAWN, colors[taken] = mover ^ 1;
      }
    }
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
  return first.firstMover == WHITE && first.epSquare == -1 && first.lastIrreversible >= 0 && firstMoveNumber == 1;
}

void placeFirstPosition(const FirstPosition& first) {
  copyOver(pieceAt, first.pieceAt);
  copyOver(colorAt, first.colorAt);
  copyOver(movedCount, first.movedCount);
  copyOver(castled, first.castled);
  recomputeStatistics();
  epSquare = first.epSquare;
  gameLength = 0;
  lastIrreversible = first.lastIrreversible;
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
  const int last = game.gameLength;
  // The side that took the king moved last.
  if (settings.kingCaptured && last > 0) return {whiteToMove ? "0-1" : "1-0", ""};
  if (settings.gameOver && resignation.side == sideToMoveNow && resignation.length == last)
    return whiteToMove ? Ending{"0-1", "White resigns"} : Ending{"1-0", "Black resigns"};
  if (settings.gameOver || (last > 0 && (game.record[last].flags & DRAW))) return {"1/2-1/2", drawReason(seen)};
  // What the file said of a game loaded, while it stands where it was loaded.
  const bool asLoaded = loadedGame.key == game.hashKey && loadedGame.check == game.hashCheck;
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
  for (int i = 1; i <= game.gameLength; ++i) {
    const GameEntry& entry = game.record[i];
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
    addTag(out, tag.first, tag.first == "PlyCount" ? std::to_string(game.gameLength) : tag.second);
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
  if (game.gameLength < 0 || game.gameLength >= GAME_RECORD_SIZE) return false;
  FirstPosition first;
  if (!findFirstPosition(game, first)) return false;
  placeFirstPosition(first);
  const bool setUp = !isStandardStart(first);
  const std::string fen = positionToFen(first.firstMover, firstMoveNumber);
  const bool loaded = loadedGame.active && fen == loadedGame.firstFen;

  std::vector<std::string> tokens;
  std::vector<PositionSeen> seen = {{hashKey, hashCheck, first.firstMover}};
  int side = first.firstMover;
  if (game.gameLength > 0 && !hasOneKingEach()) return false;
  for (int i = 1; i <= game.gameLength; ++i) {
    const GameEntry& entry = game.record[i];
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
    const int number = firstMoveNumber + (i - 1 + (first.firstMover == BLACK ? 1 : 0)) / 2;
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

// ---- Reading -----------------------------------------------------------------------------

enum class TokenKind { End, Tag, Symbol, Result, Fault };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string name, text;  // tag name and value; symbol or result text
  int line = 1;
  bool dotted = false;  // a symbol with a dot right after it (the "e" and "p" of "e.p.")
};

// The PGN import format, token by token: tags, symbols (moves) and game results. Comments,
// variations, move numbers, annotation glyphs and escape lines are read over.
class Lexer {
 public:
  explicit Lexer(FILE* file) : file_(file) {}

  Token next() {
    for (;;) {
      // A tag opening a line inside a variation: the variation was never closed, and the
      // line may begin the next game.
      if (depth_ > 0 && column_ == 0 && peek() == '[') return Token{TokenKind::Fault, "", "", variationLine_};
      const int c = get();
      // An open variation at the end is reported where it began.
      if (c == EOF) return depth_ > 0 ? Token{TokenKind::Fault, "", "", variationLine_} : Token{TokenKind::End, "", "", line_};
      if (isSpace(c)) continue;
      if (c == 0xEF && offset_ == 1) {  // a byte-order mark before anything
        if (get() != 0xBB || get() != 0xBF) return fault();
        column_ = 0;
      } else if (c == '%' && column_ == 1) {
        skipLine();
      } else if (c == ';') {
        skipLine();
      } else if (c == '{') {
        const int opened = line_;
        if (!skipComment()) return Token{TokenKind::Fault, "", "", opened};
      } else if (c == '(') {
        if (depth_++ == 0) variationLine_ = line_;
      } else if (c == ')') {
        if (depth_ == 0) return fault();
        --depth_;
      } else if (c == '$') {
        while (std::isdigit(peek())) get();
      } else if (c == '!' || c == '?' || c == '.') {
        continue;
      } else if (c == '[') {
        if (depth_ > 0) return fault();
        const int opened = line_;
        Token tag;
        if (!readTag(tag)) return Token{TokenKind::Fault, "", "", opened};
        return tag;
      } else if (c == '*') {
        if (depth_ == 0) return Token{TokenKind::Result, "", "*", line_};
      } else if (std::isalnum(c) || c == '-' || c == '@') {
        Token symbol = readSymbol(c);
        if (depth_ > 0 || symbol.kind == TokenKind::End) continue;  // inside a variation, or a move number
        return symbol;
      } else {
        return fault();
      }
    }
  }

  // After a fault: on to where the next game begins, a line that opens with a tag after a
  // line that does not.
  void skipToNextGame() {
    depth_ = 0;
    for (int c = peek(); c != EOF; c = peek()) {
      if (column_ == 0 && c == '[' && !lastLineOpenedWithTag_) return;
      get();
    }
  }

 private:
  static bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
  static bool isSymbolCharacter(int c) { return std::isalnum(c) || (c != 0 && std::strchr("_+#=:-/@", c) != nullptr); }

  int get() {
    const int c = peeked_ != NONE ? peeked_ : std::getc(file_);
    peeked_ = NONE;
    if (c == EOF) return c;
    ++offset_;
    if (c == '\n') {
      ++line_;
      column_ = 0;
      lastLineOpenedWithTag_ = lineOpensWithTag_;
      lastLineBlank_ = lineBlank_;
      lineOpensWithTag_ = false;
      lineBlank_ = true;
    } else {
      if (column_ == 0) lineOpensWithTag_ = c == '[';
      lineBlank_ = lineBlank_ && isSpace(c);
      ++column_;
    }
    return c;
  }
  int peek() {
    if (peeked_ == NONE) peeked_ = std::getc(file_);
    return peeked_;
  }
  Token fault() const { return Token{TokenKind::Fault, "", "", line_}; }
  void skipLine() {
    for (int c = peek(); c != EOF && c != '\n'; c = peek()) get();
  }
  // False for a comment never closed: at the end of the file, or where a tag opens a line
  // after a blank one, which begins the next game.
  bool skipComment() {
    for (;;) {
      if (column_ == 0 && lastLineBlank_ && peek() == '[') return false;
      const int c = get();
      if (c == EOF) return false;
      if (c == '}') return true;
    }
  }

  bool readTag(Token& tag) {
    tag = Token{TokenKind::Tag, "", "", line_};
    while (peek() == ' ' || peek() == '\t') get();
    while (std::isalnum(peek()) || peek() == '_') {
      const int c = get();
      if (tag.name.size() < TOKEN_LIMIT) tag.name += static_cast<char>(c);
    }
    while (peek() == ' ' || peek() == '\t') get();
    if (tag.name.empty() || get() != '"') return false;
    for (int c = get(); c != '"'; c = get()) {
      if (c == EOF || c == '\n') return false;
      if (c == '\\') c = get();
      if (c == EOF || c == '\n') return false;
      if (tag.text.size() < TOKEN_LIMIT) tag.text += static_cast<char>(c);
    }
    while (peek() == ' ' || peek() == '\t') get();
    return get() == ']';
  }

  // A move, a result, or a move number (returned as End, to be read over).
  Token readSymbol(int first) {
    Token symbol{TokenKind::Symbol, "", std::string(1, static_cast<char>(first)), line_};
    if (std::isdigit(first)) {
      while (std::isdigit(peek())) symbol.text += static_cast<char>(get());
      if (peek() == '.') return Token{};  // 12. or 12...
      if (!isSymbolCharacter(peek())) return symbol.text == "0000" ? symbol : Token{};  // a null move, or 12
    }
    while (isSymbolCharacter(peek()) || peek() == '!' || peek() == '?') {
      const int c = get();
      if (symbol.text.size() < TOKEN_LIMIT) symbol.text += static_cast<char>(c);
    }
    symbol.dotted = peek() == '.';
    if (symbol.text == "1-0" || symbol.text == "0-1" || symbol.text == "1/2-1/2") symbol.kind = TokenKind::Result;
    return symbol;
  }

  static constexpr int NONE = -2;
  FILE* file_;
  int peeked_ = NONE;
  long offset_ = 0;  // bytes read
  int line_ = 1;
  int column_ = 0;  // characters read of the line
  bool lineOpensWithTag_ = false, lastLineOpenedWithTag_ = false;
  bool lineBlank_ = true, lastLineBlank_ = false;
  int depth_ = 0;  // open variations
  int variationLine_ = 0;  // where the outermost open variation began
};

struct PlayedMove {
  std::string text;
  int line;
  bool dotted;
};

// One game of the file, as written.
struct WrittenGame {
  bool found = false;
  std::vector<Tag> tags;
  bool hasFen = false;
  std::string fen;
  int fenLine = 0;
  std::string result = "*", resultTag = "*";
  std::vector<PlayedMove> moves;
  bool tooLong = false;  // more moves than the record takes; the rest was not kept
  int faultLine = 0;  // the line the game stops being PGN, 0 when it reads
};

void keepTag(WrittenGame& game, const Token& token) {
  if (token.name == "FEN") {
    game.hasFen = true;
    game.fen = token.text;
    game.fenLine = token.line;
  } else if (token.name == "Result") {
    game.resultTag = token.text;
  }
  for (Tag& tag : game.tags) {
    if (tag.first != token.name) continue;
    tag.second = token.text;
    return;
  }
  if (game.tags.size() < TAG_LIMIT) game.tags.push_back({token.name, token.text});
}

void keepMove(WrittenGame& game, const Token& token) {
  // "e.p." after a capture comes as "e" and "p" (or "exf6e" and "p"), each with its dot.
  if (token.text == "p" && token.dotted && !game.moves.empty()) {
    PlayedMove& last = game.moves.back();
    if (last.dotted && last.text.back() == 'e') {
      last.text.pop_back();
      if (last.text.empty()) game.moves.pop_back();
      return;
    }
  }
  if (static_cast<int>(game.moves.size()) < MAX_LOADED_MOVES)
    game.moves.push_back({token.text, token.line, token.dotted});
  else
    game.tooLong = true;
}

// Reads game by game up to the one wanted and collects that one. A game ends with its result,
// with a tag after its moves (the next game's), or with the file; one that does not read is
// passed over.
void readWrittenGame(FILE* file, long wanted, WrittenGame& game) {
  Lexer lexer(file);
  Token token = lexer.next();
  for (long number = 1; token.kind != TokenKind::End; ++number) {
    const bool mine = number == wanted;
    game.found = game.found || mine;
    bool inMoves = false;
    for (;;) {
      if (token.kind == TokenKind::Fault) {
        if (mine) {
          game.faultLine = token.line;
          return;
        }
        lexer.skipToNextGame();
        token = lexer.next();
        break;
      }
      if (token.kind == TokenKind::End) return;
      if (token.kind == TokenKind::Tag && inMoves) break;  // the next game's first
      if (token.kind == TokenKind::Result) {
        if (mine) {
          game.result = token.text;
          return;
        }
        token = lexer.next();
        break;
      }
      if (token.kind == TokenKind::Symbol) inMoves = true;
      if (mine && token.kind == TokenKind::Tag) keepTag(game, token);
      if (mine && token.kind == TokenKind::Symbol) keepMove(game, token);
      token = lexer.next();
    }
    if (mine) return;
  }
}

// The spellings of a move that passes the turn, which databases write in variations.
bool isNullMove(const std::string& text) {
  for (const char* spelling : {"--", "Z0", "0000", "@@@@", "null"})
    if (text == spelling) return true;
  return false;
}

struct CheckedGame {
  bool fromFen = false;
  int firstMover = WHITE;
  std::vector<TreeEntry> moves;
};

enum class GameFault { None, Move, NullMove, Fen, TooLong };

// Plays the written moves on the board to check them; the position is put back after.
GameFault checkGame(const WrittenGame& written, CheckedGame& checked, int& faultLine, std::string& faultMove) {
  PositionKeeper keeper;
  if (written.hasFen) {
    std::string error;
    faultLine = written.fenLine;
    if (!setupFromFen(written.fen, checked.firstMover, error)) return GameFault::Fen;
    checked.fromFen = true;
  } else {
    FirstPosition start;
    for (Square s = 0; s < 64; ++s) {
      start.pieceAt[s] = initialPieces[s];
      start.colorAt[s] = initialColors[s];
      start.movedCount[s] = 0;
    }
    placeFirstPosition(start);
  }
  if (written.tooLong) return GameFault::TooLong;
  int side = checked.firstMover;
  for (const PlayedMove& played : written.moves) {
    faultLine = played.line;
    faultMove = played.text;
    if (isNullMove(played.text)) return GameFault::NullMove;
    TreeEntry move{};
    if (sanToMove(side, played.text, move) != 1) return GameFault::Move;
    makeMove(side, move);
    checked.moves.push_back(move);
    side ^= 1;
  }
  return GameFault::None;
}

// The termination marker says how the game ended; a game cut short may have the tag only.
std::string resultOf(const WrittenGame& game) {
  const std::string& result = game.result != "*" ? game.result : game.resultTag;
  for (const char* known : {"1-0", "0-1", "1/2-1/2"})
    if (result == known) return result;
  return std::string(1, '*');
}

// The checked game becomes the game in play, the user to move, as a typed game would stand.
void applyGame(const CheckedGame& checked, const WrittenGame& written) {
  startNewGame();
  int side = WHITE;
  int number = 1;
  if (checked.fromFen) {
    std::string ignored;
    setupFromFen(written.fen, side, ignored, &number);
    // The book knows only games from the starting position.
    settings.bookAllowed = 0;
    bookMissesLeft = 0;
  }
  firstMover = side;
  firstMoveNumber = number;
  const std::string firstFen = positionToFen(side, number);
  for (const TreeEntry& move : checked.moves) {
    makeMove(side, move);
    keepGameMove(move);
    side ^= 1;
  }
  opponentSide = side;
  computerSide = side ^ 1;
  iterationDepth = 0;
  predictedReply = 0;
  loadedGame = LoadedGame{true, firstFen, written.tags, resultOf(written), gameLength, hashKey, hashCheck};
}

// RAII for a C stream.
struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

// The catalogue text saying why a file cannot be read, from the error of its opening.
int unreadableReason(int error) {
  if (error == ENOENT || error == ENOTDIR) return 261;
  if (error == EACCES || error == EPERM) return 262;
  if (error == EISDIR) return 263;
  return 264;
}

}  // namespace

bool isPgnName(const char* name) {
  std::string file;
  long game = 0;
  return name != nullptr && splitPgnName(name, file, game);
}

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

void loadPgnGame(const char* name) {
  std::string fileName;
  long wanted = 1;
  if (name == nullptr || !splitPgnName(name, fileName, wanted)) return;
  std::unique_ptr<FILE, FileCloser> file(std::fopen(fileName.c_str(), "r"));
  if (file == nullptr) {
    printMessage(260, fileName.c_str(), message(unreadableReason(errno)));
    return;
  }
  struct stat status {};
  if (fstat(fileno(file.get()), &status) == 0 && S_ISDIR(status.st_mode)) {
    printMessage(260, fileName.c_str(), message(263));
    return;
  }
  auto written = std::make_unique<WrittenGame>();
  readWrittenGame(file.get(), wanted, *written);
  const bool readFault = std::ferror(file.get()) != 0;
  file.reset();
  const int number = static_cast<int>(wanted);
  if (readFault) {
    printMessage(260, fileName.c_str(), message(265));
    return;
  }
  if (written->faultLine != 0) {
    printMessage(213, fileName.c_str(), number, written->faultLine);
    return;
  }
  if (!written->found) {
    printMessage(212, fileName.c_str(), number);
    return;
  }
  CheckedGame checked;
  int faultLine = 0;
  std::string faultMove;
  switch (checkGame(*written, checked, faultLine, faultMove)) {
    case GameFault::None:
      break;
    case GameFault::Move:
      printMessage(210, fileName.c_str(), number, faultLine, faultMove.c_str());
      return;
    case GameFault::NullMove:
      printMessage(266, fileName.c_str(), number, faultLine);
      return;
    case GameFault::Fen:
      printMessage(211, fileName.c_str(), number, faultLine);
      return;
    case GameFault::TooLong:
      printMessage(218, fileName.c_str(), number, MAX_LOADED_MOVES);
      return;
  }
  applyGame(checked, *written);
}

void forgetLoadedGame() { loadedGame = LoadedGame{}; }
