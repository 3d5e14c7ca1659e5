#include "notes/print_journal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "data/files.h"
#include "platform/appfolder.h"
#include "platform/filewrite.h"

namespace notes {
namespace {

std::mutex& fileLock() {
  static std::mutex lock;
  return lock;
}

// --- the note, the plan and the record as the file keeps them ---

// A text kept as null (a line's decider) stays null.
QJsonValue text(const QString& s) { return s.isNull() ? QJsonValue() : QJsonValue(s); }
QString text(const QJsonValue& v) { return v.isNull() ? QString() : v.toString(); }

struct LineField {
  const char* name;
  QString NoteLine::*field;
};
constexpr LineField kLineFields[] = {
    {"hh", &NoteLine::hh},
    {"nameAndSpecification", &NoteLine::nameAndSpecification},
    {"unit", &NoteLine::unit},
    {"qty", &NoteLine::qty},
    {"price", &NoteLine::price},
    {"amount", &NoteLine::amount},
    {"remark", &NoteLine::remark},
    {"hiddenName", &NoteLine::hiddenName},
    {"hiddenSpecification", &NoteLine::hiddenSpecification},
    {"hiddenInitials", &NoteLine::hiddenInitials},
    {"decider", &NoteLine::decider},
};

struct HeaderField {
  const char* name;
  QString NoteHeader::*field;
};
constexpr HeaderField kHeaderFields[] = {
    {"systemNumber", &NoteHeader::systemNumber}, {"number", &NoteHeader::number},
    {"customer", &NoteHeader::customer},         {"date", &NoteHeader::date},
    {"company", &NoteHeader::company},           {"maker", &NoteHeader::maker},
    {"remark", &NoteHeader::remark},             {"total", &NoteHeader::total},
    {"capitals", &NoteHeader::capitals},         {"payment", &NoteHeader::payment},
    {"state", &NoteHeader::state},               {"dz", &NoteHeader::dz},
};

QJsonObject noteJson(const Note& note) {
  QJsonObject header;
  for (const HeaderField& f : kHeaderFields) header.insert(QLatin1String(f.name), text(note.header.*f.field));
  QJsonArray lines;
  for (const NoteLine& line : note.lines) {
    QJsonObject l;
    for (const LineField& f : kLineFields) l.insert(QLatin1String(f.name), text(line.*f.field));
    lines.append(l);
  }
  QJsonObject extras;
  for (auto it = note.extras.begin(); it != note.extras.end(); ++it) extras.insert(it.key(), text(it.value()));
  return {{"header", header}, {"lines", lines}, {"extras", extras}};
}

Note noteOf(const QJsonObject& o) {
  Note note;
  const QJsonObject header = o.value("header").toObject();
  for (const HeaderField& f : kHeaderFields) note.header.*f.field = text(header.value(QLatin1String(f.name)));
  for (const QJsonValue& v : o.value("lines").toArray()) {
    const QJsonObject l = v.toObject();
    NoteLine line;
    for (const LineField& f : kLineFields) line.*f.field = text(l.value(QLatin1String(f.name)));
    note.lines.push_back(line);
  }
  const QJsonObject extras = o.value("extras").toObject();
  for (auto it = extras.begin(); it != extras.end(); ++it) note.extras.insert(it.key(), text(it.value()));
  return note;
}

QJsonArray planJson(const StockPlan& plan) {
  QJsonArray steps;
  for (const StockStep& s : plan.steps) {
    steps.append(QJsonObject{{"kind", int(s.kind)},
                             {"line", s.line},
                             {"rowid", QString::number(s.rowid)},
                             {"addedBy", s.addedBy},
                             {"stock", s.stock},
                             {"newStock", s.newStock},
                             {"newValue", s.newValue},
                             {"quantity", s.quantity},
                             {"price", s.price},
                             {"amount", s.amount},
                             {"newPrice", text(s.newPrice)},
                             {"date", text(s.date)},
                             {"setsRemark", s.setsRemark},
                             {"remark", text(s.remark)},
                             {"newRow", QJsonArray::fromVariantList(s.newRow)}});
  }
  return steps;
}

StockPlan planOf(const QJsonArray& steps) {
  StockPlan plan;
  for (const QJsonValue& v : steps) {
    const QJsonObject o = v.toObject();
    StockStep s;
    s.kind = StockStep::Kind(o.value("kind").toInt());
    s.line = o.value("line").toInt();
    s.rowid = o.value("rowid").toString().toLongLong();
    s.addedBy = o.value("addedBy").toInt(-1);
    s.stock = o.value("stock").toDouble();
    s.newStock = o.value("newStock").toDouble();
    s.newValue = o.value("newValue").toDouble();
    s.quantity = o.value("quantity").toDouble();
    s.price = o.value("price").toDouble();
    s.amount = o.value("amount").toDouble();
    s.newPrice = text(o.value("newPrice"));
    s.date = text(o.value("date"));
    s.setsRemark = o.value("setsRemark").toBool();
    s.remark = text(o.value("remark"));
    s.newRow = o.value("newRow").toArray().toVariantList();
    plan.steps.push_back(s);
  }
  return plan;
}

QJsonObject recordJson(const PrintRecord& r) {
  return {{"id", r.id},
          {"stage", r.stage == PrintRecord::Stage::Booked ? "booked" : "in doubt"},
          {"noteName", r.noteName},
          {"file", r.file},
          {"table", r.table},
          {"numberColumn", r.numberColumn},
          {"engine", r.engine},
          {"note", noteJson(r.note)},
          {"plan", planJson(r.plan)},
          {"queue", r.queue},
          {"job", r.job},
          {"printFile", r.printFile}};
}

PrintRecord recordOf(const QJsonObject& o) {
  PrintRecord r;
  r.id = o.value("id").toString();
  r.stage = o.value("stage").toString() == QLatin1String("booked") ? PrintRecord::Stage::Booked
                                                                   : PrintRecord::Stage::InDoubt;
  r.noteName = o.value("noteName").toString();
  r.file = o.value("file").toString();
  r.table = o.value("table").toString();
  r.numberColumn = o.value("numberColumn").toString();
  r.engine = o.value("engine").toString();
  r.note = noteOf(o.value("note").toObject());
  r.plan = planOf(o.value("plan").toArray());
  r.queue = o.value("queue").toString();
  r.job = o.value("job").toInt();
  r.printFile = o.value("printFile").toString();
  return r;
}

// --- the file ---

// A file larger than this was not written by the program (a record is a few kilobytes, and the
// file is written anew once it grows past kRewriteAbove).
constexpr qint64 kLargestReadable = 8 << 20;
constexpr qint64 kRewriteAbove = 256 << 10;

QString unreadable(const QString& path) {
  return QStringLiteral("打印记录文件 %1 读不出来").arg(QDir::toNativeSeparators(path));
}

QString notWritten(const QString& why) {
  return QStringLiteral("打印记录文件 %1 无法写入：%2").arg(QDir::toNativeSeparators(PrintJournal::path()), why);
}

// The file as read: its records; where the next line goes (after the last whole line), and up to
// where bytes other than blanks follow it (a line cut short); whether it is of the one-document
// shape an earlier version of the program wrote.
struct Read {
  std::vector<PrintRecord> records;
  qint64 size = 0, whole = 0, usedTo = 0;
  bool document = false;
};

// What the file held when this process last read or wrote it, and the file's identity on the disk
// then (device, inode, size, time of its last change): the file is read again only where another
// hand changed it since.
struct Seen {
  bool valid = false;
  QString path;
  struct stat st {};
  Read read;
};

Seen& seen() {
  static Seen s;
  return s;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

void remember(const QString& path, Read read) {
  Seen& s = seen();
  s.valid = ::lstat(QFile::encodeName(path).constData(), &s.st) == 0 && S_ISREG(s.st.st_mode);
  s.path = path;
  s.read = std::move(read);
}

void forget() {
  seen().valid = false;
  seen().read = {};
}

// Applies one line of the log to the records; false when it is not a line the program writes.
bool applyLine(std::vector<PrintRecord>& records, const QJsonObject& line) {
  const auto find = [&records](const QString& id) {
    return std::find_if(records.begin(), records.end(), [&id](const PrintRecord& r) { return r.id == id; });
  };
  if (line.value("put").isObject()) {
    const PrintRecord r = recordOf(line.value("put").toObject());
    if (auto it = find(r.id); it != records.end()) *it = r;
    else records.push_back(r);
    return true;
  }
  const QString id = line.value("id").toString();
  if (id.isEmpty()) return false;
  const auto it = find(id);
  const QString change = line.value("change").toString();
  if (change == QLatin1String("job")) {
    if (it != records.end()) it->queue = line.value("queue").toString(), it->job = line.value("job").toInt();
  } else if (change == QLatin1String("file")) {
    if (it != records.end()) it->printFile = line.value("path").toString();
  } else if (change == QLatin1String("booked")) {
    if (it != records.end()) it->stage = PrintRecord::Stage::Booked;
  } else if (change == QLatin1String("removed")) {
    if (it != records.end()) records.erase(it);
  } else {
    return false;
  }
  return true;
}

// Whether `bytes` (a line cut short) begin as a line of the log begins (QJsonObject writes its
// keys in order: a change's "change" first, a record put alone).
bool isLineStart(const QByteArray& bytes) {
  for (const QByteArray& start : {QByteArray("{\"change\":\""), QByteArray("{\"put\":{")}) {
    const qsizetype n = std::min(bytes.size(), start.size());
    if (bytes.left(n) == start.left(n)) return true;
  }
  return false;
}

// The records of the file; false (with why) when it is there and cannot be read.
bool readFile(Read& read, QString* why);

// The file as it is now (nullptr, with why, where it cannot be read): as this process last saw it
// where no other hand changed it since, else read again. A missing file holds no record.
Read* current(QString* why) {
  const QString path = PrintJournal::path();
  struct stat st {};
  Seen& s = seen();
  // The name itself, never what a link there points to.
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT) {
    s.valid = false;
    s.read = {};
    return &s.read;
  }
  if (s.valid && s.path == path && sameFile(s.st, st)) return &s.read;
  forget();
  Read read;
  if (!readFile(read, why)) return nullptr;
  remember(path, std::move(read));
  return &s.read;
}

bool readFile(Read& read, QString* why) {
  const QString path = PrintJournal::path();
  read = {};
  QFile file(path);
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) return true;
  const auto failed = [&] {
    if (why) *why = unreadable(path);
    return false;
  };
  // A link, a folder or a device in its place is no file the program wrote.
  if (info.isSymLink() || !info.isFile()) return failed();
  if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestReadable) return failed();
  const QByteArray bytes = file.readAll();
  read.size = bytes.size();
  // The file as an earlier version of the program wrote it: one document of all the records.
  if (bytes.startsWith("{\n")) {
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject() || !doc.object().value("records").isArray()) return failed();
    for (const QJsonValue& v : doc.object().value("records").toArray()) read.records.push_back(recordOf(v.toObject()));
    read.whole = read.usedTo = read.size;
    read.document = true;
    return true;
  }
  // Line by line; an empty line is a blank left where a line was written over. The last line
  // that is not blank may be cut short (written without waiting for the disk, then the end):
  // where it begins as a line of the program's own, it is left out and the next line goes over it.
  qsizetype at = 0;
  read.whole = read.usedTo = 0;
  while (at < bytes.size()) {
    qsizetype end = bytes.indexOf('\n', at);
    if (end < 0) end = bytes.size();
    if (end > at) {
      const QByteArray text = bytes.mid(at, end - at);
      QJsonParseError error{};
      const QJsonDocument line = QJsonDocument::fromJson(text, &error);
      if (line.isObject() && applyLine(read.records, line.object())) {
        read.whole = read.usedTo = end + 1;
      } else {
        const bool blanksAfter = std::all_of(bytes.begin() + end, bytes.end(), [](char c) { return c == '\n'; });
        if (!isLineStart(text) || !blanksAfter) return failed();
        read.usedTo = end;
        break;
      }
    }
    at = end + 1;
  }
  return true;
}

