#include "platform/ini/inifile.h"

#include <iconv.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>
#include <cerrno>

#include "platform/appfolder.h"
#include "platform/filewrite.h"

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

// The text of a settings file, line by line: a line that is valid UTF-8 is UTF-8 (a byte-order
// mark is dropped), any other line GBK, so a file written in the Chinese code page and later
// edited in UTF-8 reads right throughout.
QString decode(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size());
  qsizetype from = 0;
  while (from < bytes.size()) {
    qsizetype end = bytes.indexOf('\n', from);
    end = end < 0 ? bytes.size() : end + 1;
    const QByteArray line = bytes.mid(from, end - from);
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString decoded = utf8(line);
    text += utf8.hasError() ? decodeGbk(line) : decoded;
    from = end;
  }
  return text;
}

// The lines of a file, without line ends. False when the file exists but cannot be read, with
// the errno of the failure in *error (when given); a missing file has no lines.
bool loadLines(const QString& path, QStringList* lines, bool* crlf, int* error = nullptr) {
  lines->clear();
  *crlf = false;
  QFile file(path);
  if (!file.exists()) return true;
  auto failed = [&] {
    const int saved = errno;
    if (error) *error = QFileInfo(path).isDir() ? EISDIR : saved != 0 ? saved : EIO;
    return false;
  };
  errno = 0;
  if (!file.open(QIODevice::ReadOnly)) return failed();
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return failed();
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

// The bytes of one character (code point) in the Chinese code page: 1 for ASCII, 2 for a GBK
// character, 4 for the rest (as GB18030 writes them).
int gbkBytes(char32_t c) {
  if (c < 0x80) return 1;
  if (c > 0xFFFF) return 4;
  iconv_t cd = iconv_open("GB18030", "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 2;
  char in[4] = {char(c & 0xFF), char((c >> 8) & 0xFF), 0, 0};
  char out[8];
  char* src = in;
  char* dst = out;
  size_t inLeft = sizeof in, outLeft = sizeof out;
  const bool ok = iconv(cd, &src, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  return ok ? int(dst - out) : 2;
}

// At most kMaxValueBytes bytes as the Chinese code page counts them (a Chinese character is two
// bytes), never cutting a character in two.
QString limit(const QString& value) {
  // Fast path: no character takes more than four bytes.
  if (value.size() * 4 <= kMaxValueBytes) return value;
  int bytes = 0;
  qsizetype end = 0;
  while (end < value.size()) {
    const bool pair = value[end].isHighSurrogate() && end + 1 < value.size() &&
                      value[end + 1].isLowSurrogate();
    const char32_t c = pair ? QChar::surrogateToUcs4(value[end], value[end + 1])
                            : char32_t(value[end].unicode());
    bytes += gbkBytes(c);
    if (bytes > kMaxValueBytes) break;
    end += pair ? 2 : 1;
  }
  return end == value.size() ? value : value.left(end);
}

bool hasLineBreak(const QString& s) {
  return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// A value as a message quotes it: its line breaks shown as "↵", at most 20 characters of it.
QString shownValue(const QString& value) {
  QString shown = value;
  shown.replace(QLatin1String("\r\n"), QStringLiteral("↵"));
  shown.replace(QLatin1Char('\n'), QStringLiteral("↵")).replace(QLatin1Char('\r'), QStringLiteral("↵"));
  return shown.size() > 20 ? shown.left(20) + QStringLiteral("…") : shown;
}

// Sets k=value in the first section named `sec` of `lines`, adding the key at the end of that
// section, or the section at the end of the file, where missing.
void setEntry(QStringList& lines, const QString& sec, const QString& k, const QString& value) {
  const QString entry = k + QLatin1Char('=') + value;
  int sectionLine = -1;  // the header of the first matching section
  int lastEntry = -1;    // its last non-blank line
  for (int i = 0; i < lines.size(); ++i) {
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
      return;
    }
  }
  if (sectionLine >= 0) {
    lines.insert(lastEntry + 1, entry);
  } else {
    lines << QLatin1Char('[') + sec + QLatin1Char(']') << entry;
  }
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
           const QString& value, QString* why) {
  return write(fileName, section, {{key, value}}, why);
}

bool write(const QString& fileName, const QString& section, const Entries& entries, QString* why,
           bool* heldUnconfirmed) {
  if (heldUnconfirmed) *heldUnconfirmed = false;
  auto refuse = [why](const QString& reason) {
    if (why) *why = reason;
    return false;
  };
  const QString sec = section.trimmed();
  if (sec.isEmpty() || hasLineBreak(sec) || sec.contains(QLatin1Char(']'))) {
    return refuse(QStringLiteral("设置文件 %1 的节名“%2”无效").arg(fileName, section));
  }
  // Names and values that would not read back as written are refused before anything is
  // written, so the file changes in full or not at all.
  for (const auto& [key, value] : entries) {
    const QString k = key.trimmed();
    if (k.isEmpty() || hasLineBreak(k) || k.contains(QLatin1Char('=')) ||
        k.startsWith(QLatin1Char(';')) || k.startsWith(QLatin1Char('['))) {
      return refuse(QStringLiteral("设置文件 %1 的设置名“%2”无效").arg(fileName, key));
    }
    if (hasLineBreak(value)) {
      return refuse(QStringLiteral("“%1”中有换行，设置文件 %2 存不下换行，请删去换行后再保存")
                        .arg(shownValue(value), fileName));
    }
  }

  const QString path = resolve(fileName);
  QStringList lines;
  bool crlf = false;
  int error = 0;
  if (!loadLines(path, &lines, &crlf, &error)) {
    return refuse(
        QStringLiteral("读不出设置文件 %1（%2）").arg(fileName, platform::systemErrorText(error)));
  }
  for (const auto& [key, value] : entries) setEntry(lines, sec, key.trimmed(), value);

  const QString eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
  const platform::Replacement failed = platform::replaceFileTelling(path, (lines.join(eol) + eol).toUtf8());
  if (failed.inPlace && !failed.why.isEmpty()) {
    if (heldUnconfirmed) *heldUnconfirmed = true;
    return refuse(QStringLiteral("设置已写进设置文件 %1，但磁盘没有确认已保存（%2），断电后可能要重新设置")
                      .arg(fileName, platform::systemErrorText(failed.error)));
  }
  if (!failed.why.isEmpty()) return refuse(QStringLiteral("写不进设置文件 %1（%2）").arg(fileName, failed.why));
  if (why) why->clear();
  return true;
}

}  // namespace ini
