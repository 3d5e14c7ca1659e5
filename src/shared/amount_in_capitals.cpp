#include "shared/amount_in_capitals.h"

#include <cmath>

#include "platform/numtext.h"

namespace shared {
namespace {

const QString kNumerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
// Place units from the highest place down to fen. Up to 99,999,999.99 the last ten are used;
// the 亿 places above them extend the same scheme.
const QString kUnits = QStringLiteral("仟佰拾亿仟佰拾万仟佰拾元角分");

// Capitals of a whole number of fen, 0 <= fen < 10^14.
QString capitalsOfFen(double fen) {
  const QString digits = QString::number(fen, 'f', 0);
  const int n = int(digits.size());
  const QString units = kUnits.right(n);
  QString result;
  int zeros = 0;
  // Whether the four places of the 万 group are all zero (then 万 is left out after 亿).
  auto wanGroupEmpty = [&](int wanIndex) {
    for (int j = std::max(0, wanIndex - 3); j <= wanIndex; ++j) {
      if (digits[j] != QLatin1Char('0')) return false;
    }
    return true;
  };
  for (int i = 0; i < n; ++i) {
    const int d = digits[i].digitValue();
    QString numeral = kNumerals.mid(d, 1);
    QString unit = units.mid(i, 1);
    if (d == 0) {
      numeral.clear();
      const bool keep = unit == QStringLiteral("元") || unit == QStringLiteral("亿") ||
                        (unit == QStringLiteral("万") && !(n >= 11 && wanGroupEmpty(i)));
      if (!keep) unit.clear();
      ++zeros;
    } else {
      if (zeros != 0) numeral.prepend(QStringLiteral("零"));
      zeros = 0;
    }
    result += numeral + unit;
  }
  if (digits.endsWith(QLatin1Char('0'))) result += QStringLiteral("整");
  return result;
}

}  // namespace

QString AmountInCapitals(const QString& total) {
  const double value = num::val(total);
  if (!std::isfinite(value)) return QString();
  // Fen as the total shows them to 15 digits (1.005 × 100 is 100.49999… in binary), then whole.
  const double fen = std::round(std::fabs(num::val(num::str(value * 100))));
  if (fen >= 1e14) return QString();
  const QString capitals = capitalsOfFen(fen);
  return value < 0 && fen != 0 ? QStringLiteral("负") + capitals : capitals;
}

}  // namespace shared
