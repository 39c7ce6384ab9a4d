// PGN games read: the import format of any program's PGN, the moves in standard algebraic
// notation (game/san.h). Reading plays the moves of the chosen game on the board to check
// them and leaves the game in play exactly as it was; only a game that read completely
// replaces it. A file is read game by game: a game that does not read is passed over on
// the way to a later one, which begins at the next line that opens with a tag after a line
// that does not.

#include "game/pgn.h"

#include <sys/stat.h>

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

#include "base/catalogue.h"
#include "base/text.h"
#include "eval/evaluate.h"
#include "game/newgame.h"
#include "game/pgnloaded.h"
#include "game/san.h"
#include "game/snapshot.h"
#include "game/turn.h"
#include "game/typedmove.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/makemove.h"
#include "search/search.h"
#include "search/selection.h"
#include "base/settings.h"

namespace {

constexpr int TOKEN_LIMIT = 255;  // longer symbols and tag values are cut (and so do not read)
constexpr int TAG_LIMIT = 64;  // tags kept of a loaded game; more are not kept
// The record keeps MAX_GAME_MOVES game moves, and the program's answer to the last.
constexpr int MAX_LOADED_MOVES = MAX_GAME_MOVES + 1;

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
    setupStartPosition();  // no en passant square, an empty record
    startGameRecord(1);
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
    leaveBook();
  }
  beginRecord(side, number);
  const std::string firstFen = positionToFen(side, number);
  for (const TreeEntry& move : checked.moves) {
    TreeEntry made{};
    UndoInfo undo{};
    playNamedMove(side, [&move](const TreeEntry& entry) { return sameMove(entry, move); }, true, made, undo);
    side ^= 1;
  }
  assignSides(side ^ 1);
  forgetIterations();
  expectReply(0);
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
