#pragma once
// Standard input, read through one buffer so that the clock's look for waiting input also
// sees what has been read ahead. Every reader of standard input goes through here.

#include <cstddef>
#include <string>

constexpr int LINE_BUFFER = 80;  // 79 characters and the terminator

// Reads the next line without its newline into line (size bytes with the terminator);
// the excess of a longer line is discarded. Returns false at the end of input.
bool readLine(char* line, int size);

// Skips blanks and newlines and reads the next word (at most size - 1 characters; the
// rest of a longer word is discarded). Returns false at the end of input.
bool readWord(char* word, int size);

// Reads the next line of any length up to maxLength characters (the rest of a longer line
// is discarded) without its newline. Returns false at the end of input.
bool readLongLine(std::string& line, size_t maxLength);

// True when input is waiting: read ahead, in the pipe, or the end of input.
bool inputWaiting();

// A line that can be answered at once, while the program thinks, without stopping it.
// When a filter is set, inputWaiting hands it every complete line at the front of the
// input; a line the filter takes (returns true for) is consumed there and does not count
// as waiting input. A line not yet complete does not count either, unless the input has
// ended or the line fills the read-ahead buffer. nullptr (the start) sets no filter.
using WaitingLineFilter = bool (*)(const std::string& line);
void setWaitingLineFilter(WaitingLineFilter filter);

// True once the end of input has been reached.
bool inputEnded();

// For tests: discard buffered input and read from the given descriptor from now on.
void resetInput(int descriptor);
