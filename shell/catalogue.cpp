/*
 * Keeps the message texts in one array and prints them by number.
 */
#include "shell/catalogue.h"

#include <cstdarg>
#include <cstdio>

const char* catalogue[CATALOGUE_SIZE];

void loadCatalogue(const char* language) {
  (void)language;
  for (auto& text : catalogue) text = "";
}

void printMessage(int k, ...) {
  va_list arguments;
  va_start(arguments, k);
  // Needs k in 0..234 and an earlier loadCatalogue, since the entries start out null.
  vprintf(catalogue[k], arguments);
  va_end(arguments);
}
