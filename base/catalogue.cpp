#include "base/catalogue.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/datafolder.h"
#include "base/settings.h"

const char* catalogue[CATALOGUE_SIZE];

namespace {

constexpr const char* EMPTY_TEXT = "";
constexpr int LANGUAGE_LINE_BUFFER = 512;  // a longer line is read as several lines

// Every entry is the empty text until the language file is read.
const bool catalogueCleared = [] {
  for (auto& text : catalogue) text = EMPTY_TEXT;
  return true;
}();

// The values each format message is printed with, in order: 'i' int, 'l' long,
// 's' text. Messages with an empty list are printed without values.
struct FormatUse {
  int message;
  const char* values;
};

constexpr FormatUse FORMAT_USES[] = {
    // Printed without values.
    {9, ""}, {10, ""}, {11, ""}, {28, ""}, {29, ""}, {40, ""}, {43, ""}, {48, ""}, {49, ""},
    {57, ""}, {61, ""}, {63, ""}, {66, ""}, {70, ""}, {77, ""}, {106, ""}, {113, ""},
    {126, ""}, {130, ""}, {136, ""}, {149, ""}, {153, ""}, {155, ""}, {158, ""}, {181, ""},
    {188, ""}, {194, ""}, {200, ""}, {202, ""}, {220, ""}, {223, ""},
    // Printed with values.
    {36, "ss"}, {37, "ssii"}, {42, "ss"}, {46, "ss"}, {50, "s"}, {51, "ii"}, {54, "s"},
    {71, "iiiiii"}, {72, "s"}, {75, "s"}, {83, "s"}, {89, "iiiiiiiii"}, {99, "ss"},
    {102, "ss"}, {109, "ii"}, {110, "siiii"}, {111, "ii"}, {116, "iiii"}, {117, "lili"},
    {123, "iii"}, {128, "s"}, {161, "s"}, {170, "sii"}, {173, "s"}, {174, "s"}, {177, "s"},
    {219, "s"}, {230, "siii"},
    // PGN games that do not read.
    {210, "siis"}, {211, "sii"}, {212, "si"}, {213, "sii"}, {218, "sii"},
    // Transposition table size.
    {240, "iii"}, {241, "iiiii"}, {242, ""}, {244, "iis"},
    // PGN files.
    {260, "ss"}, {266, "sii"},
    // Installation, usage and books.
    {290, "s"}, {291, ""}, {292, "ss"}, {293, "s"}, {294, "s"}, {295, ""}, {296, ""}, {297, ""},
    {298, ""}, {299, ""}, {307, ""}, {308, ""}, {309, ""}, {300, "si"}, {301, "s"}, {302, "s"}, {303, "i"}, {304, "sl"},
    {305, "s"}, {306, "i"},
    // Clock and time commands.
    // UCI.
    // Parallel search.
    {380, "i"}, {382, "iis"}, {383, ""},
};

// Moves p past a width or precision; false when it has more than two digits.
bool skipSmallNumber(const char*& p) {
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) ++digits;
  return digits <= 2;
}

// True when every conversion of format takes the next of the values, of the right type.
// Fewer conversions than values is fine (printf ignores the rest); "%%" is always fine.
// Flags, a width and a precision of at most two digits are allowed (a huge width would print
// without end); '*', positional arguments and %n are not.
bool formatFits(const char* format, const char* values) {
  int next = 0;
  const int valueCount = static_cast<int>(std::strlen(values));
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p != '\0' && std::strchr("-+ #0'", *p) != nullptr) ++p;
    if (!skipSmallNumber(p)) return false;
    if (*p == '.') {
      ++p;
      if (!skipSmallNumber(p)) return false;
    }
    int longs = 0, shorts = 0;
    while (*p == 'l') ++longs, ++p;
    while (*p == 'h') ++shorts, ++p;
    if (*p == '\0' || next >= valueCount) return false;
    const char value = values[next++];
    const bool integer = std::strchr("diouxX", *p) != nullptr;
    switch (value) {
      case 'i':
        if (!((integer || *p == 'c') && longs == 0 && (shorts == 0 || *p != 'c'))) return false;
        break;
      case 'l':
        if (!(integer && longs == 1 && shorts == 0)) return false;
        break;
      case 's':
        if (!(*p == 's' && longs == 0 && shorts == 0)) return false;
        break;
      default:
        return false;
    }
  }
  return true;
}

