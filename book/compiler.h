#pragma once
// The book compiler: the text book merged into the binary book, and the binary book opened
// for the lookup.

#include "book/binarybook.h"

// Merges the text book into the binary book (created when missing) and opens the binary book
// for probing. Without a text book in the working folder or named by -b, the installed text
// is the text book, and its installed binary book is probed as it is unless the folder has a
// binary book of its own (or -B names one). When the working folder cannot hold the binary
// book, the installed one or a copy in the user's cache folder is used, said on standard
// error. A binary book of bad format ends the process with status 1 when stopOnDamagedBook
// is set (the console); otherwise the program goes on without a book.
void loadBook();
extern bool stopOnDamagedBook;  // set by start-up: true at a console, false under a front end
constexpr const char* DEFAULT_BINARY_BOOK = "velmarch.dat";
// The same without the report and the exit: false on a binary book of bad format, which is
// then left open (probing) or closed (merging) and the board is not reset.
bool openBook();
