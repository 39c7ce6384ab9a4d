#pragma once
// Choosing a book move for the root and listing the book moves of a position.

int probeBook(int side);
// How the listing is framed: at the console an empty line, the moves, and an empty line after
// a complete chain; for a front end the moves, then the empty line that ends its reply.
enum class BookListing { Console, FrontEnd };
void listBookMoves(int side, BookListing framing = BookListing::Console);
