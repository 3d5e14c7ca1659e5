#include <gtest/gtest.h>

#include "platform/numtext.h"

TEST(NumText, ValTakesTheLeadingNumber) {
  const std::pair<const char*, double> cases[] = {
      {"12abc", 12}, {"-3.5元", -3.5}, {".5", 0.5}, {"abc", 0}, {"", 0}, {"  7", 7},
      {"+4", 4},     {"1e3", 1},      {"-", 0},    {"3.", 3}, {"0012", 12}, {"12.5.6", 12.5}};
  for (auto [text, expected] : cases) EXPECT_DOUBLE_EQ(num::val(QString::fromUtf8(text)), expected) << text;
}

TEST(NumText, StrWritesPlainDecimalsWithFifteenDigits) {
  const std::pair<double, const char*> cases[] = {
      {100, "100"},           {0.1 + 0.2, "0.3"},   {-0.0, "0"},           {1234.56, "1234.56"},
      {1e16, "10000000000000000"}, {0.000001, "0.000001"}, {2.0 / 3, "0.666666666666667"},
      {-12.5, "-12.5"},       {99999999.99, "99999999.99"}};
  for (auto [value, expected] : cases) EXPECT_EQ(num::str(value), expected) << expected;
  EXPECT_EQ(num::fixed2(2.0 / 3), "0.67");
  EXPECT_EQ(num::fixed2(-0.001), "0.00");
}
