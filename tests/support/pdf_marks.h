#pragma once
// Where things stand on a page of a PDF, measured from the paper's top-left corner in points: the
// origin of every glyph drawn and both ends of every straight line, as poppler's renderer draws
// them (pdftocairo -svg). And the check that a printer's recorded operations landed there.
// Header only.
#include <QFile>
#include <QHash>
#include <QLineF>
#include <QPointF>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/print/printer.h"

namespace testing_support {

// A glyph's origin (the start of its advance on the baseline) and, for a glyph the PDF holds as a
// bitmap, the size of its pixels: such a glyph stands on its pixel grid, so its origin is only as
// exact as one pixel (0 for a glyph drawn from its outline).
struct PdfGlyph {
  QPointF origin;
  double pixel = 0;
};

struct PdfMarks {
  std::vector<PdfGlyph> glyphs;
  std::vector<QLineF> lines;
  bool read = false;  // false when the page could not be rendered
};

inline PdfMarks pdfMarks(const QString& pdf, int page) {
  PdfMarks marks;
  QTemporaryDir dir;
  const QString svg = dir.filePath("page.svg");
  QProcess p;
  p.start("pdftocairo", {"-svg", "-f", QString::number(page), "-l", QString::number(page), pdf, svg});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return marks;
  QFile file(svg);
  if (!file.open(QIODevice::ReadOnly)) return marks;
  const QString text = QString::fromUtf8(file.readAll());
  marks.read = true;
  // The shapes of the glyphs, <symbol id="glyph…">: outlines as paths, bitmaps as one-pixel rects.
  QHash<QString, double> pixels;
  static const QRegularExpression symbol(
      R"re(<symbol overflow="visible" id="(glyph[^"]*)">\s*(?:<g[^>]*>\s*)?<rect x="[^"]*" y="[^"]*" width="([-\d.e]+)")re");
  for (auto it = symbol.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    pixels.insert(m.captured(1), m.captured(2).toDouble());
  }
  // The glyphs drawn: <use xlink:href="#glyph…" x="…" y="…"/>.
  static const QRegularExpression use(R"re(<use xlink:href="#(glyph[^"]*)" x="([-\d.e]+)" y="([-\d.e]+)")re");
  for (auto it = use.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    marks.glyphs.push_back({QPointF(m.captured(2).toDouble(), m.captured(3).toDouble()),
                            pixels.value(m.captured(1), 0)});
  }
  // Stroked paths of one straight segment, in the coordinates of their transform.
  static const QRegularExpression path(
      R"re(<path style="fill:none;[^"]*" d="M ([-\d.e]+) ([-\d.e]+) L ([-\d.e]+) ([-\d.e]+) "(?: transform="matrix\(([^)]*)\)")?)re");
  for (auto it = path.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    QTransform t;
    const QStringList k = m.captured(5).split(',');
    if (k.size() == 6) {
      t = QTransform(k[0].toDouble(), k[1].toDouble(), k[2].toDouble(), k[3].toDouble(),
                     k[4].toDouble(), k[5].toDouble());
    }
    marks.lines.emplace_back(t.map(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble())),
                             t.map(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
  }
  return marks;
}

// A text printed with its cell's top-left corner at (x, y) twips stands on the baseline 0.88 em
// lower (the ideographic em box of the printer's font), its first glyph starting at x.
inline constexpr double kCellAscentEm = 0.88;

// The recorded operations of one page that did not land within `tolerance` points of their place
// on `marks` (a text drawn in bitmap glyphs: within one of their pixels, if that is more), their place taken from the paper's corner plus `origin` (points): a text by its
// first glyph, a line by both of its ends (either way round). Empty texts draw nothing and are
// not looked for. Each as "text 'T' at (x, y), nearest glyph dx right, dy lower" or
// "line (x1, y1)-(x2, y2)", in points.
inline QStringList misplaced(const std::vector<print::PrintOp>& ops, const PdfMarks& marks,
                             double tolerance, QPointF origin = {}) {
  auto near = [tolerance](QPointF a, QPointF b, double pixel = 0) {
    const double within = std::max(tolerance, pixel);
    return std::abs(a.x() - b.x()) <= within && std::abs(a.y() - b.y()) <= within;
  };
  QStringList wrong;
  for (const print::PrintOp& op : ops) {
    if (op.kind == print::PrintOp::Text && !op.text.trimmed().isEmpty()) {
      const QPointF want = origin + QPointF(op.x / 20, op.y / 20 + kCellAscentEm * op.fontSize);
      bool found = false;
      QPointF closest;  // the glyph nearest to its place, for the message
      for (const PdfGlyph& g : marks.glyphs) {
        found = found || near(g.origin, want, g.pixel);
        if (closest.isNull() || QLineF(g.origin, want).length() < QLineF(closest, want).length()) {
          closest = g.origin;
        }
      }
      if (!found) {
        wrong << QString("text '%1' at (%2, %3), nearest glyph %4 right, %5 lower")
                     .arg(op.text).arg(want.x()).arg(want.y())
                     .arg(closest.x() - want.x()).arg(closest.y() - want.y());
      }
    } else if (op.kind == print::PrintOp::Line) {
      const QPointF a = origin + QPointF(op.x, op.y) / 20, b = origin + QPointF(op.x2, op.y2) / 20;
      bool found = false;
      for (const QLineF& l : marks.lines) {
        found = found || (near(l.p1(), a) && near(l.p2(), b)) || (near(l.p1(), b) && near(l.p2(), a));
      }
      if (!found) {
        wrong << QString("line (%1, %2)-(%3, %4)").arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y());
      }
    }
  }
  return wrong;
}

}  // namespace testing_support