// Adds the code to the blank-separated list of the languages met, once; a list that is full
// takes no more.
void noteLanguage(char (&list)[64], const char* code) {
  const char entry[4] = {code[0], code[1], code[2], '\0'};
  const size_t length = std::strlen(list);
  for (size_t at = 0; at + 3 <= length; at += 4)
    if (std::strncmp(list + at, entry, 3) == 0) return;
  if (length + 5 > sizeof list) return;
  if (length > 0) list[length] = ' ';
  std::memcpy(list + (length > 0 ? length + 1 : 0), entry, 4);
}

// The entry number is read like atoi from the first three characters.
int entryNumber(const char* line) {
  char digits[4] = {line[0], line[1], line[2], '\0'};
  return std::atoi(digits);
}

// Every text ever loaded stays allocated for the process, even one replaced by a later
// entry or a later load: callers keep pointers to texts (the colour names, for one). Each
// block begins with a pointer to the block stored before it, so all stay reachable.
void* storedTexts = nullptr;

// Resolves the escapes of text into new storage owned by the catalogue; nullptr when no
// storage can be had.
char* copyText(const char* text) {
  void* block = std::malloc(sizeof(void*) + std::strlen(text) + 1);
  if (block == nullptr) return nullptr;
  std::memcpy(block, &storedTexts, sizeof(void*));
  storedTexts = block;
  char* copy = static_cast<char*>(block) + sizeof(void*);
  char* out = copy;
  for (const char* p = text; *p != '\0';) {
    if (*p == '\\') {
      // \n is a newline; a backslash before anything else is dropped and what follows
      // is read afresh, so "\\n" is a newline too.
      if (p[1] == 'n') {
        *out++ = '\n';
        p += 2;
      } else {
        ++p;
      }
    } else {
      *out++ = *p++;
    }
  }
  *out = '\0';
  return copy;
}

// A place as a user can look for it: relative places from the working directory.
std::string shownPlace(const std::string& place) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(place, error);
  return error ? place : absolute.lexically_normal().string();
}

}  // namespace

std::vector<std::string> languageFilePlaces() {
  std::vector<std::string> places = {"velmarch.lan", "../misc/velmarch.lang"};
  const std::string installed = installedDataFolder();
  if (!installed.empty()) places.push_back(installed + "/velmarch.lang");
  return places;
}

