#pragma once
// Game files (saved and loaded), position files (loaded) and list files (written).

void writeGameFile();
void readGameFile();
void loadPosition();
void writeListFile();
