#pragma once
// Standard algebraic notation (SAN) as PGN writes it: Nf3, exd5, O-O, e8=Q+, Qh4#, with the
// English piece letters whatever the language of the catalogue.

#include <string>
#include <vector>

#include "position/types.h"

constexpr int SAN_PLY = 2;  // the ply of the move tree the notation generates into

// The legal moves of the side, generated into the move tree at the ply.
std::vector<TreeEntry> legalMovesOf(int side, int ply);

// The SAN of the legal move for the side in the current position, with its check or mate
// mark. Leaves the position as it was but uses the move tree from SAN_PLY on.
std::string moveToSan(int side, const TreeEntry& move);

// The legal move of the side that the text names in SAN, with or without check marks,
// annotations and e.p., castling with O or 0, long forms such as Ng1f3 or e2-e4, and the
// coordinates of any piece's move (g1f3, e1g1 for castling, e7e8q or e7e8=Q): 1 when
// exactly one move fits, stored in move; 0 for none; 2 or more for an ambiguous text. Uses
// the move tree from SAN_PLY on.
int sanToMove(int side, const std::string& text, TreeEntry& move);
