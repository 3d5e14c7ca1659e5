#include "platform/numtext.h"

#include <charconv>
#include <cmath>
#include <string>

namespace num {
namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Scans [begin, end) for the leading number and parses it without regard to the C locale.
template <typename Char>
double scanLeadingNumber(const Char* p, const Char* end) {
  while (p != end && isBlank(static_cast<char16_t>(*p))) ++p;
  std::string number;
  if (p != end && (*p == '+' || *p == '-')) {
    if (*p == '-') number.push_back('-');
    ++p;
  }
  bool digits = false;
  while (p != end && *p >= '0' && *p <= '9') {
    number.push_back(static_cast<char>(*p++));
    digits = true;
  }
  if (p != end && *p == '.') {
    ++p;
    std::string fraction;
    while (p != end && *p >= '0' && *p <= '9') fraction.push_back(static_cast<char>(*p++));
    if (!fraction.empty()) {
      if (!digits) number.push_back('0');
      number += '.' + fraction;
      digits = true;
    }
  }
  if (!digits) return 0.0;
  double value = 0.0;
  const char* first = number.data();
  // from_chars takes no leading '+', and the sign is kept in the text for "-0.5".
  std::from_chars(first, first + number.size(), value);
  return value;
}

}  // namespace

double val(const QString& text) {
  return scanLeadingNumber(text.utf16(), text.utf16() + text.size());
}

double val(const char* utf8, int length) {
  if (utf8 == nullptr) return 0.0;
  return scanLeadingNumber(utf8, utf8 + length);
}

QString str(double value) {
  if (!std::isfinite(value)) return QStringLiteral("0");
  if (value == 0.0) return QStringLiteral("0");
  // 15 significant digits in scientific form: "-d.dddddddddddddde+XX".
  char buffer[40];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
  std::string sci(buffer, result.ptr);
  const bool negative = sci[0] == '-';
  if (negative) sci.erase(0, 1);
  const auto ePos = sci.find('e');
  const int exponent = std::stoi(sci.substr(ePos + 1));
  std::string digits = sci.substr(0, 1) + sci.substr(2, ePos - 2);  // 15 digits, point removed
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string text;
  const int pointAfter = exponent + 1;  // digits before the decimal point
  if (pointAfter <= 0) {
    text = "0." + std::string(-pointAfter, '0') + digits;
  } else if (pointAfter >= static_cast<int>(digits.size())) {
    text = digits + std::string(pointAfter - digits.size(), '0');
  } else {
    text = digits.substr(0, pointAfter) + '.' + digits.substr(pointAfter);
  }
  if (negative) text.insert(0, 1, '-');
  return QString::fromLatin1(text);
}


QString fixed2(double value) {
  QString text = QString::number(value, 'f', 2);
  if (text == QLatin1String("-0.00")) text = QStringLiteral("0.00");
  return text;
}

}  // namespace num
