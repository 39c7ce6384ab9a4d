/*
 * Parses a bounded decimal with strtol, storing the result only after every check passes.
 */
#include "base/text.h"

#include <cstdlib>

bool readWholeNumber(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || number < low || number > high) return false;
  value = number;
  return true;
}
