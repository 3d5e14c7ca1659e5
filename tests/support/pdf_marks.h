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
#include <QSizeF>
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
  QSizeF page;  // the page's size in points
  std::vector<PdfGlyph> glyphs;
  std::vector<QLineF> lines;
  bool read = false;  // false when the page could not be rendered
};

inline PdfMarks pdfMarks(const QString& pdf, int page) {
  PdfMarks marks;
  QTemporaryDir dir;
  const QString svg = dir.filePath("page.svg");
  QProcess p;
  // Drawn at its own size from the top-left corner: without -noshrink -nocenter, pdftocairo fits a
  // page whose size is not a whole number of points onto the next whole size, and centres it.
  p.start("pdftocairo", {"-svg", "-noshrink", "-nocenter", "-f", QString::number(page), "-l",
                         QString::number(page), pdf, svg});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return marks;
  QFile file(svg);
  if (!file.open(QIODevice::ReadOnly)) return marks;
  const QString text = QString::fromUtf8(file.readAll());
  marks.read = true;
  static const QRegularExpression size(R"re(<svg [^>]*width="([\d.]+)pt" height="([\d.]+)pt")re");
  if (const auto m = size.match(text); m.hasMatch()) {
    marks.page = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
  }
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

// How the recorded operations of one page landed on `marks`, their places taken from the paper's
// corner plus `origin` (points): a text by its first glyph, a line by both of its ends (either
// way round). Empty texts draw nothing and are not looked for; with a `paper` size (points), nor
// is what does not lie wholly on the paper (a queue cuts it off).
struct Placement {
  // The operations not within `tolerance` points of their place (a text drawn in bitmap glyphs:
  // within one of their pixels, if that is more). Each as "text 'T' at (x, y), nearest glyph dx
  // right, dy lower" or "line (x1, y1)-(x2, y2)", in points.
  QStringList wrong;
  // The largest distance, along x or y, of an operation from its place: lines and texts drawn
  // from their outlines; texts drawn in bitmap glyphs (each glyph standing on its pixel grid),
  // and the largest pixel of those.
  double largest = 0, largestInBitmaps = 0, bitmapPixel = 0;
  int checked = 0;  // the operations looked for
};

// Whether placement() looks for an operation: a line, or a text that is not empty.
inline bool drawsMark(const print::PrintOp& op) {
  return op.kind == print::PrintOp::Line || (op.kind == print::PrintOp::Text && !op.text.trimmed().isEmpty());
}
// How many of `ops` placement() looks for when the paper holds them all.
inline int countDrawn(const std::vector<print::PrintOp>& ops) {
  return int(std::count_if(ops.begin(), ops.end(), drawsMark));
}

inline Placement placement(const std::vector<print::PrintOp>& ops, const PdfMarks& marks,
                           double tolerance, QPointF origin = {}, QSizeF paper = {}) {
  // How far b is from a, along x or along y, whichever is more.
  auto apart = [](QPointF a, QPointF b) {
    return std::max(std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
  };
  auto onPaper = [&paper](QPointF p) {
    return paper.isEmpty() ||
           (p.x() >= 0 && p.y() >= 0 && p.x() <= paper.width() && p.y() <= paper.height());
  };
  Placement result;
  for (const print::PrintOp& op : ops) {
    if (!drawsMark(op)) continue;
    if (op.kind == print::PrintOp::Text) {
      const QPointF want = origin + QPointF(op.x / 20, op.y / 20 + kCellAscentEm * op.fontSize);
      if (!onPaper(want)) continue;
      ++result.checked;
      bool found = false;
      const PdfGlyph* closest = nullptr;  // the glyph nearest to its place
      for (const PdfGlyph& g : marks.glyphs) {
        found = found || apart(g.origin, want) <= std::max(tolerance, g.pixel);
        if (!closest || apart(g.origin, want) < apart(closest->origin, want)) closest = &g;
      }
      if (closest && closest->pixel > 0) {
        result.largestInBitmaps = std::max(result.largestInBitmaps, apart(closest->origin, want));
        result.bitmapPixel = std::max(result.bitmapPixel, closest->pixel);
      } else if (closest) {
        result.largest = std::max(result.largest, apart(closest->origin, want));
      }
      const QPointF off = closest ? closest->origin - want : QPointF();
      if (!found) {
        result.wrong << QString("text '%1' at (%2, %3), nearest glyph %4 right, %5 lower")
                            .arg(op.text).arg(want.x()).arg(want.y()).arg(off.x()).arg(off.y());
      }
    } else {
      const QPointF a = origin + QPointF(op.x, op.y) / 20, b = origin + QPointF(op.x2, op.y2) / 20;
      if (!onPaper(a) || !onPaper(b)) continue;
      ++result.checked;
      double nearest = -1;
      for (const QLineF& l : marks.lines) {
        const double d = std::min(std::max(apart(l.p1(), a), apart(l.p2(), b)),
                                  std::max(apart(l.p1(), b), apart(l.p2(), a)));
        if (nearest < 0 || d < nearest) nearest = d;
      }
      if (nearest >= 0) result.largest = std::max(result.largest, nearest);
      if (nearest < 0 || nearest > tolerance) {
        result.wrong << QString("line (%1, %2)-(%3, %4)").arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y());
      }
    }
  }
  return result;
}

// The recorded operations of one page that did not land within `tolerance` points of their place
// on `marks` (placement()).
inline QStringList misplaced(const std::vector<print::PrintOp>& ops, const PdfMarks& marks,
                             double tolerance, QPointF origin = {}) {
  return placement(ops, marks, tolerance, origin).wrong;
}

}  // namespace testing_support
