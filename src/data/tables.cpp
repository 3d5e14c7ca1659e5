#include "data/tables.h"

#include "platform/db/database.h"
#include "platform/program_error.h"
#include "data/files.h"

namespace data {

using db::TableDef;
namespace {

QStringList numbered(const QString& stem, int from, int to) {
  QStringList names;
  for (int i = from; i <= to; ++i) names << stem + QString::number(i);
  return names;
}

QStringList customerColumns() {
  return QStringList{"gsmc", "dhqh", "dh", "dzh", "sheng", "shi", "lxr", "chzh", "sj"} +
         numbered("yb", 1, 6) + QStringList{"dzyj", "bzh", "dhhqh", "gsmczmjc"};
}

TableDef ownCompany() {
  TableDef t;
  t.name = "bssz";
  t.columns = QStringList{"gsmc", "dzh", "dh", "dhqh", "hp", "hc", "chzh", "lxr", "sj"} +
              numbered("yb", 1, 6) + QStringList{"bzh", "dzyj", "dhhqh"};
  // The Chinese row first, the English row last. The details are the user's to fill in; the
  // columns the settings form stores as "暂无" when left empty start so.
  QStringList row;
  for (const QString& column : t.columns) {
    static const QStringList kOptional{"chzh", "sj", "bzh", "dzyj", "dhhqh"};
    row << (kOptional.contains(column) ? QStringLiteral("暂无") : QString());
  }
  t.initialRows = {row, row};
  return t;
}

TableDef customers() { return {"khb", customerColumns(), {}, {}}; }

TableDef products() {
  return {"pmgg",
          QStringList{"pmggbh", "hh", "pm", "gg", "dw", "dj", "bz", "lrr", "lrsj", "pmzjm"} +
              numbered("pmbz", 1, 10),
          {},
          {}};
}

TableDef inventory() {
  return {"kcb",
          QStringList{"kcxtbh", "hh", "pm", "gg", "dw", "sl", "dj", "je", "bz", "zdr", "rkrq",
                      "kczjm", "zdkc", "zgkc"} +
              numbered("byzd", 1, 10),
          {"je"},
          {},
          {"hh"},
          {},
          {"hh"}};  // notes find their items by item number without its surrounding blanks
}

TableDef noteLines(const QString& name) {
  TableDef t{name, noteLineColumns(), {}, {}};
  // Notes are found again by the numbers they were saved under, and a print checks its number.
  t.indexedValues = {"shdhm", "shdxtbh"};
  return t;
}

// The stock-in and stock-out lines: their queries always ask for a range of note dates.
TableDef queriedNoteLines(const QString& name) {
  TableDef t = noteLines(name);
  t.indexedColumns = {"rq"};
  return t;
}

TableDef printerAdjustment() { return {"dytj", {"djpzup", "djpzleft"}, {}, {{"0", "0"}}}; }

// One row per delivery note, its seven item rows held in numbered columns.
TableDef deliveryNotes() {
  QStringList columns{"khmc", "dz", "shdhm", "rq"};
  for (const char* stem : {"hh", "pmgg", "dw", "sl", "dj", "je", "bz"}) {
    columns += numbered(QString::fromLatin1(stem), 1, 7);
  }
  columns += QStringList{"jedx", "hj"} + numbered("ly", 1, 3) + QStringList{"shrqm", "shdzt"};
  TableDef t{"shb", columns, {"hj"}, {}};
  t.indexedColumns = {"rq"};  // the lookups by company and the note list ask for a date range
  return t;
}

// The first content of the delivery-note list: the columns that list shows and exports.
TableDef deliveryNoteList() {
  return {"shbmx", {"shdhm", "khmc", "rq", "hj", "shrqm"}, {"hj"}, {}};
}

}  // namespace

const QStringList& noteLineColumns() {
  static const QStringList columns =
      QStringList{"shdxtbh", "shdhm", "khmc", "rq",  "dz", "shch", "fkfs", "lxr",
                  "hthm",    "shfs",  "lxdh", "hh",  "pm", "gg",   "dw",   "sl",
                  "dj",      "je",    "bz",   "cbj", "ys", "zk",   "shr",  "shdzt"} +
      numbered("by", 1, 10);
  return columns;
}

QVariantList rowFilledByName(const QStringList& columns,
                             const std::vector<std::pair<QString, QVariant>>& values) {
  QVariantList row;
  for (const QString& column : columns) row << column;
  for (const auto& [column, value] : values) {
    const qsizetype at = columns.indexOf(column);
    if (at < 0) {
      throw platform::ProgramError(
          QStringLiteral("新记录的字段 %1 不在字段 %2 之中").arg(column, columns.join(QStringLiteral(", "))));
    }
    row[at] = value;
  }
  return row;
}

const std::vector<TableDef>& tablesOf(const QString& fileName) {
  static const std::vector<TableDef> mainDb{ownCompany(), customers(),
                                            products(),   inventory(),
                                            queriedNoteLines("ckb"), queriedNoteLines("rkb")};
  static const std::vector<TableDef> secondDb{printerAdjustment(), ownCompany(),
                                              customers(),         noteLines("shdmx"),
                                              deliveryNotes(),     deliveryNoteList()};
  static const std::vector<TableDef> preprintDb{ownCompany(), customers(), printerAdjustment(),
                                                noteLines("shdmx")};
  static const std::vector<TableDef> recipientDb{customers()};
  static const std::vector<TableDef> none;
  const QString name = fileName.toLower();
  if (name == QLatin1String(kMainDb)) return mainDb;
  if (name == QLatin1String(kSecondDb)) return secondDb;
  if (name == QLatin1String(kPreprintDb)) return preprintDb;
  if (name == QLatin1String(kRecipientDb)) return recipientDb;
  return none;
}

const TableDef* tableDef(const QString& table) {
  for (const char* file : kDatabaseFiles) {
    for (const TableDef& def : tablesOf(QString::fromLatin1(file))) {
      if (def.name.compare(table, Qt::CaseInsensitive) == 0) return &def;
    }
  }
  return nullptr;
}

namespace {
// Handed to the database layer before main() runs, so that every program of the project (the
// ledger, its tests and benchmarks) opens its files with the same tables.
const bool kDeclared = (db::declareTables(&tablesOf), true);

}  // namespace

}  // namespace data
