#include "platform/numtext.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace num {
namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Scans [begin, end) for the leading number and parses it without regard to the C locale.
// Blanks, tabs and line feeds anywhere in the number are dropped; anything else that cannot
// continue it (a comma, a letter, a second point) ends it. `found` (where given) says whether
// there was a number at all.
template <typename Char>
double scanLeadingNumber(const Char* p, const Char* end, bool* found = nullptr) {
  auto skipBlanks = [&p, end] {
    while (p != end && isBlank(static_cast<char16_t>(*p))) ++p;
  };
  auto digit = [&p, end] { return p != end && *p >= '0' && *p <= '9'; };
  auto readDigits = [&](std::string& into) {
    bool any = false;
    for (skipBlanks(); digit(); skipBlanks()) {
      into.push_back(static_cast<char>(*p++));
      any = true;
    }
    return any;
  };
  skipBlanks();
  std::string number;
  if (p != end && (*p == '+' || *p == '-')) {
    if (*p == '-') number.push_back('-');
    ++p;
  }
  bool digits = readDigits(number);
  if (p != end && *p == '.') {
    ++p;
    std::string fraction;
    if (readDigits(fraction)) {
      if (!digits) number.push_back('0');
      number += '.' + fraction;
      digits = true;
    }
  }
  if (found) *found = digits;
  if (!digits) return 0.0;
  // An exponent counts only when digits follow it ("1e3" is 1000, "1e" and "1ex" are 1).
  if (p != end && (*p == 'e' || *p == 'E')) {
    const Char* mark = p++;
    std::string exponent = "e";
    skipBlanks();
    if (p != end && (*p == '+' || *p == '-')) exponent.push_back(static_cast<char>(*p++));
    if (readDigits(exponent)) {
      number += exponent;
    } else {
      p = mark;
    }
  }
  double value = 0.0;
  const char* first = number.data();
  // from_chars takes no leading '+', and the sign is kept in the text for "-0.5".
  const auto result = std::from_chars(first, first + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large for a double reads as infinite (callers refuse it), too small as 0: the order of
    // magnitude tells which.
    const bool negative = number.front() == '-';
    const size_t ePos = number.find('e');
    const std::string mantissa = number.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0));
    const size_t point = mantissa.find('.');
    const long long intDigits = static_cast<long long>(point == std::string::npos ? mantissa.size() : point);
    long long firstNonZero = 0;  // among the digits, point left out
    for (char c : mantissa) {
      if (c == '.') continue;
      if (c != '0') break;
      ++firstNonZero;
    }
    long long exponent = 0;
    if (ePos != std::string::npos) {
      std::string e = number.substr(ePos + 1);
      const bool down = !e.empty() && e[0] == '-';
      if (!e.empty() && (e[0] == '-' || e[0] == '+')) e.erase(0, 1);
      e.erase(0, std::min(e.find_first_not_of('0'), e.size()));
      exponent = e.size() > 12 ? 1000000000000LL : e.empty() ? 0 : std::stoll(e);
      if (down) exponent = -exponent;
    }
    const bool huge = intDigits - 1 - firstNonZero + exponent > 0;
    const double inf = std::numeric_limits<double>::infinity();
    if (!huge) return negative ? -0.0 : 0.0;
    return negative ? -inf : inf;
  }
  return value;
}

}  // namespace

double val(const QString& text) {
  return scanLeadingNumber(text.utf16(), text.utf16() + text.size());
}

bool hasNumber(const QString& text) {
  bool found = false;
  scanLeadingNumber(text.utf16(), text.utf16() + text.size(), &found);
  return found;
}

double val(const char* utf8, int length) {
  if (utf8 == nullptr) return 0.0;
  return scanLeadingNumber(utf8, utf8 + length);
}

QString str(double value) {
  // Beyond a double: a text that reads back as the same infinity, never a number in range.
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("1e999") : QStringLiteral("-1e999");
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
