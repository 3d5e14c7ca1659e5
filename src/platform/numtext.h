#pragma once
// Numbers held as text, the one pair of functions the whole program (and the SQL function val())
// uses: reading a text takes its leading number, 0 when there is none; results are written as
// plain decimal text with at most 15 significant digits.
#include <QString>

namespace num {

// The leading number of a text: an optional sign, digits with an optional decimal part and an
// optional exponent ("12abc" → 12, "-3.5元" → -3.5, ".5" → 0.5, "1e3" → 1000, "abc" → 0,
// "" → 0). Blanks, tabs and line feeds anywhere in the number are dropped ("1 000" → 1000,
// " 12 " → 12); a comma ends it ("1,5" → 1). A number too large for a double reads as an
// infinity of its sign ("1e309", four hundred digits), one too small as 0.
double val(const QString& text);
double val(const char* utf8, int length);
// Whether val() finds a number in the text at all, read as it reads it ("- 5", "\n7" yes; "",
// "x1", "-", "." no).
bool hasNumber(const QString& text);
// Plain decimal text rounded to 15 significant digits, no exponent, no trailing zeros
// (100 → "100", 0.1 + 0.2 → "0.3", -0 → "0"). An infinity is "1e999" or "-1e999", which read
// back as the same infinity, and NaN is "NaN": never a number in range. (Callers refuse such
// results before they are shown or stored.)
QString str(double value);
// Two decimals, as an average price is shown ("0.00").
QString fixed2(double value);

}  // namespace num
