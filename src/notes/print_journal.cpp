#include "notes/print_journal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <mutex>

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
          {"job", r.job}};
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
  return r;
}

// --- the file ---

QString unreadable(const QString& path) {
  return QStringLiteral("打印记录文件 %1 读不出来").arg(QDir::toNativeSeparators(path));
}

// The records of the file; false (with why) when it is there and cannot be read.
bool readRecords(std::vector<PrintRecord>& records, QString* why) {
  const QString path = PrintJournal::path();
  records.clear();
  QFile file(path);
  if (!file.exists()) return true;
  QJsonParseError error{};
  const QJsonDocument doc = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error)
                                                            : QJsonDocument();
  if (!doc.isObject() || !doc.object().value("records").isArray()) {
    if (why) *why = unreadable(path);
    return false;
  }
  for (const QJsonValue& v : doc.object().value("records").toArray()) records.push_back(recordOf(v.toObject()));
  return true;
}

// Writes the records whole (the file goes when there are none), synced with its folder.
QString writeRecords(const std::vector<PrintRecord>& records) {
  const QString path = PrintJournal::path();
  const QString shown = QDir::toNativeSeparators(path);
  if (records.empty()) {
    if (QFile::exists(path) && !QFile::remove(path)) {
      return QStringLiteral("打印记录文件 %1 无法删除").arg(shown);
    }
  } else {
    QJsonArray all;
    for (const PrintRecord& r : records) all.append(recordJson(r));
    const QByteArray bytes = QJsonDocument(QJsonObject{{"records", all}}).toJson(QJsonDocument::Indented);
    if (const QString why = platform::replaceFile(path, bytes); !why.isEmpty()) {
      return QStringLiteral("打印记录文件 %1 无法写入：%2").arg(shown, why);
    }
  }
  if (!platform::syncFolder(QFileInfo(path).absolutePath())) {
    return QStringLiteral("打印记录文件 %1 无法写入：%2").arg(shown, platform::systemErrorText(EIO));
  }
  return {};
}

// Changes the records under the lock: `change` returns false when there is nothing to write.
template <class Change>
QString changeRecords(Change change) {
  std::lock_guard<std::mutex> hold(fileLock());
  std::vector<PrintRecord> records;
  QString why;
  if (!readRecords(records, &why)) return why;
  if (!change(records)) return {};
  return writeRecords(records);
}

// Changes the record `id` where it is still kept.
template <class Change>
QString changeRecord(const QString& id, Change change) {
  return changeRecords([&](std::vector<PrintRecord>& records) {
    for (PrintRecord& r : records) {
      if (r.id != id) continue;
      change(r);
      return true;
    }
    return false;
  });
}

}  // namespace

QString PrintRecord::number() const {
  return note.header.systemNumber.isEmpty() ? note.header.number : note.header.systemNumber;
}

QString PrintRecord::savedNumber() const {
  return numberColumn == QLatin1String("shdxtbh") ? note.header.systemNumber : note.header.number;
}

QString PrintRecord::printedName() const { return QStringLiteral("%1 №%2").arg(noteName, number()); }

QString engineName(const StockEngine& engine) {
  if (&engine == &stockOut()) return QStringLiteral("stock-out");
  if (&engine == &stockIn()) return QStringLiteral("stock-in");
  if (&engine == &stockInKeepingRemarks()) return QStringLiteral("stock-in keeping remarks");
  if (&engine == &noStock()) return QStringLiteral("none");
  return {};
}

const StockEngine* engineNamed(const QString& name) {
  for (const StockEngine* engine : {&stockOut(), &stockIn(), &stockInKeepingRemarks(), &noStock()}) {
    if (engineName(*engine) == name) return engine;
  }
  return nullptr;
}

QString PrintJournal::path() { return platform::appFile(QString::fromLatin1(data::kPrintJournal)); }

QString PrintJournal::newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

std::vector<PrintRecord> PrintJournal::records(QString* why) {
  std::lock_guard<std::mutex> hold(fileLock());
  std::vector<PrintRecord> records;
  readRecords(records, why);
  return records;
}

QString PrintJournal::put(const PrintRecord& record) {
  return changeRecords([&](std::vector<PrintRecord>& records) {
    for (PrintRecord& r : records) {
      if (r.id == record.id) {
        r = record;
        return true;
      }
    }
    records.push_back(record);
    return true;
  });
}

QString PrintJournal::noteJob(const QString& id, const QString& queue, int job) {
  return changeRecord(id, [&](PrintRecord& r) {
    r.queue = queue;
    r.job = job;
  });
}

QString PrintJournal::markBooked(const QString& id) {
  return changeRecord(id, [](PrintRecord& r) { r.stage = PrintRecord::Stage::Booked; });
}

QString PrintJournal::remove(const QString& id) {
  return changeRecords([&](std::vector<PrintRecord>& records) {
    const auto before = records.size();
    std::erase_if(records, [&](const PrintRecord& r) { return r.id == id; });
    return records.size() != before;
  });
}

QString PrintJournal::setAside() {
  std::lock_guard<std::mutex> hold(fileLock());
  const QString aside = path() + QStringLiteral(".bad");
  QFile::remove(aside);
  if (!QFile::rename(path(), aside)) return {};
  platform::syncFolder(QFileInfo(aside).absolutePath());
  return aside;
}

}  // namespace notes
