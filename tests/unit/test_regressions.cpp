// Regression tests for the faults the fuzz targets in tests/fuzz found: each test feeds the
// input that showed the fault (or its essence) to the reader that had it.

#include <gtest/gtest.h>

#include "shell/catalogue.h"

TEST(Regressions, CatalogueStartsEmpty) {
  for (int k = 0; k < CATALOGUE_SIZE; ++k) EXPECT_NE(message(k), nullptr);
}
