#pragma once
// The message catalogue: 400 texts (not all of them used) read from the language file at start-up.

#include <string>
#include <vector>

constexpr int CATALOGUE_SIZE = 400;

extern const char* catalogue[CATALOGUE_SIZE];

inline const char* message(int k) { return catalogue[k]; }

// Fills the catalogue for the language (three characters, or nullptr for the first one
// found); on any error prints the fixed text and ends the process.
void loadCatalogue(const char* language);

// What stopped a load. The catalogue then holds what was read before the fault.
enum class CatalogueFault {
  None,
  NoFile,  // neither language file opens
  NoClosingBrace,  // "{ error in constfile"
  BadSeparators,  // "Langfile format error %s" with the line
  BadNumber,  // "Langfile number error"
  NoStorage,  // "malloc" and the system's error text
  FormatMismatch,  // a format message whose conversions do not fit its values
  UnknownLanguage,  // the language asked for has no entry in the file
};

struct CatalogueProblem {
  CatalogueFault fault = CatalogueFault::None;
  char line[512] = {};  // the line at fault as read, cut at its last brace (BadSeparators)
  int messageNumber = -1;  // the format message at fault (FormatMismatch)
  int systemError = 0;  // errno of the failed allocation (NoStorage)
  char languages[64] = {};  // the codes the file holds, blank-separated (UnknownLanguage)
};

// Where the language file is looked for, in this order: velmarch.lan in the working directory,
// ../misc/velmarch.lang from it, then velmarch.lang in the installed data folder. The first
// that opens is read; a missing file's message names them all.
std::vector<std::string> languageFilePlaces();

// The loading itself, without printing or ending the process: loadCatalogue is this plus
// the report and the exit status of the fault.
CatalogueFault readCatalogue(const char* language, CatalogueProblem& problem);

// Frees every text loaded so far and empties the catalogue. Only for tests and fuzz
// targets that load many files, when nothing holds a text any more.
void releaseCatalogueTexts();

// Prints message k as a printf format with the arguments. Every format message is checked
// against the arguments it is printed with when the catalogue is loaded.
void printMessage(int k, ...);

// The same on standard error (option -v and the wrong-option text).
void printErrorMessage(int k, ...);
