#include "book/lookup.h"

int probeBook(int) { return 0; }
void listBookMoves(int) {}
