/*
 * Checks the conversion of a decimal amount, passed as text, to Chinese capital numerals. Each
 * test holds a table of inputs with the exact wording expected and hands it to one shared helper,
 * which compares row by row.
 */
#include <gtest/gtest.h>

#include "shared/amount_in_capitals.h"

namespace {

struct Case {
  const char* total;
  const char* capitals;
};

// N is deduced from the array, so rows can be added without keeping a count.
template <size_t N>
void expectCapitals(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    EXPECT_EQ(shared::AmountInCapitals(QString::fromUtf8(c.total)), QString::fromUtf8(c.capitals))
        << c.total;
  }
}

TEST(AmountInCapitals, WritesTheTotalsOfTheNoteForms) {
  const Case cases[] = {
      {"1234.56", "壹仟贰佰叁拾肆元伍角陆分"},
      {"19.99", "壹拾玖元玖角玖分"},
      {"100", "壹佰元整"},
      {"1005", "壹仟零伍元整"},
      {"12.3", "壹拾贰元叁角整"},
      {"10.5", "壹拾元零伍角整"},
      {"1.05", "壹元零伍分"},
      {"0.5", "伍角整"},
      {"0.05", "伍分"},
      {"100000", "壹拾万元整"},
      {"100500", "壹拾万零伍佰元整"},
      {"10000005", "壹仟万零伍元整"},
      {"99999999.99", "玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
      {"0", "整"},
      {"", "整"},
      {"abc", "整"},
      {"12kg", "壹拾贰元整"},
  };
  expectCapitals(cases);
}

// 3.999 becomes 400 fen, hence 肆元整. 1.005 has no exact binary form and lies just below the half as
// a double, so rounding that directly would lose the fen.
TEST(AmountInCapitals, RoundsToWholeFenFirst) {
  const Case cases[] = {
      {"3.999", "肆元整"},      // the amount of 3 × 1.333
      {"0.3", "叁角整"},        // 0.1 + 0.2 computed by the line arithmetic
      {"1.005", "壹元零壹分"},  // half a fen rounds up
      {"0.004", "整"},         {"19.994", "壹拾玖元玖角玖分"},
  };
  expectCapitals(cases);
}

// The sign follows rounding: -0.001 becomes zero and carries no 负. Twelve integer digits still
// convert; thirteen give an empty string.
TEST(AmountInCapitals, BeyondTheUnitsOfANote) {
  const Case cases[] = {
      {"-10", "负壹拾元整"},
      {"-0.001", "整"},
      {"100000000", "壹亿元整"},
      {"100000005", "壹亿零伍元整"},
      {"100010000", "壹亿零壹万元整"},
      {"123456789012.34", "壹仟贰佰叁拾肆亿伍仟陆佰柒拾捌万玖仟零壹拾贰元叁角肆分"},
      {"1000000000000", ""},  // a trillion: no unit left
  };
  expectCapitals(cases);
}

}  // namespace
