/*
 * Holds the shared move texts; the conversions leave them untouched and return their input or 0.
 */
#include "shell/notation.h"

// Starts empty as a global; announceMove skips its numbered line while it is.
char coordinateText[MOVE_TEXT_SIZE];
char shortText[MOVE_TEXT_SIZE];
char rankFormText[MOVE_TEXT_SIZE];
char fileFormText[MOVE_TEXT_SIZE];
char fullFormText[MOVE_TEXT_SIZE];

void moveToText(int, int, int) {}
std::string normalizeTypedMove(const std::string& text) { return text; }
// Overwrites move, so a caller's earlier value never survives the call.
int parseTypedMove(const char*, int, Move& move) {
  move = 0;
  return 0;
}
Move textToMove(const char*, int) { return 0; }