QByteArray lineOf(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n'; }

// Writes `line` into the file, synced where `sync`; "" or why. It goes after the last whole line,
// or, with `overStart` (the file holds no record), over the file's start; the bytes it leaves
// behind up to the end of what the file used are blanked. Nothing is cut off or freed, which would
// cost the disk more than the line itself.
QString write(Read& read, const QByteArray& line, bool sync, bool overStart) {
  const QString path = PrintJournal::path();
  const bool made = !QFile::exists(path);
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return notWritten(platform::systemErrorText(errno));
  const qint64 at = overStart ? 0 : read.whole;
  QByteArray bytes = line;
  if (read.usedTo - at > bytes.size()) bytes += QByteArray(read.usedTo - at - bytes.size(), '\n');
  bool ok = ::lseek(fd, off_t(at), SEEK_SET) == off_t(at) && platform::writeAll(fd, bytes) &&
            (!sync || ::fdatasync(fd) == 0);
  const int error = errno;
  ok = ::close(fd) == 0 && ok;
  if (!ok) return notWritten(platform::systemErrorText(error ? error : EIO));
  read.size = std::max(read.size, at + bytes.size());
  read.whole = read.usedTo = at + line.size();
  if (made && sync && !platform::syncFolder(QFileInfo(path).absolutePath())) {
    return notWritten(platform::systemErrorText(EIO));
  }
  return {};
}

// Writes the records anew (an empty file where there are none), synced with its folder.
QString rewrite(const std::vector<PrintRecord>& records) {
  const QString path = PrintJournal::path();
  QByteArray bytes;
  for (const PrintRecord& r : records) bytes += lineOf({{"put", recordJson(r)}});
  if (const QString why = platform::replaceFile(path, bytes); !why.isEmpty()) return notWritten(why);
  if (!platform::syncFolder(QFileInfo(path).absolutePath())) return notWritten(platform::systemErrorText(EIO));
  return {};
}

// One change to the records, under the lock: `line` written (synced where `sync`) where the
// record `id` is kept (always for a record put); a record put into a file that holds none is
// written over its start, and a file grown long is written anew.
QString changeHeld(const QString& id, const QJsonObject& line, bool sync, const PrintRecord* put);
QString change(const QString& id, const QJsonObject& line, bool sync, const PrintRecord* put = nullptr) {
  std::lock_guard<std::mutex> hold(fileLock());
  return changeHeld(id, line, sync, put);
}

// change() with the lock held by the caller.
QString changeHeld(const QString& id, const QJsonObject& line, bool sync, const PrintRecord* put) {
  QString why;
  Read* read = current(&why);
  if (!read) return why;
  std::vector<PrintRecord>& records = read->records;
  const auto it = std::find_if(records.begin(), records.end(), [&id](const PrintRecord& r) { return r.id == id; });
  if (!put && it == records.end()) return {};
  const bool overStart = put && records.empty();
  if (!put) applyLine(records, line);
  else if (it != records.end()) *it = *put;
  else records.push_back(*put);
  // Seen again only once written.
  Read after = std::move(*read);
  forget();
  if (after.size > kRewriteAbove || after.document) return rewrite(after.records);
  if (QString failed = write(after, lineOf(line), sync, overStart); !failed.isEmpty()) return failed;
  remember(PrintJournal::path(), after);
  return {};
}

}  // namespace

