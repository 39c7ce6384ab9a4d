#pragma once
// The Universal Chess Interface: the command reader of a UCI front end, its options, and
// the answer to a go.

#include <string>

// Speaks UCI on standard input and output until quit or the end of input, then ends the
// process. handshakePending: the first line, uci, has already been read and is answered
// first.
[[noreturn]] void runUci(bool handshakePending);

// The same conversation without ending the process (for tests): returns after quit or at
// the end of input, with the console reporter and input filter installed again.
void runUciSession(bool handshakePending);

// One command line of a UCI front end, as the session reads it. False after quit.
bool runUciCommand(const std::string& line);
