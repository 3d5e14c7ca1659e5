#include "notes/print_journal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <utility>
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

// The record is written as JSON by hand, field by field in a fixed order: it is on the disk before
// every print, and building QJsonObjects for it costs more than the rest of the journal's work.
// QJsonDocument reads it back.

// A JSON string of `s`; null where `s` is null and `keepNull` (a line's decider).
void putText(QByteArray& out, const QString& s, bool keepNull = false) {
  if (keepNull && s.isNull()) {
    out += "null";
    return;
  }
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : s.toUtf8()) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += c;
    } else if (b == '\n') {
      out += "\\n";
    } else if (b < 0x20) {
      out += "\\u00";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

// "name": with the comma before every field but an object's first.
void key(QByteArray& out, const char* name) {
  if (!out.endsWith('{')) out += ',';
  out += '"';
  out += name;
  out += "\":";
}

void field(QByteArray& out, const char* name, const QString& s, bool keepNull = false) {
  key(out, name);
  putText(out, s, keepNull);
}

void field(QByteArray& out, const char* name, int n) {
  key(out, name);
  out += QByteArray::number(n);
}

// A number as QJsonDocument writes it (none that is not finite: null, read back as 0).
void field(QByteArray& out, const char* name, double d) {
  key(out, name);
  out += std::isfinite(d) ? QByteArray::number(d, 'g', QLocale::FloatingPointShortest) : QByteArray("null");
}

void putNote(QByteArray& out, const Note& note) {
  out += "{\"header\":{";
  for (const HeaderField& f : kHeaderFields) field(out, f.name, note.header.*f.field, true);
  out += "},\"lines\":[";
  for (const NoteLine& line : note.lines) {
    if (!out.endsWith('[')) out += ',';
    out += '{';
    for (const LineField& f : kLineFields) field(out, f.name, line.*f.field, true);
    out += '}';
  }
  out += "],\"extras\":{";
  for (auto it = note.extras.begin(); it != note.extras.end(); ++it) {
    if (!out.endsWith('{')) out += ',';
    putText(out, it.key());
    out += ':';
    putText(out, it.value(), true);
  }
  out += "}}";
}

void putPlan(QByteArray& out, const StockPlan& plan) {
  out += '[';
  for (const StockStep& s : plan.steps) {
    if (!out.endsWith('[')) out += ',';
    out += '{';
    field(out, "kind", int(s.kind));
    field(out, "line", s.line);
    field(out, "rowid", QString::number(s.rowid));
    field(out, "addedBy", s.addedBy);
    field(out, "stock", s.stock);
    field(out, "newStock", s.newStock);
    field(out, "newValue", s.newValue);
    field(out, "quantity", s.quantity);
    field(out, "price", s.price);
    field(out, "amount", s.amount);
    field(out, "newPrice", s.newPrice, true);
    field(out, "date", s.date, true);
    key(out, "setsRemark");
    out += s.setsRemark ? "true" : "false";
    field(out, "remark", s.remark, true);
    key(out, "newRow");
    // Only an added item has one: its values of any type, as Qt writes them.
    out += s.newRow.isEmpty() ? QByteArray("[]")
                              : QJsonDocument(QJsonArray::fromVariantList(s.newRow)).toJson(QJsonDocument::Compact);
    out += '}';
  }
  out += ']';
}

// The line that puts the record, with its line feed.
QByteArray putLine(const PrintRecord& r) {
  QByteArray out;
  out.reserve(4096);
  out += "{\"put\":{";
  field(out, "id", r.id);
  field(out, "stage", r.stage == PrintRecord::Stage::Booked ? QStringLiteral("booked") : QStringLiteral("in doubt"));
  field(out, "noteName", r.noteName);
  field(out, "file", r.file);
  field(out, "table", r.table);
  field(out, "numberColumn", r.numberColumn);
  field(out, "engine", r.engine);
  key(out, "note");
  putNote(out, r.note);
  key(out, "plan");
  putPlan(out, r.plan);
  field(out, "queue", r.queue);
  field(out, "job", r.job);
  field(out, "printFile", r.printFile);
  if (!r.paperNumber.isEmpty()) field(out, "paperNumber", r.paperNumber);
  out += "}}\n";
  return out;
}

// A change to the record `id`: "change" first, then `id`, then what `more` writes; with its line
// feed.
template <class More>
QByteArray changeLine(const char* change, const QString& id, More more) {
  QByteArray out = "{";
  field(out, "change", QString::fromLatin1(change));
  field(out, "id", id);
  more(out);
  out += "}\n";
  return out;
}

// The longest notice the program keeps: a message naming a note's number, its customer and its
// first item (each cut short, paper_notice.h) and why it was dropped. A longer line is no line of
// the program's when read back.
constexpr qsizetype kLongestNotice = 16 * 1024;

// A notice as it is kept: one longer than a notice line takes is cut, its end marked ("…"), so
// that what is written is read back, never set aside as damage.
QString keptNotice(const QString& notice) {
  return notice.size() <= kLongestNotice ? notice : notice.left(kLongestNotice - 1) + QStringLiteral("…");
}

// A change that carries what the clerk is to do to the record's paper ("notice" alone: the notice
// kept from an earlier line, as a file written anew keeps it).
QByteArray noticeLine(const char* change, const QString& id, const QString& notice) {
  return changeLine(change, id, [&](QByteArray& out) {
    if (!notice.isEmpty()) field(out, "notice", keptNotice(notice));
  });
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
  r.paperNumber = o.value("paperNumber").toString();
  return r;
}

// --- the file ---

// A file larger than this was not written by the program (a record is a few kilobytes, and the
// file is written anew once its lines pass kRewriteAbove).
constexpr qint64 kLargestReadable = 8 << 20;
constexpr qint64 kRewriteAbove = 256 << 10;
// Room for the lines to come, zeros after the last line: a line written there leaves the file's
// length and its blocks as they were, so that the sync a record put waits for writes its bytes
// alone, not the file's length and blocks besides. Made anew with a line that would pass it.
constexpr qint64 kRoom = 64 << 10;
qint64 rewriteAboveForTesting = 0;

QString unreadable(const QString& path) {
  return QStringLiteral("打印记录文件 %1 读不出来").arg(QDir::toNativeSeparators(path));
}

QString partlyUnreadable(const QString& path, int lines) {
  return QStringLiteral("打印记录文件 %1 有%2行读不出来").arg(QDir::toNativeSeparators(path)).arg(lines);
}

QString notWritten(const QString& why) {
  return QStringLiteral("打印记录文件 %1 无法写入：%2").arg(QDir::toNativeSeparators(PrintJournal::path()), why);
}

// The file in place, its folder not confirmed by the disk (`error`).
QString unconfirmed(int error) {
  return platform::replaceFailureText(QStringLiteral("打印记录文件 %1").arg(QDir::toNativeSeparators(PrintJournal::path())),
                                     {{}, true, error});
}

// The file as read: the records of its lines; where the next line goes (after the last line) and
// the file's length (zeros between: room); whether anything but zeros follows its last whole line
// (a line cut short), or it is of the one-document shape an earlier version of the program wrote:
// then it is written anew before anything is added, so that no line goes after bytes that are no
// line; and why, where lines that end in a line feed are no line of the program's (the records
// are then those of the lines that are, and the file takes nothing more until it is set aside).
struct Read {
  std::vector<PrintRecord> records;
  std::vector<PaperNotice> notices;
  qint64 size = 0, length = 0;
  bool writeAnew = false;
  QString damage;
};

// What the file held when this process last read or wrote it, and the file's identity on the disk
// then (device, inode, size, time of its last change): the file is read again only where another
// hand changed it since. The file stays open for the next line while it is the one seen.
struct Seen {
  bool valid = false;
  QString path;
  struct stat st {};
  Read read;
  int fd = -1;
};

Seen& seen() {
  static Seen s;
  return s;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

void forget() {
  Seen& s = seen();
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  s.valid = false;
  s.read = {};
}

// `read` is what the file at `path` holds now; `fd` (or -1) the file open for writing.
void remember(const QString& path, Read read, int fd = -1) {
  Seen& s = seen();
  if (s.fd >= 0 && s.fd != fd) ::close(s.fd);
  s.fd = fd;
  s.valid = fd >= 0 ? ::fstat(fd, &s.st) == 0 : ::lstat(QFile::encodeName(path).constData(), &s.st) == 0;
  s.valid = s.valid && S_ISREG(s.st.st_mode);
  s.path = path;
  s.read = std::move(read);
  if (!s.valid) forget();
}

// Applies one line of the log to the records and notices; false when it is not a line the program
// writes.
bool applyLine(std::vector<PrintRecord>& records, std::vector<PaperNotice>& notices, const QJsonObject& line) {
  const auto find = [&records](const QString& id) {
    return std::find_if(records.begin(), records.end(), [&id](const PrintRecord& r) { return r.id == id; });
  };
  if (line.value("put").isObject()) {
    const PrintRecord r = recordOf(line.value("put").toObject());
    if (r.id.isEmpty()) return false;
    if (auto it = find(r.id); it != records.end()) *it = r;
    else records.push_back(r);
    return true;
  }
  const QString id = line.value("id").toString();
  if (id.isEmpty()) return false;
  const auto it = find(id);
  const QString change = line.value("change").toString();
  const QJsonValue notice = line.value("notice");
  if (!notice.isUndefined()) {
    // Only a change that settles the record (booked, removed) or keeps a notice carries one.
    // The program's notices are a message's few lines; a longer one is no line of its own, and
    // is never put on the screen.
    if (!notice.isString() || notice.toString().isEmpty() || notice.toString().size() > kLongestNotice ||
        (change != QLatin1String("booked") && change != QLatin1String("removed") && change != QLatin1String("notice"))) {
      return false;
    }
    const auto kept = std::find_if(notices.begin(), notices.end(), [&id](const PaperNotice& n) { return n.id == id; });
    if (kept != notices.end()) kept->text = notice.toString();
    else notices.push_back({id, notice.toString()});
  }
  if (change == QLatin1String("notice")) {
    if (notice.isUndefined()) return false;
  } else if (change == QLatin1String("seen")) {
    std::erase_if(notices, [&id](const PaperNotice& n) { return n.id == id; });
  } else if (change == QLatin1String("job")) {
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

// Whether `bytes` (a line cut short) begin as a line of the log begins: a change's "change"
// first, a record put alone.
bool isLineStart(const QByteArray& bytes) {
  for (const QByteArray& start : {QByteArray("{\"change\":\""), QByteArray("{\"put\":{")}) {
    const qsizetype n = std::min(bytes.size(), start.size());
    if (bytes.left(n) == start.left(n)) return true;
  }
  return false;
}

// The records of the file's bytes.
//
// Lines are only ever added after the last whole line, each written once, and the file is written
// anew only by a new file renamed over it; a power cut may keep any page of a write and not
// another, so what it can leave is the file as it was, followed by parts of the lines written
// since the disk was last made to keep them: parts of them may be zeros, and the part after the
// last line feed may end anywhere. Zeros alone after the last line feed are room for lines. Any
// other part after it is a line cut short where it begins as a line begins or in a page not kept
// (zeros): left out, and no line is added after it. A line that ends in a line feed and is no
// line of the program's (a page of it lost, or damaged) is no line cut short: it is told, and the
// lines that are read as written, after it too (the lines a start acts on are the ones kept
// whole).
Read parse(const QByteArray& bytes) {
  Read read;
  read.size = read.length = bytes.size();
  qsizetype at = 0;
  int damaged = 0, whole = 0;
  while (at < bytes.size()) {
    const qsizetype end = bytes.indexOf('\n', at);
    if (end < 0) {
      const QByteArray rest = bytes.mid(at);
      if (std::all_of(rest.begin(), rest.end(), [](char c) { return c == '\0'; })) {
        read.size = at;
        break;
      }
      // Cut short where it begins as a line of the program's, or in a page that was not kept.
      if (!isLineStart(rest) && rest.front() != '\0') ++damaged;
      read.writeAnew = true;
      break;
    }
    // An empty line is a blank an earlier version of the program left where a line was.
    if (end > at) {
      const QJsonDocument line = QJsonDocument::fromJson(QByteArray::fromRawData(bytes.constData() + at, end - at));
      if (line.isObject() && applyLine(read.records, read.notices, line.object())) {
        ++whole;
      } else {
        ++damaged;
        for (PrintRecord& r : read.records) r.lineLost = true;
      }
    }
    at = end + 1;
  }
  if (damaged) {
    read.damage = whole ? partlyUnreadable(PrintJournal::path(), damaged) : unreadable(PrintJournal::path());
  }
  return read;
}

// The records of the file; false (with why) when it is there and cannot be read at all.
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
  // The file as an earlier version of the program wrote it: one document of all the records.
  if (bytes.startsWith("{\n")) {
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject() || !doc.object().value("records").isArray()) return failed();
    for (const QJsonValue& v : doc.object().value("records").toArray()) read.records.push_back(recordOf(v.toObject()));
    read.size = read.length = bytes.size();
    read.writeAnew = true;
    return true;
  }
  read = parse(bytes);
  return true;
}

// The file as it is now (nullptr, with why, where it cannot be read at all): as this process last
// saw it where no other hand changed it since, else read again. A missing file holds no record.
Read* current(QString* why) {
  const QString path = PrintJournal::path();
  struct stat st {};
  Seen& s = seen();
  // The name itself, never what a link there points to.
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT) {
    forget();
    return &s.read;
  }
  if (s.valid && s.path == path && sameFile(s.st, st)) return &s.read;
  forget();
  Read read;
  if (!readFile(read, why)) return nullptr;
  remember(path, std::move(read));
  return &s.read;
}

// The lines that put `records` and keep `notices`.
QByteArray linesOf(const std::vector<PrintRecord>& records, const std::vector<PaperNotice>& notices) {
  QByteArray bytes;
  for (const PrintRecord& r : records) bytes += putLine(r);
  for (const PaperNotice& n : notices) bytes += noticeLine("notice", n.id, n.text);
  return bytes;
}

// The records and notices written anew as a new file renamed over the old one, synced with its
// folder; "" or why. The file then holds nothing but their lines, and room. Where a record is
// being put (`putting`), a file that would pass what is read back (kLargestReadable) is refused,
// the old one left as it was: a record is never written that a start could not read.
QString rewrite(const std::vector<PrintRecord>& records, const std::vector<PaperNotice>& notices,
                bool putting = false) {
  const QString path = PrintJournal::path();
  QByteArray bytes = linesOf(records, notices);
  if (putting && bytes.size() + kRoom > kLargestReadable) {
    return notWritten(QStringLiteral("记下这张单据后，文件会大于程序能读回的%1 MB（单据里的文字太多，或没有了结的打印太多）")
                          .arg(kLargestReadable >> 20));
  }
  Read read;
  read.records = records;
  read.notices = notices;
  read.size = bytes.size();
  bytes += QByteArray(kRoom, '\0');
  read.length = bytes.size();
  if (const platform::Replacement written = platform::replaceFileTelling(path, bytes); !written.why.isEmpty()) {
    return written.inPlace ? unconfirmed(written.error) : notWritten(written.why);
  }
  remember(path, std::move(read));
  return {};
}

// `line` added after the file's last line (`fd` the file open for writing, or -1), with room
// after it where it passes the room there is; on the disk before it returns where `sync`; "" or
// why.
QString append(Read read, QByteArray line, bool sync, int fd) {
  const QString path = PrintJournal::path();
  bool made = false;
  if (fd < 0) {
    made = read.size == 0 && !QFileInfo(path).isFile();
    fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);  // less the umask: a new file's permissions
    if (fd < 0) return notWritten(platform::systemErrorText(errno));
  }
  const qsizetype written = line.size();
  if (read.size + line.size() > read.length) line += QByteArray(kRoom, '\0');
  errno = 0;
  bool ok = true;
  for (qsizetype done = 0; ok && done < line.size();) {
    const ssize_t n = ::pwrite(fd, line.constData() + done, size_t(line.size() - done), off_t(read.size + done));
    if (n > 0) done += n;
    else ok = n < 0 && errno == EINTR;
  }
  ok = ok && (!sync || ::fdatasync(fd) == 0);
  if (!ok) {
    const int error = errno ? errno : EIO;
    ::close(fd);
    return notWritten(platform::systemErrorText(error));
  }
  read.length = std::max(read.length, read.size + line.size());
  read.size += written;
  remember(path, std::move(read), fd);
  if (made && sync && !platform::syncFolder(QFileInfo(path).absolutePath())) return unconfirmed(errno ? errno : EIO);
  return {};
}