CatalogueFault readCatalogue(const char* language, CatalogueProblem& problem) {
  (void)catalogueCleared;
  problem = CatalogueProblem{};
  for (auto& text : catalogue) text = EMPTY_TEXT;
  resetSettingsToStart();

  FILE* file = nullptr;
  for (const std::string& place : languageFilePlaces()) {
    file = std::fopen(place.c_str(), "r");
    if (file != nullptr) break;
  }
  if (file == nullptr) return problem.fault = CatalogueFault::NoFile;
  struct CloseFile {
    FILE* file;
    ~CloseFile() { std::fclose(file); }
  } closeFile{file};

  char chosen[4] = {};
  bool languageKnown = language != nullptr;
  if (languageKnown) std::strncpy(chosen, language, 3);

  bool chosenFound = false;
  char line[LANGUAGE_LINE_BUFFER];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (line[0] == '!') continue;
    int length = static_cast<int>(std::strlen(line));
    if (length >= 8) {
      int brace = length - 1;
      while (brace >= 9 && line[brace] != '}') --brace;
      if (brace < 9) return problem.fault = CatalogueFault::NoClosingBrace;
      line[brace] = '\0';
    }
    if (length < 8 || line[3] != ':' || line[7] != ':' || line[8] != '{') {
      // The line is shown as read: a short line with its line end, a long one cut at its
      // last brace.
      std::memcpy(problem.line, line, sizeof problem.line);
      return problem.fault = CatalogueFault::BadSeparators;
    }
    if (!languageKnown) {
      std::memcpy(chosen, line + 4, 3);
      languageKnown = true;
    }
    noteLanguage(problem.languages, line + 4);
    if (std::strncmp(line + 4, chosen, 3) != 0) continue;
    chosenFound = true;
    const int k = entryNumber(line);
    if (k < 0 || k >= CATALOGUE_SIZE) return problem.fault = CatalogueFault::BadNumber;
    char* text = copyText(line + 9);
    if (text == nullptr) {
      problem.systemError = errno;
      return problem.fault = CatalogueFault::NoStorage;
    }
    catalogue[k] = text;
  }

  // A language the file does not hold would leave every text empty, and no command could
  // ever be typed.
  if (!chosenFound && language != nullptr) return problem.fault = CatalogueFault::UnknownLanguage;

  // The texts are printf formats from a file anyone may edit: a conversion that does not
  // fit the values must never reach printf.
  for (const FormatUse& use : FORMAT_USES) {
    if (!formatFits(catalogue[use.message], use.values)) {
      problem.messageNumber = use.message;
      return problem.fault = CatalogueFault::FormatMismatch;
    }
  }
  return CatalogueFault::None;
}

void loadCatalogue(const char* language) {
  CatalogueProblem problem;
  int status = 1;
  switch (readCatalogue(language, problem)) {
    case CatalogueFault::None:
      return;
    case CatalogueFault::NoFile:
      std::fputs("NO LANGFILE (file velmarch.lang not found)\n", stdout);
      for (const std::string& place : languageFilePlaces())
        std::printf("  not found: %s\n", shownPlace(place).c_str());
      break;
    case CatalogueFault::NoClosingBrace:
      std::fputs("{ error in constfile\n", stdout);
      break;
    case CatalogueFault::BadSeparators:
      std::printf("Langfile format error %s\n", problem.line);
      break;
    case CatalogueFault::BadNumber:
      std::fputs("Langfile number error\n", stdout);
      break;
    case CatalogueFault::NoStorage:
      errno = problem.systemError;
      std::perror("malloc");
      status = 0;
      break;
    case CatalogueFault::FormatMismatch:
      std::printf("Langfile format error in message %d: its conversions do not fit its values\n",
                  problem.messageNumber);
      break;
    case CatalogueFault::UnknownLanguage:
      std::printf("Langfile language error: no texts for %.3s; the file holds %s\n", language,
                  problem.languages[0] != '\0' ? problem.languages : "none");
      break;
  }
  std::fflush(stdout);
  std::exit(status);
}

void releaseCatalogueTexts() {
  for (auto& text : catalogue) text = EMPTY_TEXT;
  while (storedTexts != nullptr) {
    void* earlier = nullptr;
    std::memcpy(&earlier, storedTexts, sizeof(void*));
    std::free(storedTexts);
    storedTexts = earlier;
  }
}

void printMessage(int k, ...) {
  if (k < 0 || k >= CATALOGUE_SIZE || catalogue[k] == nullptr) return;
  va_list arguments;
  va_start(arguments, k);
  std::vprintf(catalogue[k], arguments);
  va_end(arguments);
}

void printErrorMessage(int k, ...) {
  if (k < 0 || k >= CATALOGUE_SIZE || catalogue[k] == nullptr) return;
  va_list arguments;
  va_start(arguments, k);
  std::vfprintf(stderr, catalogue[k], arguments);
  va_end(arguments);
}
