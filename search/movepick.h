#pragma once
// The order a node's move loop takes its moves in: at each step the entry pickBest would
// bring forward, found by a scan over a compact copy of the node's ordering scores.

// Step 0 of a node's move loop over entries first..last: copies their ordering scores and
// makes pickBest(first, last)'s choice. 1 when it swapped.
int pickFirstMove(int first, int last);
// Step i > first of the loop that pickFirstMove began: pickBest(i, last)'s choice. The
// entries after i must be unchanged since the previous step (the search writes only entry
// i - 1 after picking it, and the children build their lists above last).
int pickNextMove(int i, int last);
