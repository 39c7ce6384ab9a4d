#include "book/compiler.h"

int bookFile = -1;
int32_t bookUsed = 0, bookSlots = 0, bookBytes = 0;

void loadBook() {}
int readBookMove(FILE*, int, int, char*, Move&) { return -1; }
int parseBookMove(const char*, int, Move&) { return 0; }
void resetForBook() {}
bool readBookRecord(int64_t, BookRecord&) { return false; }
