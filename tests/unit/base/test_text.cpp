// The small text rules every reader shares: blanks, whole numbers, square names.

#include <gtest/gtest.h>

#include <climits>

#include "base/text.h"
#include "position/types.h"

// The two predicates agree on every character tried here except the newline, which only isSpace
// accepts.
TEST(Text, BlanksAreTheSameForEveryReader) {
  for (int c : {' ', '\t', '\r', '\f', '\v'}) {
    EXPECT_TRUE(isBlank(c)) << c;
    EXPECT_TRUE(isSpace(c)) << c;
  }
  EXPECT_FALSE(isBlank('\n'));  // a line end is not a blank inside the line
  EXPECT_TRUE(isSpace('\n'));
  // The arguments are ints, so zero and a negative value must also be answered, both with no.
  for (int c : {int('a'), int('0'), int('-'), 0, -1}) {
    EXPECT_FALSE(isBlank(c)) << c;
    EXPECT_FALSE(isSpace(c)) << c;
  }
}

TEST(Text, WholeNumbersAreReadWholeAndWithinTheirRange) {
  struct Case {
    const char* text;
    bool read;
    long value;
  };
  // With the range 1 to 34, both ends are accepted and 0 and 35 refused. A leading blank or plus
  // sign is allowed, but anything after the digits, even a blank, refuses the text. The twenty
  // nines overflow a 64-bit long.
  const Case cases[] = {
      {"6", true, 6},     {"1", true, 1},    {"34", true, 34},  {" 7", true, 7},  {"+8", true, 8},
      {"0", false, 0},    {"35", false, 0},  {"-3", false, 0},  {"", false, 0},   {"6x", false, 0},
      {"6 ", false, 0},   {"x6", false, 0},  {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    // No case expects -99, so finding it afterwards shows that a refused text leaves the caller's
    // value untouched.
    long value = -99;
    EXPECT_EQ(readWholeNumber(c.text, 1, 34, value), c.read) << '"' << c.text << '"';
    EXPECT_EQ(value, c.read ? c.value : -99) << '"' << c.text << '"';
  }
  long value = 0;
  // A minus sign is readable in itself: "-3" above fails only because it lies below the minimum of
  // 1.
  EXPECT_TRUE(readWholeNumber("-2147483648", LONG_MIN, LONG_MAX, value));
  EXPECT_EQ(value, -2147483648L);
}

TEST(Text, SquareNamesGoBothWays) {
  struct Case {
    Square square;
    char file, rank;
  };
  // Squares count along the ranks from a1 = 0, so e4 is 3 * 8 + 4 = 28.
  const Case cases[] = {{0, 'a', '1'}, {7, 'h', '1'}, {28, 'e', '4'}, {56, 'a', '8'}, {63, 'h', '8'}};
  for (const Case& c : cases) {
    EXPECT_EQ(fileLetterOf(c.square), c.file) << c.square;
    EXPECT_EQ(rankDigitOf(c.square), c.rank) << c.square;
    EXPECT_EQ(squareNamed(c.file, c.rank), c.square) << c.file << c.rank;
  }
  for (Square s = 0; s < 64; ++s) EXPECT_EQ(squareNamed(fileLetterOf(s), rankDigitOf(s)), s);
  for (Square s = 0; s < 64; ++s) EXPECT_TRUE(isFileLetter(fileLetterOf(s)) && isRankDigit(rankDigitOf(s))) << s;
  // The characters just outside a to h are refused, and so are capitals and rank digits.
  for (int c : {int('a') - 1, int('i'), int('A'), int('H'), int('1'), 0, -1}) EXPECT_FALSE(isFileLetter(c)) << c;
  for (int c : {int('0'), int('9'), int('a'), 0, -1}) EXPECT_FALSE(isRankDigit(c)) << c;
}
