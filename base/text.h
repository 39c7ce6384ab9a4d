#pragma once
// The small rules of reading and writing text, written once for every reader.

// A blank inside a line: space, tab, carriage return, form feed, vertical tab.
inline bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
// A blank or the end of a line.
inline bool isSpace(int c) { return isBlank(c) || c == '\n'; }
// What parts the words of a book line or the fields of a FEN: space, tab and the line ends
// (a form feed or vertical tab there belongs to the word).
inline bool isWordSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads the whole of text as a decimal number from low to high (leading blanks and a sign
// allowed, nothing after the digits). False, with value untouched, for anything else.
bool readWholeNumber(const char* text, long low, long high, long& value);
