#pragma once
// Choosing a book move for the root and listing the book moves of a position.

int probeBook(int side);
void listBookMoves(int side);
