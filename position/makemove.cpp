#include "position/makemove.h"

UndoInfo makeMove(int, const TreeEntry&) { return UndoInfo{}; }
void unmakeMove(int, const TreeEntry&, const UndoInfo&) {}
int castling(int, int, int, int) { return 0; }
void enPassantCapture(int, int, int, int) {}
void editPieceList(int, int, int, int) {}
