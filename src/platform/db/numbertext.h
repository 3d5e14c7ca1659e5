#pragma once
// Numbers held as text: the leading number of a text, and the plain decimal text of a number.
// The SQL function val() and the text of a numeric column use exactly these two rules.
#include <QString>
#include <QStringView>

namespace db {

// The number a text starts with: leading blanks (space, tab, line breaks) are skipped, then an
// optional sign, digits and an optional decimal part ("12abc" 12, "-3.5x" -3.5, ".5" 0.5,
// " 7" 7). No exponent is read ("1e3" gives 1). A text that does not start so gives 0.
double leadingNumber(QStringView text);
double leadingNumber(const char* utf8, int length);

// The plain decimal text of a number, rounded to 15 significant digits, with no exponent and
// no trailing zeros: 100 gives "100", 0.1 + 0.2 gives "0.3", -2.5 gives "-2.5", 1e-7 gives
// "0.0000001". Not-a-number and infinities give "nan", "inf" and "-inf".
QString numberText(double value);

}  // namespace db
