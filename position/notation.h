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
// All five empty: no move to name.
void clearMoveTexts();

void moveToText(int from, int to, int flags);
// The same five forms in the standard English letters (N B R Q K, o-o), whatever the
// catalogue holds; and whether the catalogue's letters are those.
void moveToTextInEnglish(int from, int to, int flags);
bool usesEnglishLetters();
// Drops x, + and the dash between two squares (e2-e4); e8=Q becomes e8q.
std::string normalizeTypedMove(const std::string& text);
// Whether the cleaned text names the generated move in one of its five forms (or castling
// with zeros or capital letters O); leaves the move's forms in the five texts.
bool textNamesMove(const char* text, const TreeEntry& entry);
Move textToMove(const char* text, int side);
