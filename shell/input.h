#pragma once
// Standard input, read through one buffer so that the clock's look for waiting input also
// sees what has been read ahead. Every reader of standard input goes through here.

constexpr int LINE_BUFFER = 80;  // 79 characters and the terminator

// Reads the next line without its newline into line (size bytes with the terminator);
// the excess of a longer line is discarded. Returns false at the end of input.
bool readLine(char* line, int size);

// Skips blanks and newlines and reads the next word (at most size - 1 characters; the
// rest of a longer word is discarded). Returns false at the end of input.
bool readWord(char* word, int size);

// True when input is waiting: read ahead or unread in the pipe, terminal or file. The end
// of input is none: a script piped in gets full searches once its last line is read.
bool inputWaiting();

// True when no further input can come: the end was read, or the descriptor is readable
// with nothing in it (the writer closed the pipe, a file is at its end).
bool inputClosed();

// For tests and fuzz targets that close their input to stop every search at its first
// clock check: the end of input then counts as waiting input.
void countEndOfInputAsWaiting(bool counts);

// True once the end of input has been reached.
bool inputEnded();

// For tests: discard buffered input and read from the given descriptor from now on.
void resetInput(int descriptor);
