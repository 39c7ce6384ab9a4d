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

// A line that can be answered at once, while the program thinks, without stopping it.
// When a filter is set, inputWaiting hands it every complete line at the front of the
// input; a line the filter takes (returns true for) is consumed there and does not count
// as waiting input. A line not yet complete does not count either, unless the input has
// ended (with a filter, the end of input counts as waiting: the front end has gone) or the
// line fills the read-ahead buffer. nullptr (the start) sets no filter.
using WaitingLineFilter = bool (*)(const std::string& line);
void setWaitingLineFilter(WaitingLineFilter filter);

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