QString PrintRecord::number() const {
  return note.header.systemNumber.isEmpty() ? note.header.number : note.header.systemNumber;
}

QString PrintRecord::savedNumber() const {
  return numberColumn == QLatin1String("shdxtbh") ? note.header.systemNumber : note.header.number;
}

void PrintRecord::renumber(const QString& to) {
  const QString was = savedNumber();
  for (QString* box : {&note.header.systemNumber, &note.header.number}) {
    if (*box == was) *box = to;
  }
  if (numberColumn == QLatin1String("shdxtbh")) note.header.systemNumber = to;
  else note.header.number = to;
  numberAddedRows(plan, note.header.systemNumber);
}

QString PrintRecord::printedName() const { return QStringLiteral("%1 №%2").arg(noteName, number()); }

PrintTarget PrintRecord::target() const { return {noteName, file, table, numberColumn, engine}; }

void PrintRecord::setTarget(const PrintTarget& t) {
  noteName = t.noteName;
  file = t.file;
  table = t.table;
  numberColumn = t.numberColumn;
  engine = t.engine;
}

QString PrintJournal::path() { return platform::appFile(QString::fromLatin1(data::kPrintJournal)); }

QString PrintJournal::newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

std::vector<PrintRecord> PrintJournal::records(QString* why) {
  std::lock_guard<std::mutex> hold(fileLock());
  const Read* read = current(why);
  return read ? read->records : std::vector<PrintRecord>();
}

