#include "platform/ini/inifile.h"

#include <iconv.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>
#include <cerrno>

#include "platform/appfolder.h"

namespace ini {
namespace {

constexpr int kMaxValueBytes = 255;

QString resolve(const QString& fileName) {
  return QDir::isAbsolutePath(fileName) ? fileName : platform::appFile(fileName);
}

// Decodes GBK (read as GB18030, its superset); a byte that starts no valid sequence becomes U+FFFD.
QString decodeGbk(const QByteArray& bytes) {
  iconv_t cd = iconv_open("UTF-8", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1)) return QString::fromLatin1(bytes);
  QByteArray out;
  out.resize(bytes.size() * 4 + 16);
  char* in = const_cast<char*>(bytes.constData());
  size_t inLeft = bytes.size();
  char* dst = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) break;
    // Skip one undecodable byte and mark it; U+FFFD is three bytes in UTF-8.
    ++in;
    --inLeft;
    if (outLeft < 3) break;
    *dst++ = '\xEF';
    *dst++ = '\xBF';
    *dst++ = '\xBD';
    outLeft -= 3;
  }
  iconv_close(cd);
  out.resize(dst - out.data());
  return QString::fromUtf8(out);
}

// The text of a settings file: UTF-8 (a byte-order mark is dropped) when it is valid UTF-8,
// GBK otherwise.
QString decode(const QByteArray& bytes) {
  QStringDecoder utf8(QStringConverter::Utf8);
  QString text = utf8(bytes);
  if (!utf8.hasError()) return text;
  return decodeGbk(bytes);
}

// The lines of a file, without line ends. False when the file exists but cannot be read;
// a missing file has no lines.
bool loadLines(const QString& path, QStringList* lines, bool* crlf) {
  lines->clear();
  *crlf = false;
  QFile file(path);
  if (!file.exists()) return true;
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return false;
  const QString text = decode(bytes);
  *crlf = text.contains(QLatin1String("\r\n"));
  *lines = text.split(QLatin1Char('\n'));
  if (!lines->isEmpty() && lines->last().isEmpty()) lines->removeLast();
  for (QString& line : *lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  }
  return true;
}

// "[name]" gives name (trimmed); other lines give a null string.
QString sectionName(const QString& line) {
  const QString t = line.trimmed();
  if (!t.startsWith(QLatin1Char('['))) return QString();
  const int close = t.indexOf(QLatin1Char(']'));
  if (close < 0) return QString();
  QString name = t.mid(1, close - 1).trimmed();
  if (name.isNull()) name = QLatin1String("");
  return name;
}

// Splits "key = value" into its trimmed parts; false for comments, section headers, blank lines
// and lines without "=".
bool keyValue(const QString& line, QString* key, QString* value) {
  const QString t = line.trimmed();
  if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('['))) return false;
  const int eq = t.indexOf(QLatin1Char('='));
  if (eq < 0) return false;
  *key = t.left(eq).trimmed();
  if (value) *value = t.mid(eq + 1).trimmed();
  return true;
}

bool sameName(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// At most kMaxValueBytes bytes of UTF-8, never cutting a character in two.
QString limit(const QString& value) {
  const QByteArray utf8 = value.toUtf8();
  if (utf8.size() <= kMaxValueBytes) return value;
  int n = kMaxValueBytes;
  while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  return QString::fromUtf8(utf8.left(n));
}

bool hasLineBreak(const QString& s) {
  return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

}  // namespace

QString read(const QString& fileName, const QString& section, const QString& key,
             const QString& defaultValue) {
  QStringList lines;
  bool crlf = false;
  if (!loadLines(resolve(fileName), &lines, &crlf)) return limit(defaultValue);
  const QString wantedSection = section.trimmed();
  const QString wantedKey = key.trimmed();
  bool inSection = false;
  for (const QString& line : lines) {
    const QString name = sectionName(line);
    if (!name.isNull()) {
      inSection = sameName(name, wantedSection);
      continue;
    }
    QString k, v;
    if (inSection && keyValue(line, &k, &v) && sameName(k, wantedKey)) return limit(v);
  }
  return limit(defaultValue);
}

bool write(const QString& fileName, const QString& section, const QString& key,
           const QString& value) {
  const QString sec = section.trimmed();
  const QString k = key.trimmed();
  // Names and values that would not read back as written are refused rather than written.
  if (sec.isEmpty() || k.isEmpty() || hasLineBreak(sec) || hasLineBreak(k) || hasLineBreak(value) ||
      sec.contains(QLatin1Char(']')) || k.contains(QLatin1Char('=')) ||
      k.startsWith(QLatin1Char(';')) || k.startsWith(QLatin1Char('['))) {
    return false;
  }

  const QString path = resolve(fileName);
  QStringList lines;
  bool crlf = false;
  if (!loadLines(path, &lines, &crlf)) return false;

  const QString entry = k + QLatin1Char('=') + value;
  int sectionLine = -1;  // the header of the first matching section
  int lastEntry = -1;    // its last non-blank line
  bool done = false;
  for (int i = 0; i < lines.size() && !done; ++i) {
    const QString name = sectionName(lines[i]);
    if (!name.isNull()) {
      if (sectionLine >= 0) break;  // past the end of the matching section
      if (sameName(name, sec)) sectionLine = lastEntry = i;
      continue;
    }
    if (sectionLine < 0) continue;
    if (!lines[i].trimmed().isEmpty()) lastEntry = i;
    QString existing;
    if (keyValue(lines[i], &existing, nullptr) && sameName(existing, k)) {
      lines[i] = entry;
      done = true;
    }
  }
  if (!done) {
    if (sectionLine >= 0) {
      lines.insert(lastEntry + 1, entry);
    } else {
      lines << QLatin1Char('[') + sec + QLatin1Char(']') << entry;
    }
  }

  const QString eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = (lines.join(eol) + eol).toUtf8();
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace ini
