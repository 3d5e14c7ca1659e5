#pragma once
// A note's total written in Chinese capital numerals, as amounts are written out on business
// documents: 1234.56 → 壹仟贰佰叁拾肆元伍角陆分, 100 → 壹佰元整.
#include <QString>

namespace shared {

// The capitals of a total held as text (its leading number; 0 and a text without a number give
// "整"). The total is rounded to whole fen first (3.999 → 肆元整). Negative totals are written
// with "负" in front; totals of a trillion yuan or more, which no unit covers, give an empty text.
QString AmountInCapitals(const QString& total);

}  // namespace shared
