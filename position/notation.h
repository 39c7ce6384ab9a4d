#pragma once
// Moves to text in five forms, and typed text to moves.

#include <string>

#include "position/types.h"

constexpr int MOVE_TEXT_SIZE = 7;  // six characters and the terminator
extern char coordinateText[MOVE_TEXT_SIZE];  // e2e4, e7e8q, or the castling text
extern char shortText[MOVE_TEXT_SIZE];  // Nf3, e4, ed
extern char rankFormText[MOVE_TEXT_SIZE];  // N1f3, ed5
extern char fileFormText[MOVE_TEXT_SIZE];  // Ngf3
extern char fullFormText[MOVE_TEXT_SIZE];  // Ng1f3

constexpr int PARSE_PLAY = 0;
constexpr int PARSE_TRY = 1;
constexpr int PARSE_TAKE_BACK = 2;

void moveToText(int from, int to, int flags);
// The same five forms in the standard English letters (N B R Q K, o-o), whatever the
// catalogue holds; and whether the catalogue's letters are those.
void moveToTextInEnglish(int from, int to, int flags);
bool usesEnglishLetters();
// Drops x, + and the dash between two squares (e2-e4); e8=Q becomes e8q.
std::string normalizeTypedMove(const std::string& text);
// PARSE_PLAY makes the one legal move the text names and enters it in the game record (the
// time it took is the caller's to book); PARSE_TRY makes it until PARSE_TAKE_BACK. A move
// that cannot be made is reported with typed, the word as the user wrote it (default: text).
int parseTypedMove(const char* text, int mode, Move& move, const char* typed = nullptr);
Move textToMove(const char* text, int side);