// One change to the records, under the lock: `line` (of the record `id`) added where that record
// is kept (always for a record put, `put`, and for a line that keeps a notice), or where it says
// a notice kept was seen. A file grown long, or one that ends in bytes that are no line, is
// written anew with the change made.
QString changeHeld(const QString& id, const QByteArray& line, bool sync, const PrintRecord* put);
QString change(const QString& id, const QByteArray& line, bool sync, const PrintRecord* put = nullptr) {
  std::lock_guard<std::mutex> hold(fileLock());
  return changeHeld(id, line, sync, put);
}

// change() with the lock held by the caller.
QString changeHeld(const QString& id, const QByteArray& line, bool sync, const PrintRecord* put) {
  QString why;
  Read* read = current(&why);
  if (!read) return why;
  // A file partly unreadable is left as it is, for a start to set aside.
  if (!read->damage.isEmpty()) return read->damage;
  const std::vector<PrintRecord>& records = read->records;
  const auto it = std::find_if(records.begin(), records.end(), [&id](const PrintRecord& r) { return r.id == id; });
  const QJsonObject change = put ? QJsonObject() : QJsonDocument::fromJson(line).object();
  const bool noticeKept = std::any_of(read->notices.begin(), read->notices.end(), [&id](const PaperNotice& n) { return n.id == id; });
  const bool seenLine = change.value("change").toString() == QLatin1String("seen");
  if (!put && (seenLine ? !noticeKept : it == records.end() && !change.contains("notice"))) return {};
  const size_t index = size_t(it - records.begin());
  Read after = std::move(*read);
  // Seen again only once written; the file open for the next line stays open.
  const int fd = std::exchange(seen().fd, -1);
  forget();
  if (!put) applyLine(after.records, after.notices, change);
  else if (index < after.records.size()) after.records[index] = *put;
  else after.records.push_back(*put);
  if (after.writeAnew || after.size + line.size() > (rewriteAboveForTesting ? rewriteAboveForTesting : kRewriteAbove)) {
    if (fd >= 0) ::close(fd);
    return rewrite(after.records, after.notices, put != nullptr);
  }
  return append(std::move(after), line, sync, fd);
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

bool PrintRecord::renumbered() const { return !paperNumber.isEmpty() && paperNumber != number(); }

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
  if (!read) return {};
  if (why && !read->damage.isEmpty()) *why = read->damage;
  return read->records;
}

