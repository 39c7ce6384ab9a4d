#pragma once
// The message catalogue: 235 texts read from the language file at start-up.

constexpr int CATALOGUE_SIZE = 235;

extern const char* catalogue[CATALOGUE_SIZE];

inline const char* message(int k) { return catalogue[k]; }

// Fills the catalogue for the language (three characters, or nullptr for the first one
// found); on any error prints the fixed text and ends the process.
void loadCatalogue(const char* language);

// Prints message k as a printf format with the arguments. Every format message is checked
// against the arguments it is printed with when the catalogue is loaded.
void printMessage(int k, ...);

// The same on standard error (option -v and the wrong-option text).
void printErrorMessage(int k, ...);
