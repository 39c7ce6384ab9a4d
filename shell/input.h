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

// True when input is waiting: read ahead, in the pipe, or the end of input.
bool inputWaiting();

// True once the end of input has been reached.
bool inputEnded();

// For tests: discard buffered input and read from the given descriptor from now on.
void resetInput(int descriptor);
