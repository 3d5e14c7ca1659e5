#include "platform/print/queuepaper.h"

#include <QMap>
#include <QMarginsF>
#include <QPageSize>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace print {

namespace {

struct Description {
  QStringList keys;             // the papers' keys, in the description's order
  QMap<QString, QSizeF> sizes;  // by key, points
  QMap<QString, QMarginsF> margins;  // what the printer cannot print, by key, points
  QString defaultKey;
  QStringList otherDefaults;    // the default page region's, paper dimension's, imageable area's
  bool custom = false;          // takes a size of its own
  QMarginsF hardwareMargins;    // for a size of its own
  QSizeF smallest, largest;     // the sizes of its own it takes; empty: any
};

const QString kKey = QStringLiteral(R"re(\s+([^/:\s]+)(?:/[^:\n]*)?:\s*")re");
const QString kNumber = QStringLiteral(R"re(\s*([0-9.]+))re");

Description readDescription(const QByteArray& ppd) {
  Description d;
  const QString text = QString::fromLatin1(ppd);
  const auto options = QRegularExpression::MultilineOption;
  static const QRegularExpression dimension(QStringLiteral("^\\*PaperDimension") + kKey + kNumber + kNumber,
                                            options);
  static const QRegularExpression area(
      QStringLiteral("^\\*ImageableArea") + kKey + kNumber + kNumber + kNumber + kNumber, options);
  static const QRegularExpression byDefault(QStringLiteral(R"re(^\*DefaultPageSize:\s*(\S+))re"), options);
  static const QRegularExpression custom(QStringLiteral(R"re(^\*CustomPageSize\s+True\s*:)re"), options);
  static const QRegularExpression hardware(
      QStringLiteral(R"re(^\*HWMargins:\s*"?)re") + kNumber + kNumber + kNumber + kNumber, options);
  static const QRegularExpression range(
      QStringLiteral(R"re(^\*ParamCustomPageSize\s+(Width|Height):\s*\d+\s+points)re") + kNumber + kNumber,
      options);
  for (auto it = dimension.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    d.keys << m.captured(1);
    d.sizes.insert(m.captured(1), QSizeF(m.captured(2).toDouble(), m.captured(3).toDouble()));
  }
  for (auto it = area.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const QSizeF paper = d.sizes.value(m.captured(1));
    if (paper.isEmpty()) continue;
    // Left, bottom, right, top from the paper's bottom-left corner.
    d.margins.insert(m.captured(1),
                     QMarginsF(m.captured(2).toDouble(), paper.height() - m.captured(5).toDouble(),
                               paper.width() - m.captured(4).toDouble(), m.captured(3).toDouble()));
  }
  if (const auto m = byDefault.match(text); m.hasMatch()) d.defaultKey = m.captured(1);
  static const QRegularExpression otherDefault(
      QStringLiteral(R"re(^\*Default(?:PageRegion|PaperDimension|ImageableArea):\s*(\S+))re"), options);
  for (auto it = otherDefault.globalMatch(text); it.hasNext();) d.otherDefaults << it.next().captured(1);
  d.custom = custom.match(text).hasMatch();
  if (const auto m = hardware.match(text); m.hasMatch()) {
    d.hardwareMargins = QMarginsF(m.captured(1).toDouble(), m.captured(4).toDouble(),
                                  m.captured(3).toDouble(), m.captured(2).toDouble());
  }
  for (auto it = range.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const bool width = m.captured(1) == QLatin1String("Width");
    (width ? d.smallest.rwidth() : d.smallest.rheight()) = m.captured(2).toDouble();
    (width ? d.largest.rwidth() : d.largest.rheight()) = m.captured(3).toDouble();
  }
  return d;
}

double pointsPer(const QString& unit) {
  const QString u = unit.toLower();
  if (u == QLatin1String("mm")) return 72 / 25.4;
  if (u == QLatin1String("cm")) return 720 / 25.4;
  if (u == QLatin1String("m")) return 72000 / 25.4;
  if (u == QLatin1String("in")) return 72;
  if (u == QLatin1String("ft")) return 864;
  return 1;  // points
}

// The size a name that is a size gives: "Custom.WxH" with its unit (points without one), or a
// size name ("iso_a4_210x297mm", "custom_form_241x140mm"); empty for any other name.
QSizeF sizeOfSizeName(const QString& name) {
  static const QRegularExpression customSize(
      QStringLiteral(R"re(^Custom\.([0-9.]+)x([0-9.]+)(pt|in|cm|mm|m|ft)?$)re"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression sizeName(QStringLiteral(R"re(^[a-z0-9]+_[^_]*_([0-9.]+)x([0-9.]+)(mm|in)$)re"));
  for (const QRegularExpression* pattern : {&customSize, &sizeName}) {
    if (const auto m = pattern->match(name); m.hasMatch()) {
      const double unit = pointsPer(m.captured(3));
      return QSizeF(m.captured(1).toDouble() * unit, m.captured(2).toDouble() * unit);
    }
  }
  return {};
}

}  // namespace

QSizeF sizeInName(const QString& name) {
  if (const QSizeF size = sizeOfSizeName(name); !size.isEmpty()) return size;
  for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
    const QPageSize known{QPageSize::PageSizeId(id)};
    if (known.key().compare(name, Qt::CaseInsensitive) == 0) return known.size(QPageSize::Point);
  }
  return {};
}

namespace {

// The description's key for `name`, whatever its case; "" where it has none.
QString keyIn(const Description& d, const QString& name) {
  for (const QString& key : d.keys) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return key;
  }
  return {};
}

QueuePaper namedPaper(const Description& d, const QString& key) {
  QueuePaper paper{key, key, d.sizes.value(key), {}, {}};
  paper.printable = QRectF(QPointF(0, 0), paper.points).marginsRemoved(d.margins.value(key));
  return paper;
}

// The paper `name` names in the description: a paper of it by its key or by its size, or a size
// of one's own where the printer takes that size; empty points when it has none such.
QueuePaper paperNamed(const Description& d, const QString& name) {
  if (const QString key = keyIn(d, name); !key.isEmpty()) return namedPaper(d, key);
  const QSizeF size = sizeInName(name);
  if (size.isEmpty()) return {};
  // A paper of the description of that size, to the point (size names are rounded).
  for (const QString& key : d.keys) {
    const QSizeF s = d.sizes.value(key);
    if (std::abs(s.width() - size.width()) < 1 && std::abs(s.height() - size.height()) < 1) {
      return namedPaper(d, key);
    }
  }
  const bool fits = d.largest.isEmpty() ||
                    (size.width() >= d.smallest.width() - 0.01 && size.width() <= d.largest.width() + 0.01 &&
                     size.height() >= d.smallest.height() - 0.01 && size.height() <= d.largest.height() + 0.01);
  if (!d.custom || !fits) return {};
  QueuePaper paper;
  paper.pageSize = QStringLiteral("Custom.%1x%2")
                       .arg(QString::number(size.width(), 'f', 2), QString::number(size.height(), 'f', 2));
  paper.points = size;
  paper.printable = QRectF(QPointF(0, 0), size).marginsRemoved(d.hardwareMargins);
  return paper;
}

}  // namespace

QueuePaper paperInDescription(const QByteArray& ppd, const QString& chosen) {
  const Description d = readDescription(ppd);
  // A list of media ("A4,tray-1") names its size among a tray and a kind of paper, which choose
  // no paper; nothing chosen, the queue's own default, whatever its kind (the system's printer
  // settings write a size of one's own there too).
  QString wanted;
  for (const QString& part : chosen.split(QLatin1Char(','))) {
    const QString name = part.trimmed();
    if (!keyIn(d, name).isEmpty() || !sizeInName(name).isEmpty()) {
      wanted = name;
      break;
    }
  }
  if (wanted.isEmpty()) wanted = d.defaultKey;
  QueuePaper paper = paperNamed(d, wanted);
  if (!paper.points.isEmpty() || wanted.isEmpty()) return paper;
  // A paper the printer cannot take: it prints on its default one, the queue's default, or where
  // that is the paper it cannot take, the description's other defaults, else its first paper.
  const QStringList defaults = QStringList{d.defaultKey} + d.otherDefaults + d.keys.mid(0, 1);
  for (const QString& key : defaults) {
    paper = paperNamed(d, key);
    if (!paper.points.isEmpty()) {
      paper.unusable = wanted;
      return paper;
    }
  }
  return {};
}

QString paperInWords(const QString& name, QSizeF points) {
  if (points.isEmpty()) points = sizeInName(name);
  if (points.isEmpty()) return name;
  auto mm = [](double length) { return QString::number(std::round(length / 72 * 254) / 10, 'g', 6); };
  const QString size = QStringLiteral("%1 × %2 毫米").arg(mm(points.width()), mm(points.height()));
  return name.isEmpty() || !sizeOfSizeName(name).isEmpty() ? size : QStringLiteral("%1（%2）").arg(name, size);
}

}  // namespace print
