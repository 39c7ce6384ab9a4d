#pragma once
// Setting up a position by hand.

void editPosition();
void readPosition();