QString PrintJournal::put(const PrintRecord& record) { return change(record.id, putLine(record), true, &record); }

QString PrintJournal::noteJob(const QString& id, const QString& queue, int job) {
  return change(id, changeLine("job", id, [&](QByteArray& out) {
                  field(out, "queue", queue);
                  field(out, "job", job);
                }),
                true);
}

QString PrintJournal::noteFile(const QString& id, const QString& path) {
  return change(id, changeLine("file", id, [&](QByteArray& out) { field(out, "path", path); }), true);
}

QString PrintJournal::markBooked(const QString& id, const QString& notice) {
  return change(id, noticeLine("booked", id, notice), !notice.isEmpty());
}

QString PrintJournal::remove(const QString& id, const QString& notice) {
  return change(id, noticeLine("removed", id, notice), !notice.isEmpty());
}

std::vector<PaperNotice> PrintJournal::notices() {
  std::lock_guard<std::mutex> hold(fileLock());
  const Read* read = current(nullptr);
  return read ? read->notices : std::vector<PaperNotice>{};
}

QString PrintJournal::seen(const QString& id) { return change(id, noticeLine("seen", id, {}), false); }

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
  return changeHeld(record.id, putLine(record), true, &record);
}

QStringList PrintJournal::numbersInDoubt(const PrintTarget& target) {
  QStringList numbers;
  for (const PrintRecord& r : records()) {
    if (r.stage == PrintRecord::Stage::InDoubt && r.target().sameRows(target)) numbers << r.savedNumber();
  }
  return numbers;
}

