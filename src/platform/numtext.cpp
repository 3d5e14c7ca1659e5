#include "platform/numtext.h"

#include <QByteArray>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace num {

double val(const char* s, int n) {
  int i = 0;
  while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  int start = i;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  int digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  char buf[64];
  int len = i - start;
  if (len >= int(sizeof buf)) {
    QByteArray copy(s + start, len);
    return std::strtod(copy.constData(), nullptr);
  }
  std::memcpy(buf, s + start, len);
  buf[len] = '\0';
  return std::strtod(buf, nullptr);
}

double val(const QString& text) {
  QByteArray utf8 = text.toUtf8();
  return val(utf8.constData(), int(utf8.size()));
}

QString str(double value) {
  if (!std::isfinite(value)) return QStringLiteral("0");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  double rounded = std::strtod(buf, nullptr);
  if (rounded == 0) return QStringLiteral("0");
  // Print without exponent: enough decimals for 15 significant digits.
  int exponent = int(std::floor(std::log10(std::fabs(rounded))));
  int decimals = std::max(0, 14 - exponent);
  QString text = QString::number(rounded, 'f', std::min(decimals, 340));
  if (text.contains('.')) {
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith('.')) text.chop(1);
  }
  if (text == QLatin1String("-0")) text = QStringLiteral("0");
  return text;
}

QString fixed2(double value) {
  QString text = QString::number(value, 'f', 2);
  if (text == QLatin1String("-0.00")) text = QStringLiteral("0.00");
  return text;
}

}  // namespace num