QString PrintJournal::put(const PrintRecord& record) {
  return change(record.id, {{"put", recordJson(record)}}, true, &record);
}

QString PrintJournal::noteJob(const QString& id, const QString& queue, int job) {
  return change(id, {{"id", id}, {"change", "job"}, {"queue", queue}, {"job", job}}, true);
}

QString PrintJournal::noteFile(const QString& id, const QString& path) {
  return change(id, {{"id", id}, {"change", "file"}, {"path", path}}, true);
}

QString PrintJournal::markBooked(const QString& id) {
  return change(id, {{"id", id}, {"change", "booked"}}, false);
}

QString PrintJournal::remove(const QString& id) {
  return change(id, {{"id", id}, {"change", "removed"}}, false);
}

QString PrintJournal::putUnderFreeNumber(PrintRecord& record, const FreeNumber& freeNumber) {
  std::lock_guard<std::mutex> hold(fileLock());
  QString why;
  const Read* read = current(&why);
  if (!read) return why;
  QStringList inDoubt;
  for (const PrintRecord& r : read->records) {
    if (r.id != record.id && r.stage == PrintRecord::Stage::InDoubt && r.target().sameRows(record.target())) {
      inDoubt << r.savedNumber();
    }
  }
  if (const QString number = freeNumber(record.savedNumber(), inDoubt); number != record.savedNumber()) {
    record.renumber(number);
  }
  return changeHeld(record.id, {{"put", recordJson(record)}}, true, &record);
}

QStringList PrintJournal::numbersInDoubt(const PrintTarget& target) {
  QStringList numbers;
  for (const PrintRecord& r : records()) {
    if (r.stage == PrintRecord::Stage::InDoubt && r.target().sameRows(target)) numbers << r.savedNumber();
  }
  return numbers;
}

QString PrintJournal::setAside() {
  std::lock_guard<std::mutex> hold(fileLock());
  forget();
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside = path() + QStringLiteral(".%1.bad").arg(stamp);
  for (int k = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++k) {
    aside = path() + QStringLiteral(".%1-%2.bad").arg(stamp).arg(k);
  }
  // A rename never replaces: a name taken meanwhile is refused, not overwritten.
  if (::renameat2(AT_FDCWD, QFile::encodeName(path()).constData(), AT_FDCWD, QFile::encodeName(aside).constData(),
                  RENAME_NOREPLACE) != 0) {
    return {};
  }
  platform::syncFolder(QFileInfo(aside).absolutePath());
  return aside;
}

}  // namespace notes