void PrintJournal::setRewriteAboveForTesting(qint64 bytes) {
  std::lock_guard<std::mutex> hold(fileLock());
  rewriteAboveForTesting = bytes;
}

QString PrintJournal::setAside(const std::vector<PrintRecord>& keep, const std::vector<PaperNotice>& notices) {
  std::lock_guard<std::mutex> hold(fileLock());
  forget();
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside = path() + QStringLiteral(".%1.bad").arg(stamp);
  for (int k = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++k) {
    aside = path() + QStringLiteral(".%1-%2.bad").arg(stamp).arg(k);
  }
  const QByteArray from = QFile::encodeName(path()), to = QFile::encodeName(aside);
  const QString folder = QFileInfo(aside).absolutePath();
  // A rename never replaces: a name taken meanwhile is refused, not overwritten.
  const auto renameAside = [&] { return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0; };
  if (keep.empty() && notices.empty()) {
    if (!renameAside()) return {};
    platform::syncFolder(folder);
    return aside;
  }
  // The records kept go into a new file, on the disk before it takes the old one's place: the old
  // file gets its new name beside its own (a link; it never replaces either), and the new one is
  // renamed over it, so that the name holds the old file or the new one at every moment.
  bool linked = false;
  platform::NewFileWrite how;
  how.fill = platform::writingAll(linesOf(keep, notices));
  how.beforePlacing = [&] {
    if (::link(from.constData(), to.constData()) == 0) {
      linked = true;
      return 0;
    }
    // A disk without links: the old file renamed aside first, and back where the new one cannot
    // take its place.
    if (errno == EEXIST) return EEXIST;
    return renameAside() ? 0 : errno;
  };
  const platform::NewFileWritten made = platform::writeNewFile(path(), how);
  if (made.failed == platform::NewFileWritten::Failed::Place) {
    if (linked) ::unlink(to.constData());
    else ::renameat2(AT_FDCWD, to.constData(), AT_FDCWD, from.constData(), RENAME_NOREPLACE);
  }
  return made.inPlace() ? aside : QString();
}

}  // namespace notes
