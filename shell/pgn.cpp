// PGN games: the export format written from the game record, and games read back from any
// program's PGN, their moves in standard algebraic notation (shell/san.h).
//
// Writing replays the game from its first position (found by taking the record back on a
// copy of the board) to name each move; reading plays the moves of the chosen game on the
// board to check them. Both leave the game in play exactly as it was; only a game that read
// completely replaces it.

#include "shell/pgn.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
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

template <typename T>
void copyOver(T& to, const T& from) {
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
  int firstMover = WHITE;
};

bool findFirstPosition(const PositionSnapshot& game, FirstPosition& first) {
  copyOver(first.pieceAt, game.pieceAt);
  copyOver(first.colorAt, game.colorAt);
  copyOver(first.movedCount, game.movedCount);
  copyOver(first.castled, game.castled);
  first.epSquare = game.epSquare;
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

bool isStandardStart(const FirstPosition& first) {
  for (Square s = 0; s < 64; ++s)
    if (first.pieceAt[s] != initialPieces[s] || first.colorAt[s] != initialColors[s] || first.movedCount[s] != 0)
      return false;
  return first.firstMover == WHITE && first.epSquare == -1;
}

void placeFirstPosition(const FirstPosition& first) {
  copyOver(pieceAt, first.pieceAt);
  copyOver(colorAt, first.colorAt);
  copyOver(movedCount, first.movedCount);
  copyOver(castled, first.castled);
  recomputeStatistics();
  epSquare = first.epSquare;
  gameLength = 0;
  lastIrreversible = 1;
}

// The result a loaded game brought with it, as long as the game stands where it was loaded.
struct LoadedResult {
  std::string result = "*";
  int32_t length = -1;
  uint32_t key = 0, check = 0;
} loadedResult;

// The result of the game as it stands on the board now, the side to move to move.
std::string resultOnBoard(int sideToMoveNow, const PositionSnapshot& game) {
  if (hasOneKingEach() && legalMovesOf(sideToMoveNow, SAN_PLY).empty()) {
    if (!squareAttacked(pieceSquares[sideToMoveNow][0], sideToMoveNow ^ 1)) return "1/2-1/2";
    return sideToMoveNow == WHITE ? "0-1" : "1-0";
  }
  const int last = game.gameLength;
  if (settings.kingCaptured && last > 0) {
    // The side that took the king moved last.
    return sideToMoveNow == WHITE ? "0-1" : "1-0";
  }
  if (settings.gameOver || (last > 0 && (game.record[last].flags & DRAW))) return "1/2-1/2";
  if (loadedResult.length == game.gameLength && loadedResult.key == game.hashKey &&
      loadedResult.check == game.hashCheck)
    return loadedResult.result;
  return "*";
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

// The time control as PGN writes it: moves/seconds per period, seconds for the rest of the
// game, +increment; a fixed time per move as one move per period; "-" for none.
std::string timeControlText() {
  if (!timeControlActive) return MaxResponseTime > 0 ? std::string("1/").append(std::to_string(MaxResponseTime / 100)) : "-";
  std::string text;
  for (int k = 0; k < tcPeriods && k < 3; ++k) {
    if (k > 0) text += ':';
    const long seconds = 60L * tcMinutes[k] + tcSeconds[k];
    if (tcMoves[k] > 0) text += std::to_string(tcMoves[k]) + "/";
    text += std::to_string(seconds);
    if (tcIncrement[k] > 0) text += '+';
    if (tcIncrement[k] > 0) text += std::to_string(tcIncrement[k] / 100);
  }
  return text.empty() ? "-" : text;
}

void addTag(std::string& out, const char* name, const std::string& value) {
  out += std::string("[") + name + " \"" + tagValue(value) + "\"]\n";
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
  const std::string fen = positionToFen(first.firstMover);

  std::vector<std::string> tokens;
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
    const int number = (i - 1 + (first.firstMover == BLACK ? 1 : 0)) / 2 + 1;
    if (side == WHITE) tokens.push_back(std::to_string(number) + ".");
    if (side == BLACK && i == 1) tokens.push_back(std::to_string(number) + "...");
    tokens.push_back(moveToSan(side, played));
    makeMove(side, played);
    side ^= 1;
  }
  const std::string result = resultOnBoard(side, game);
  tokens.push_back(result);

  const std::string program = std::string("Velmarch ") + VERSION_STRING + "." + PATCH_LEVEL;
  addTag(out, "Event", "Casual game");
  addTag(out, "Site", siteName());
  addTag(out, "Date", todayText());
  addTag(out, "Round", "-");
  addTag(out, "White", computerSide == WHITE ? program : userName());
  addTag(out, "Black", computerSide == BLACK ? program : userName());
  addTag(out, "Result", result);
  if (setUp) {
    addTag(out, "SetUp", "1");
    addTag(out, "FEN", fen);
  }
  addTag(out, "TimeControl", timeControlText());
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
};

// The PGN import format, token by token: tags, symbols (moves) and game results. Comments,
// variations, move numbers, annotation glyphs and escape lines are read over.
class Lexer {
 public:
  explicit Lexer(FILE* file) : file_(file) {}
  int line() const { return line_; }

  Token next() {
    for (;;) {
      int c = get();
      // An open variation at the end is reported where it began.
      if (c == EOF) return depth_ > 0 ? Token{TokenKind::Fault, "", "", variationLine_} : Token{TokenKind::End, "", "", line_};
      if (isSpace(c)) continue;
      if (c == 0xEF && atStart_) {  // a byte-order mark before the first token
        if (get() == 0xBB && get() == 0xBF) continue;
        return fault();
      }
      atStart_ = false;
      if (c == '%' && column_ == 1) {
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
        Token tag;
        if (!readTag(tag)) return fault();
        return tag;
      } else if (c == '*') {
        if (depth_ == 0) return Token{TokenKind::Result, "", "*", line_};
      } else if (std::isalnum(c)) {
        Token symbol = readSymbol(c);
        if (depth_ > 0 || symbol.kind == TokenKind::End) continue;  // inside a variation, or a move number
        return symbol;
      } else {
        return fault();
      }
    }
  }

 private:
  static bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
  static bool isSymbolCharacter(int c) { return std::isalnum(c) || (c != 0 && std::strchr("_+#=:-/", c) != nullptr); }

  int get() {
    const int c = peeked_ != NONE ? peeked_ : std::getc(file_);
    peeked_ = NONE;
    if (c == '\n') {
      ++line_;
      column_ = 0;
    } else if (c != EOF) {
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
  bool skipComment() {
    for (int c = get(); c != '}'; c = get())
      if (c == EOF) return false;
    return true;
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
      if (peek() == '.' || !isSymbolCharacter(peek())) return Token{};  // 12. or 12...
    }
    while (isSymbolCharacter(peek()) || peek() == '!' || peek() == '?') {
      const int c = get();
      if (symbol.text.size() < TOKEN_LIMIT) symbol.text += static_cast<char>(c);
    }
    if (symbol.text == "1-0" || symbol.text == "0-1" || symbol.text == "1/2-1/2") symbol.kind = TokenKind::Result;
    return symbol;
  }

  static constexpr int NONE = -2;
  FILE* file_;
  int peeked_ = NONE;
  int line_ = 1;
  int column_ = 0;
  int depth_ = 0;  // open variations
  int variationLine_ = 0;  // where the outermost open variation began
  bool atStart_ = true;
};

struct PlayedMove {
  std::string text;
  int line;
};

// One game of the file, as written.
struct WrittenGame {
  bool found = false;
  bool hasFen = false;
  std::string fen;
  int fenLine = 0;
  std::string result = "*", resultTag = "*";
  std::vector<PlayedMove> moves;
  bool tooLong = false;  // more moves than the record takes; the rest was not kept
  int faultLine = 0;  // the line the file stops being PGN, 0 when it reads
};

// Reads over the games before the one wanted and collects that one.
void readWrittenGame(FILE* file, long wanted, WrittenGame& game) {
  Lexer lexer(file);
  long number = 0;
  bool inGame = false, inMoves = false;
  for (;;) {
    const Token token = lexer.next();
    if (token.kind == TokenKind::Fault) {
      game.faultLine = token.line;
      return;
    }
    if (token.kind == TokenKind::End) return;
    // A tag after moves begins the next game, also when the last had no result.
    if (token.kind == TokenKind::Tag && inMoves) {
      if (number == wanted) return;
      inGame = inMoves = false;
    }
    if (!inGame) {
      inGame = true;
      if (++number == wanted) game.found = true;
    }
    const bool mine = number == wanted;
    switch (token.kind) {
      case TokenKind::Tag:
        if (!mine) break;
        if (token.name == "FEN") {
          game.hasFen = true;
          game.fen = token.text;
          game.fenLine = token.line;
        } else if (token.name == "Result") {
          game.resultTag = token.text;
        }
        break;
      case TokenKind::Symbol:
        inMoves = true;
        if (mine && static_cast<int>(game.moves.size()) < MAX_LOADED_MOVES)
          game.moves.push_back({token.text, token.line});
        else if (mine)
          game.tooLong = true;
        break;
      case TokenKind::Result:
        if (mine) {
          game.result = token.text;
          return;
        }
        inGame = inMoves = false;
        break;
      default:
        break;
    }
  }
}

struct CheckedGame {
  bool fromFen = false;
  int firstMover = WHITE;
  std::vector<TreeEntry> moves;
};

enum class GameFault { None, Move, Fen, TooLong };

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
    TreeEntry move{};
    if (sanToMove(side, played.text, move) != 1) {
      faultLine = played.line;
      faultMove = played.text;
      return GameFault::Move;
    }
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
void applyGame(const CheckedGame& checked, const std::string& fen, const std::string& result) {
  startNewGame();
  int side = WHITE;
  if (checked.fromFen) {
    std::string ignored;
    setupFromFen(fen, side, ignored);
    // The book knows only games from the starting position.
    settings.bookAllowed = 0;
    bookMissesLeft = 0;
  }
  firstMover = side;
  for (const TreeEntry& move : checked.moves) {
    makeMove(side, move);
    keepGameMove(move);
    side ^= 1;
  }
  opponentSide = side;
  computerSide = side ^ 1;
  iterationDepth = 0;
  predictedReply = 0;
  loadedResult = LoadedResult{result, gameLength, hashKey, hashCheck};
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
  FILE* file = std::fopen(fileName.c_str(), "r");
  if (file == nullptr) return;
  auto written = std::make_unique<WrittenGame>();
  readWrittenGame(file, wanted, *written);
  const bool readFault = std::ferror(file) != 0;
  std::fclose(file);
  const int number = static_cast<int>(wanted);
  if (written->faultLine != 0 || readFault) {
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
    case GameFault::Fen:
      printMessage(211, fileName.c_str(), number, faultLine);
      return;
    case GameFault::TooLong:
      printMessage(218, fileName.c_str(), number, MAX_LOADED_MOVES);
      return;
  }
  applyGame(checked, written->fen, resultOf(*written));
}
