#include "platform/print/paper_fit.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace print {
namespace {

constexpr double kTwipsPerMm = 1440 / 25.4;
// How many items an edge names; the rest are counted.
constexpr int kNamedItems = 8;
constexpr int kNamedCharacters = 16;
// What a move told brings the items in by, beyond the edge, where the print has that room: a band
// of a dot-matrix printer's dots (24 at 180 a inch, 8 at 60), 3.5 mm.
constexpr double kSpareTwips = 3.5 * kTwipsPerMm;

// Millimetres of a length in twips, to the nearest tenth (a tenth at the least).
QString millimetres(double twips) {
  const double tenths = std::max(1.0, std::round(twips / kTwipsPerMm * 10));
  return QString::number(tenths / 10, 'f', 1);
}

QString itemName(const QString& text) {
  if (text.trimmed().isEmpty()) return QStringLiteral("表格线");
  const QString words = text.trimmed();
  return QStringLiteral("“%1”").arg(words.size() > kNamedCharacters ? words.left(kNamedCharacters) + QChar(u'…')
                                                                  : words);
}

// A setting's value as its box shows it: plain decimals, no trailing zeros.
QString boxValue(double units) {
  QString s = QString::number(units, 'f', 6);
  while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.')))) s.chop(1);
  return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

}  // namespace

void PaperFit::drawn(const QString& text, const QRectF& box) {
  items_.push_back({text, box});
  all_ = items_.size() == 1 ? box
                            : QRectF(QPointF(std::min(all_.left(), box.left()), std::min(all_.top(), box.top())),
                                     QPointF(std::max(all_.right(), box.right()),
                                             std::max(all_.bottom(), box.bottom())));
}

QString PaperFit::told() const {
  if (area_.isEmpty() || items_.empty()) return {};
  // How far an item reaches beyond each edge: top, bottom, left, right.
  const auto beyond = [this](const QRectF& b, int edge) {
    switch (edge) {
      case 0: return -b.top();
      case 1: return b.bottom() - area_.height();
      case 2: return -b.left();
      default: return b.right() - area_.width();
    }
  };
  // How far an item reaches in from each edge: one that does not reach in by more than a dot lies
  // wholly beyond it, and none of it prints.
  const auto within = [this](const QRectF& b, int edge) {
    switch (edge) {
      case 0: return b.bottom();
      case 1: return area_.height() - b.top();
      case 2: return b.right();
      default: return area_.width() - b.left();
    }
  };
  const auto whollyBeyond = [&within](const QRectF& b) {
    for (int edge = 0; edge < 4; ++edge)
      if (within(b, edge) <= kSlackTwips) return true;
    return false;
  };
  static const char* const kEdges[] = {"上边", "下边", "左边", "右边"};
  QStringList lines;
  bool axisBeyond[2] = {false, false};  // up and down, left and right
  for (int edge = 0; edge < 4; ++edge) {
    // The items beyond this edge that do not print at all, then those cut through.
    for (const bool whole : {true, false}) {
      QStringList names;
      int more = 0;
      double most = 0, least = 0;
      for (const Item& item : items_) {
        const double by = beyond(item.box, edge);
        if (by <= kSlackTwips || whollyBeyond(item.box) != whole) continue;
        least = most == 0 ? by : std::min(least, by);
        most = std::max(most, by);
        const QString name = itemName(item.text);
        if (names.contains(name)) continue;
        if (names.size() < kNamedItems) names << name; else ++more;
      }
      if (names.isEmpty()) continue;
      axisBeyond[edge / 2] = true;
      QString line = QStringLiteral("超出%1%2 %3 毫米，%4：%5")
                         .arg(QString::fromUtf8(kEdges[edge]),
                              millimetres(most) != millimetres(least) ? QStringLiteral("最多") : QString(),
                              millimetres(most), whole ? QStringLiteral("没有打印出来") : QStringLiteral("只打印出一部分"),
                              names.join(QStringLiteral("、")));
      if (more > 0) line += QStringLiteral("等 %1 项").arg(names.size() + more);
      lines << line;
    }
  }
  if (lines.isEmpty()) return {};
  QString said = QStringLiteral("打印内容超出了纸张的可打印范围（%1 × %2 毫米）：\n")
                     .arg(millimetres(area_.width()), millimetres(area_.height())) +
                 lines.join(QLatin1Char('\n'));
  if (!move_) return said;
  for (int axis = 0; axis < 2; ++axis) {
    if (!axisBeyond[axis]) continue;
    const bool down = axis == 0;
    const double low = down ? all_.top() : all_.left(), high = down ? all_.bottom() : all_.right();
    const double room = down ? area_.height() : area_.width();
    const double now = down ? move_->y : move_->x;
    const QString name = QStringLiteral("%1的“%2”").arg(move_->group, down ? move_->down : move_->across);
    const double unit = move_->twipsPerUnit > 0 ? move_->twipsPerUnit : 1;
    // The move that brings the far side in with room to spare where there is room (a driver that
    // prints in bands of dots may drop a last band that is not whole); one too large for the area
    // fits nothing.
    const double spare = std::clamp(room - (high - low), 0.0, kSpareTwips);
    const double move = high - room > kSlackTwips ? room - high - spare : spare - low;
    std::optional<double> value;
    if (high - low <= room + kSlackTwips) {
      // The value to type, a tenth (then a hundredth) of a unit at a time, rounded the way the
      // print moves: kept where every item then lies within the area.
      for (double per : {10.0, 100.0, 0.0}) {
        const double exact = (now + move) / unit;
        const double typed = per == 0 ? exact : move < 0 ? std::floor(exact * per) / per : std::ceil(exact * per) / per;
        const double moved = typed * unit - now;
        if (low + moved >= -kSlackTwips && high + moved <= room + kSlackTwips) {
          value = typed;
          break;
        }
      }
    }
    if (value) {
      said += QStringLiteral("\n把%1改为 %2（现在是 %3），它们就都能打印在纸上。")
                  .arg(name, boxValue(*value), boxValue(now / unit));
    } else {
      said += QStringLiteral("\n%1改为多少都不能把它们都移进来：打印内容%2共 %3 毫米，纸张的可打印范围只有 %4 毫米。")
                  .arg(name, down ? QStringLiteral("上下") : QStringLiteral("左右"), millimetres(high - low),
                       millimetres(room));
    }
  }
  return said;
}

QRectF textCells(const QString& text, double x, double y, double size) {
  const double em = size * 20;
  double ems = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (c.isLowSurrogate()) continue;
    const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
                      (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                      (u >= 0xFFE0 && u <= 0xFFE6) || c.isHighSurrogate();
    ems += wide ? 1 : 0.5;
  }
  return QRectF(x, y, ems * em, em);
}

}  // namespace print
