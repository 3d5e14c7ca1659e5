#include "platform/print/pdftextmap.h"

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QRegularExpression>
#include <QVector>
#include <cstring>
#include <utility>

namespace print {
namespace {

using CodeMap = QHash<quint16, quint16>;

// Code point → the code point meant, for the code points that the family draws with the glyph of
// another one: radicals → their ideographs, control characters → space.
CodeMap replacements(const QString& fontFamily) {
  QFont font(fontFamily);
  font.setPixelSize(64);
  const QRawFont raw = QRawFont::fromFont(font);
  CodeMap map;
  if (!raw.isValid()) return map;
  auto glyphsOf = [&](char32_t first, char32_t last) {
    QString text;
    for (char32_t c = first; c <= last; ++c) text += QChar(static_cast<char16_t>(c));
    return raw.glyphIndexesForString(text);
  };

  QHash<quint32, quint16> ideographOfGlyph;
  // The unified ideographs first, then extension A.
  const std::pair<char32_t, char32_t> ideographs[] = {{0x4E00, 0x9FFF}, {0x3400, 0x4DBF}};
  for (const auto& [first, last] : ideographs) {
    const QList<quint32> glyphs = glyphsOf(first, last);
    for (int i = 0; i < glyphs.size(); ++i) {
      if (glyphs[i] && !ideographOfGlyph.contains(glyphs[i])) {
        ideographOfGlyph.insert(glyphs[i], static_cast<quint16>(first + i));
      }
    }
  }
  constexpr char32_t kRadicalsFirst = 0x2E80, kRadicalsLast = 0x2FDF;
  const QList<quint32> radicals = glyphsOf(kRadicalsFirst, kRadicalsLast);
  for (int i = 0; i < radicals.size(); ++i) {
    const auto it = ideographOfGlyph.constFind(radicals[i]);
    if (radicals[i] && it != ideographOfGlyph.constEnd()) {
      map.insert(static_cast<quint16>(kRadicalsFirst + i), it.value());
    }
  }
  const QList<quint32> controls = glyphsOf(0x01, 0x20);
  for (int i = 0; i + 1 < controls.size(); ++i) {
    if (controls[i] && controls[i] == controls.last()) {
      map.insert(static_cast<quint16>(1 + i), 0x20);
    }
  }
  return map;
}

// Replaces the target code points of one CMap stream (bfrange and bfchar entries).
void repairCMap(char* data, qsizetype size, const CodeMap& map) {
  static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]{4,})>"));
  enum { None, Range, Char } section = None;
  qsizetype pos = 0;
  while (pos < size) {
    qsizetype end = pos;
    while (end < size && data[end] != '\n') ++end;
    const QString line = QString::fromLatin1(data + pos, end - pos);
    if (line.contains(QLatin1String("beginbfrange"))) {
      section = Range;
    } else if (line.contains(QLatin1String("beginbfchar"))) {
      section = Char;
    } else if (line.contains(QLatin1String("endbf"))) {
      section = None;
    } else if (section != None) {
      struct Token {
        qsizetype at;
        QString digits;
      };
      QVector<Token> tokens;
      for (auto it = hex.globalMatch(line); it.hasNext();) {
        const auto m = it.next();
        tokens.push_back({m.capturedStart(1), m.captured(1)});
      }
      // The targets: "<cid> <code>", "<first> <last> [<code> …]", and "<cid> <cid> <code>";
      // a range "<first> <last> <code>" counts up from code and is left as it is.
      const qsizetype bracket = line.indexOf(QLatin1Char('['));
      auto isTarget = [&](int i) {
        if (section == Char) return i == 1;
        if (bracket >= 0) return tokens[i].at > bracket;
        return i == 2 && tokens.size() == 3 &&
               tokens[0].digits.compare(tokens[1].digits, Qt::CaseInsensitive) == 0;
      };
      for (int i = 0; i < tokens.size(); ++i) {
        if (!isTarget(i) || tokens[i].digits.size() != 4) continue;
        const auto found =
            map.constFind(static_cast<quint16>(tokens[i].digits.toUInt(nullptr, 16)));
        if (found == map.constEnd()) continue;
        const QByteArray digits =
            QByteArray::number(found.value(), 16).toUpper().rightJustified(4, '0');
        memcpy(data + pos + tokens[i].at, digits.constData(), 4);
      }
    }
    pos = end + 1;
  }
}

}  // namespace

bool repairPdfTextMap(QByteArray& pdf, const QString& fontFamily) {
  static QHash<QString, CodeMap> cache;
  if (!cache.contains(fontFamily)) cache.insert(fontFamily, replacements(fontFamily));
  const CodeMap& map = cache[fontFamily];
  if (map.isEmpty()) return false;

  // The text maps are the streams that fonts name with "/ToUnicode n 0 R"; Qt writes them
  // uncompressed. A compressed one is left alone.
  static const QRegularExpression ref(QStringLiteral("/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
  const QString text = QString::fromLatin1(pdf);
  bool changed = false;
  for (auto it = ref.globalMatch(text); it.hasNext();) {
    const QByteArray head = "\n" + it.next().captured(1).toLatin1() + " 0 obj";
    const qsizetype obj = pdf.indexOf(head);
    if (obj < 0) continue;
    const qsizetype streamKey = pdf.indexOf("stream", obj);
    const qsizetype dictEnd = pdf.lastIndexOf(">>", streamKey);
    if (streamKey < 0 || dictEnd < obj) continue;
    if (pdf.mid(obj, dictEnd - obj).contains("/Filter")) continue;
    qsizetype begin = streamKey + 6;
    if (begin < pdf.size() && pdf[begin] == '\r') ++begin;
    if (begin < pdf.size() && pdf[begin] == '\n') ++begin;
    const qsizetype end = pdf.indexOf("endstream", begin);
    if (end < 0) continue;
    const QByteArray before = pdf.mid(begin, end - begin);
    repairCMap(pdf.data() + begin, end - begin, map);
    changed = changed || pdf.mid(begin, end - begin) != before;
  }
  return changed;
}

}  // namespace print
