#include "platform/db/pair_stamp.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QScopeGuard>
#include <QDir>
#include <QStringList>
#include <QRandomGenerator>
#include <vector>

#include "platform/filesteps.h"
#include "platform/filewrite.h"

namespace db::dbfile {

using Error = platform::FileError;

namespace {

// The stamp lives in the database file's header, in its two fields kept for the application
// (the "user version" and the "application id", both 0 in the program's files): the time the
// backup was made, in seconds since 1970, and the random id. Written in place, no page is added
// and nothing of SQLite's is made beside the copy (a USB stick's disk may refuse or mishandle
// that), and read without opening the file as a database.
constexpr qint64 kMadeAt = 60;
constexpr qint64 kIdAt = 68;
constexpr qint64 kHeader = 100;
const QByteArray kMagic("SQLite format 3\0", 16);
const QString kMadeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString failed(const QString& path, const QString& why) {
  return QStringLiteral("无法读写 %1 的备份标记（%2）").arg(path, why);
}

quint32 bigEndian(const unsigned char* b) {
  return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

void putBigEndian(unsigned char* b, quint32 v) {
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// The file's header, through `fd`. Throws Error when it is no database file.
QByteArray headerOf(int fd, const QString& path) {
  QByteArray header(kHeader, '\0');
  const ssize_t got = ::pread(fd, header.data(), kHeader, 0);
  if (got < 0) throw Error(failed(path, platform::systemErrorText(errno)));
  if (got != kHeader || !header.startsWith(kMagic))
    throw Error(failed(path, QStringLiteral("它不是数据库文件，或已损坏")));
  return header;
}

int openFile(const QString& path, int flags) {
  const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) throw Error(failed(path, platform::systemErrorText(errno)));
  return fd;
}

// Writes the two fields, made at `made` seconds with id `id` (0 and 0: no stamp). Throws Error.
void writeFields(const QString& path, quint32 made, quint32 id) {
  const int fd = openFile(path, O_RDWR);
  const auto close = qScopeGuard([fd] { ::close(fd); });
  headerOf(fd, path);
  unsigned char field[4];
  putBigEndian(field, made);
  bool ok = ::pwrite(fd, field, 4, kMadeAt) == 4;
  putBigEndian(field, id);
  ok = ok && ::pwrite(fd, field, 4, kIdAt) == 4;
  if (!ok) throw Error(failed(path, platform::systemErrorText(errno)));
}

// The two fields that carry `stamp`: the seconds it was made at and its id. Throws Error (naming
// `path`) where it is not of the program's shape.
std::pair<quint32, quint32> fieldsOf(const PairStamp& stamp, const QString& path) {
  const QDateTime made = QDateTime::fromString(stamp.made, kMadeFormat);
  bool idRead = false;
  const quint32 id = stamp.id.toUInt(&idRead, 16);
  if (!made.isValid() || made.toSecsSinceEpoch() <= 0 || made.toSecsSinceEpoch() > 0xffffffffLL ||
      !idRead || id == 0)
    throw Error(failed(path, QStringLiteral("标记不是本程序写的样子")));
  return {quint32(made.toSecsSinceEpoch()), id};
}

}  // namespace

PairStamp newPairStamp() {
  quint32 id = 0;
  while (id == 0) id = QRandomGenerator::system()->generate();
  return {QDateTime::currentDateTime().toString(kMadeFormat),
          QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0'))};
}

void writePairStamp(const QString& path, const PairStamp& stamp) {
  const auto [made, id] = fieldsOf(stamp, path);
  writeFields(path, made, id);
}

void stampHeader(QByteArray& header, const PairStamp& stamp, const QString& path) {
  if (header.size() < kHeader || !header.startsWith(kMagic))
    throw Error(failed(path, QStringLiteral("它不是数据库文件，或已损坏")));
  const auto [made, id] = fieldsOf(stamp, path);
  auto* bytes = reinterpret_cast<unsigned char*>(header.data());
  putBigEndian(bytes + kMadeAt, made);
  putBigEndian(bytes + kIdAt, id);
}

QByteArray pairStampFields(const PairStamp& stamp) {
  const auto [made, id] = fieldsOf(stamp, QString());
  QByteArray fields(8, '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(fields.data());
  putBigEndian(bytes, made);
  putBigEndian(bytes + 4, id);
  return fields;
}

std::optional<QByteArray> pairStampFieldsOf(int fd) {
  QByteArray fields(8, '\0');
  if (::pread(fd, fields.data(), 4, kMadeAt) != 4 || ::pread(fd, fields.data() + 4, 4, kIdAt) != 4) return std::nullopt;
  return fields;
}

std::optional<PairStamp> pairStampOf(const QString& path) {
  const int fd = openFile(path, O_RDONLY);
  const auto close = qScopeGuard([fd] { ::close(fd); });
  const QByteArray header = headerOf(fd, path);
  const auto* bytes = reinterpret_cast<const unsigned char*>(header.constData());
  const quint32 made = bigEndian(bytes + kMadeAt);
  const quint32 id = bigEndian(bytes + kIdAt);
  if (made == 0 && id == 0) return std::nullopt;
  if (made == 0 || id == 0) throw Error(failed(path, QStringLiteral("标记不是本程序写的样子")));
  return PairStamp{QDateTime::fromSecsSinceEpoch(made).toString(kMadeFormat),
                   QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0'))};
}

std::optional<QString> notOnePair(const std::vector<StampedFile>& stamps) {
  bool same = true;
  for (const StampedFile& f : stamps) same = same && f.second == stamps.front().second;
  if (same) return std::nullopt;
  // Two backups of the same second are told apart by their ids.
  bool sameTime = true;
  for (const StampedFile& f : stamps)
    sameTime = sameTime && f.second && stamps.front().second && f.second->made == stamps.front().second->made;
  QStringList each;
  for (const auto& [path, stamp] : stamps)
    each << (stamp ? QStringLiteral("%1 是 %2 的备份%3")
                         .arg(QDir::toNativeSeparators(path), stamp->made,
                              sameTime ? QStringLiteral("（编号 %1）").arg(stamp->id) : QString())
                   : QStringLiteral("%1 没有备份的标记（是本程序较早的版本做的备份，或不是备份）")
                         .arg(QDir::toNativeSeparators(path)));
  return each.join(QStringLiteral("，"));
}

void removePairStamp(const QString& path) { writeFields(path, 0, 0); }

void removePairStamp(qint64 from, QByteArray& bytes) {
  for (const qint64 at : {kMadeAt, kIdAt})
    for (qint64 i = at; i < at + 4; ++i)
      if (i >= from && i < from + bytes.size()) bytes[qsizetype(i - from)] = '\0';
}

}  // namespace db::dbfile
