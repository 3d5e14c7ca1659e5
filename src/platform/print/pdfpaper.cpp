#include "platform/print/pdfpaper.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/filewrite.h"

namespace print {
namespace {

// Text in place of [start, start + length) of the file.
struct Edit {
  qsizetype start, length;
  QByteArray text;
};

// A number as the box writes it: up to four decimals, no trailing zeros.
QByteArray pdfNumber(double v) {
  QByteArray n = QByteArray::number(v, 'f', 4);
  while (n.endsWith('0')) n.chop(1);
  if (n.endsWith('.')) n.chop(1);
  return n == "-0" ? QByteArray("0") : n;
}

// The edits that give every page box the paper's size, looked for in the objects' dictionaries
// (never in their streams). None when a page's size cannot be set: the file has no page, a page
// has no media box of its own or of the page tree, or a box is not four numbers.
std::optional<std::vector<Edit>> boxEdits(const QString& text, QSizeF paper) {
  static const QRegularExpression object(QStringLiteral(R"((?<![0-9])\d+\s+\d+\s+obj\b)"));
  static const QRegularExpression page(QStringLiteral(R"(/Type\s*/Page(?![A-Za-z0-9]))"));
  static const QRegularExpression tree(QStringLiteral(R"(/Type\s*/Pages(?![A-Za-z0-9]))"));
  static const QRegularExpression key(
      QStringLiteral(R"(/(?:MediaBox|CropBox|BleedBox|TrimBox|ArtBox)(?![A-Za-z0-9]))"));
  // Four numbers as PDF writes numbers: whole or real, signed or not, and any white space.
  static const QRegularExpression numbers(
      QStringLiteral(R"(\G\s*(\[)\s*%1\s+%1\s+%1\s+%1\s*\])")
          .arg(QStringLiteral(R"(([-+]?(?:\d+\.?\d*|\.\d+)))")));
  std::vector<Edit> edits;
  int pages = 0, bare = 0;
  bool treeBox = false;
  for (auto it = object.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch o = it.next();
    const qsizetype from = o.capturedEnd();
    qsizetype end = text.indexOf(QLatin1String("endobj"), from);
    if (end < 0) end = text.size();
    // The object's dictionary: what stands before its stream, if it has one.
    QStringView body = QStringView(text).mid(from, end - from);
    if (const qsizetype stream = body.indexOf(QLatin1String("stream")); stream >= 0) {
      body.truncate(stream);
    }
    const QString dictionary = body.toString();
    bool mediaBox = false;
    for (auto k = key.globalMatch(dictionary); k.hasNext();) {
      const QRegularExpressionMatch found = k.next();
      mediaBox = mediaBox || found.captured() == QLatin1String("/MediaBox");
      const QRegularExpressionMatch m = numbers.match(dictionary, found.capturedEnd());
      if (!m.hasMatch()) return std::nullopt;
      double v[4];
      for (int i = 0; i < 4; ++i) v[i] = m.captured(2 + i).toDouble();
      if (!std::all_of(std::begin(v), std::end(v), [](double x) { return std::isfinite(x); })) {
        return std::nullopt;
      }
      if (std::abs(std::abs(v[2] - v[0]) - paper.width()) < 0.0005 &&
          std::abs(std::abs(v[3] - v[1]) - paper.height()) < 0.0005) {
        continue;
      }
      // PDF counts upwards from the bottom-left corner: the top-left corner stays.
      const double left = std::min(v[0], v[2]), top = std::max(v[1], v[3]);
      QByteArray box = '[' + pdfNumber(left) + ' ' + pdfNumber(top - paper.height()) + ' ' +
                       pdfNumber(left + paper.width()) + ' ' + pdfNumber(top);
      const qsizetype start = m.capturedStart(1), length = m.capturedEnd() - start;
      // Where it fits, the box keeps its length and the rest of the file stays where it is.
      if (box.size() + 1 < length) box += QByteArray(length - box.size() - 1, ' ');
      edits.push_back({from + start, length, box + ']'});
    }
    if (page.match(dictionary).hasMatch()) {
      ++pages;
      if (!mediaBox) ++bare;
    } else if (mediaBox && tree.match(dictionary).hasMatch()) {
      treeBox = true;
    }
  }
  if (pages == 0 || (bare > 0 && !treeBox)) return std::nullopt;
  return edits;
}

// Skips PDF white space from `at`.
qsizetype skipSpace(const QByteArray& pdf, qsizetype at) {
  while (at < pdf.size() && QByteArrayView(" \t\r\n\f", 5).contains(pdf[at])) ++at;
  return at;
}

// Reads the whole number at `at` (moved past it); -1 when there is none.
qint64 readNumber(const QByteArray& pdf, qsizetype& at) {
  const qsizetype from = at;
  while (at < pdf.size() && pdf[at] >= '0' && pdf[at] <= '9') ++at;
  bool ok = false;
  const qint64 n = at > from && at - from < 19 ? pdf.mid(from, at - from).toLongLong(&ok) : -1;
  return ok ? n : -1;
}

// The classic cross-reference table that the last "startxref" of a file names, as Qt writes it:
// one table, no earlier ones.
struct XrefTable {
  qint64 table = -1;                     // where "xref" stands
  qsizetype placeFrom = 0, placeTo = 0;  // where the table's place is written after "startxref"
  // The entries in use: where each one's place stands in the file, the object's number, and the
  // place.
  struct Entry {
    qsizetype at;
    qint64 object, place;
  };
  std::vector<Entry> entries;
};

std::optional<XrefTable> readXrefTable(const QByteArray& pdf) {
  XrefTable x;
  const qsizetype startxref = pdf.lastIndexOf("startxref");
  if (startxref < 0) return std::nullopt;
  qsizetype at = skipSpace(pdf, startxref + 9);
  x.placeFrom = at;
  x.table = readNumber(pdf, at);
  x.placeTo = at;
  if (x.table < 0 || x.table >= startxref || pdf.mid(x.table, 4) != "xref") return std::nullopt;
  at = x.table + 4;
  for (;;) {
    at = skipSpace(pdf, at);
    if (pdf.mid(at, 7) == "trailer") break;
    const qint64 first = readNumber(pdf, at);
    at = skipSpace(pdf, at);
    const qint64 count = readNumber(pdf, at);
    if (first < 0 || count < 0) return std::nullopt;
    at = skipSpace(pdf, at);
    for (qint64 i = 0; i < count; ++i, at += 20) {
      // "nnnnnnnnnn ggggg n" and a two-byte end of line.
      if (at + 20 > pdf.size() || pdf[at + 10] != ' ' || pdf[at + 16] != ' ') return std::nullopt;
      qsizetype digits = at;
      const qint64 place = readNumber(pdf, digits);
      if (digits != at + 10 || place < 0) return std::nullopt;
      if (pdf[at + 17] == 'n') x.entries.push_back({at, first + i, place});
      else if (pdf[at + 17] != 'f') return std::nullopt;
    }
  }
  // A file updated since it was written has earlier tables too.
  const QByteArray trailer = pdf.mid(at, startxref - at);
  if (trailer.contains("/Prev") || trailer.contains("/XRefStm")) return std::nullopt;
  return x;
}

// The file `pdf` with `edits` made (in order, none overlapping), its cross-reference table and
// the place of that table moved with what the edits moved. Empty when the file's table is not
// the one classic table that Qt writes.
QByteArray editMovingTheTable(const QByteArray& pdf, const std::vector<Edit>& edits) {
  // Where a byte of the file stands once the edits before it are made.
  auto moved = [&edits](qint64 at) {
    for (const Edit& e : edits) {
      if (e.start < at) at += e.text.size() - e.length;
    }
    return at;
  };
  const std::optional<XrefTable> x = readXrefTable(pdf);
  if (!x) return {};
  const qint64 table = x->table;
  for (const Edit& e : edits) {
    if (e.start + e.length > table) return {};
  }

  QByteArray out;
  out.reserve(pdf.size() + 64 * qsizetype(edits.size()));
  qsizetype from = 0;
  for (const Edit& e : edits) {
    out += pdf.mid(from, e.start - from);
    out += e.text;
    from = e.start + e.length;
  }
  out += pdf.mid(from, x->placeFrom - from);
  out += QByteArray::number(moved(table));
  out += pdf.mid(x->placeTo);
  for (const XrefTable::Entry& entry : x->entries) {
    const QByteArray digits = QByteArray::number(moved(entry.place)).rightJustified(10, '0');
    if (digits.size() != 10) return {};
    memcpy(out.data() + moved(entry.at), digits.constData(), 10);
  }
  return out;
}

}  // namespace

bool setPdfPaperSize(QByteArray& pdf, QSizeF paper, bool* changed) {
  if (changed) *changed = false;
  if (!(paper.width() > 0 && paper.height() > 0 && std::isfinite(paper.width()) &&
        std::isfinite(paper.height()))) {
    return false;
  }
  // Latin-1 keeps one character a byte, so places in the text are places in the file.
  const std::optional<std::vector<Edit>> edits = boxEdits(QString::fromLatin1(pdf), paper);
  if (!edits) return false;
  if (edits->empty()) return true;
  const bool sameLength = std::all_of(edits->begin(), edits->end(),
                                      [](const Edit& e) { return e.text.size() == e.length; });
  if (sameLength) {
    for (const Edit& e : *edits) memcpy(pdf.data() + e.start, e.text.constData(), size_t(e.length));
  } else {
    QByteArray out = editMovingTheTable(pdf, *edits);
    if (out.isEmpty()) return false;
    pdf = std::move(out);
  }
  if (changed) *changed = true;
  return true;
}

bool isWholePdf(const QByteArray& pdf) {
  if (!pdf.startsWith("%PDF-")) return false;
  QByteArray end = pdf.right(64);
  while (!end.isEmpty() && QByteArrayView(" \t\r\n\f", 5).contains(end.back())) end.chop(1);
  if (!end.endsWith("%%EOF")) return false;
  const std::optional<XrefTable> x = readXrefTable(pdf);
  if (!x || x->entries.empty()) return false;
  // Every object in use stands where the table says: "<number> <generation> obj".
  for (const XrefTable::Entry& e : x->entries) {
    if (e.place >= x->table) return false;
    const QByteArray number = QByteArray::number(e.object) + ' ';
    if (pdf.mid(e.place, number.size()) != number) return false;
    qsizetype at = e.place + number.size();
    if (readNumber(pdf, at) < 0) return false;
    at = skipSpace(pdf, at);
    if (pdf.mid(at, 3) != "obj") return false;
  }
  return true;
}

bool setPdfPaperSize(const QString& pdfPath, QSizeF paper) {
  QFile in(pdfPath);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QByteArray pdf = in.readAll();
  in.close();
  bool changed = false;
  if (!setPdfPaperSize(pdf, paper, &changed)) return false;
  return !changed || platform::replaceFile(pdfPath, pdf).isEmpty();
}

}  // namespace print
