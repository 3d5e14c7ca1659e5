#include "platform/db/datasource.h"

#include <QFileInfo>
#include <algorithm>
#include <map>
#include <optional>
#include <variant>

#include "platform/db/index_check.h"
#include "platform/db/member_sum.h"
#include "platform/db/members.h"
#include "platform/db/opened_source.h"
#include "platform/db/schema.h"
#include "platform/numtext.h"
#include "platform/program_error.h"

namespace db {
namespace {

[[noreturn]] void fail(const QString& message) { throw DbError(message.toStdString()); }

// A data source used out of turn (no record source, not open, no current record).
[[noreturn]] void outOfTurn(const QString& message) { throw platform::ProgramError(message); }

bool hasTextAffinity(const QString& declaredType) {
  const QString type = declaredType.toUpper();
  return type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT");
}

QString fileNameOf(const Database& db) { return QFileInfo(db.path()).fileName(); }

// Whether a table the file lacks, or a column (by name or position) its table lacks, is the
// program's mistake: the program declares tables for the file, but not this one, or not this
// column for it. Where it declares them the file is of another version (or damaged); a file the
// program declares nothing for (made by tests) is blamed too.
bool blameProgram(const Database& db, const QString& table,
                  const std::optional<std::variant<QString, int>>& column) {
  const std::vector<TableDef>& declared = tablesOf(fileNameOf(db));
  if (declared.empty()) return false;
  const auto def = std::find_if(declared.begin(), declared.end(), [&](const TableDef& t) {
    return t.name.compare(table, Qt::CaseInsensitive) == 0;
  });
  if (def == declared.end()) return true;
  if (!column) return false;
  if (const int* position = std::get_if<int>(&*column)) {
    return *position < 0 || *position >= def->columns.size();
  }
  return !def->columns.contains(std::get<QString>(*column), Qt::CaseInsensitive);
}

}  // namespace

struct DataSource::Impl {
  enum class State { Before, On, After };

  OpenedSource opened;  // the record source as set, and what its last open() found
  QString orderBy;
  QStringList columns;
  QHash<QString, int> positions;  // lower-case column name -> position
  std::vector<bool> textAffinity;
  std::unique_ptr<Statement> readRow;
  QString shapeOf;  // the table whose columns were read, at this schema version
  qint64 schemaVersion = -1;
  State state = State::After;
  qint64 current = 0;
  int index = -1;  // position of the current member, -1 when not known yet
  std::vector<QVariant> row;

  void clear(State to) {
    state = to;
    current = 0;
    index = -1;
  }
  bool read(qint64 rowid);
  // A member that could not be read: removed elsewhere since open() and passed over, or, while no
  // row of the file was written since, damage (DbError, isDamage()).
  void gone(qint64 rowid);
  void toEnd(bool first);
  void step(bool forward);
};

DataSource::DataSource(const QString& fileName) : DataSource(Database::open(fileName)) {}

DataSource::DataSource(std::shared_ptr<Database> database) : d_(std::make_unique<Impl>()) {
  d_->opened.db = std::move(database);
}

DataSource::~DataSource() = default;

Database& DataSource::database() { return *d_->opened.db; }

std::shared_ptr<Database> DataSource::sharedDatabase() const { return d_->opened.db; }

QString DataSource::table() const { return d_->opened.table; }

QStringList DataSource::columns() const { return d_->columns; }

void DataSource::setRecordSource(const RecordSource& source) {
  if (source.table.isEmpty()) outOfTurn(QStringLiteral("数据源没有指定数据表"));
  d_->opened.table = source.table;
  d_->opened.condition = source.condition();
  d_->opened.params = source.params();
  d_->orderBy = source.orderBy;
}

void DataSource::open() { openSumming(QString(), nullptr); }

double DataSource::openWithSum(const RecordSource& source, const QString& expression) {
  setRecordSource(source);
  double total = 0;
  openSumming(expression, &total);
  return total;
}

void DataSource::openSumming(const QString& expression, double* total) {
  if (table().isEmpty()) outOfTurn(QStringLiteral("数据源打开前没有指定数据表"));
  Database& db = *d_->opened.db;
  // The table's columns are read again only when the file's tables changed since the last open()
  // on the same table (a note form reopens its lists after every note).
  const qint64 schema = db.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
  const QString table = d_->opened.table;
  const bool reshape = !d_->readRow || d_->shapeOf != table || d_->schemaVersion != schema;
  if (reshape && !db.hasTable(table)) {
    if (blameProgram(db, table, std::nullopt)) {
      throw platform::ProgramError(
          QStringLiteral("数据表 %1 不是数据库文件 %2 的表").arg(table, fileNameOf(db)));
    }
    fail(QStringLiteral("数据库文件 %1 中没有数据表 %2").arg(db.path(), table));
  }

  d_->opened.members.reset();
  if (reshape) {
    d_->readRow.reset();
    d_->shapeOf.clear();
    d_->columns.clear();
    d_->positions.clear();
    d_->textAffinity.clear();
    {
      Statement info(db, "PRAGMA table_info(" + quoted(table) + ")");
      while (info.step()) {
        d_->positions.insert(info.text(1).toLower(), static_cast<int>(d_->columns.size()));
        d_->columns << info.text(1);
        d_->textAffinity.push_back(hasTextAffinity(info.text(2)));
      }
    }
    d_->readRow = std::make_unique<Statement>(
        db, "select * from " + quoted(table) + " where rowid = ?", QVariantList{0});
    d_->shapeOf = table;
    d_->schemaVersion = schema;
  }
  // Taken before the members are found: a change that slips in between shows at the next mark.
  d_->opened.openedAt = markOf(db);

  if (!d_->opened.condition.isEmpty() || !d_->orderBy.isEmpty()) {
    // One statement lists the members, through an index where the condition has one; opening,
    // the first row, the emptiness test, the count and every page then use this list.
    // The sum asked for is taken from the same rows as they are listed (as total() adds them).
    QString sql = "select rowid" + (total ? ", (" + expression + ")" : QString()) + " from " +
                  quoted(table);
    sql += d_->opened.where();
    if (!d_->orderBy.isEmpty()) sql += " order by " + d_->orderBy + ", rowid";
    std::vector<qint64> rowids;
    double listedTotal = 0;
    Statement list(db, sql, d_->opened.params);
    while (list.step()) {
      rowids.push_back(list.int64(0));
      if (total && !list.isNull(1)) listedTotal += list.real(1);
    }
    d_->opened.members = listedMembers(std::move(rowids), d_->orderBy.isEmpty());
    if (total) *total = listedTotal;
  } else {
    // The whole table: nothing is read until it is needed, so that opening costs the same over
    // ten rows or a million.
    const QVariant max = db.scalar("select max(rowid) from " + quoted(table));
    std::optional<qint64> maxRowid;
    if (!max.isNull()) maxRowid = max.toLongLong();
    d_->opened.members = tableMembers(db, table, maxRowid);
    if (total) *total = sum(expression);
  }
  moveFirst();
}

// --- moving -----------------------------------------------------------------------------------

namespace {

// Reads the row into `row` (left alone when the row is gone: false).
bool fetchRow(Statement& statement, qint64 rowid, std::vector<QVariant>& row) {
  statement.rebind({rowid});
  if (!statement.step()) return false;
  row.resize(statement.columnCount());
  for (int i = 0; i < statement.columnCount(); ++i) row[i] = statement.value(i);
  statement.reset();
  return true;
}

}  // namespace

bool DataSource::Impl::read(qint64 rowid) { return fetchRow(*readRow, rowid, row); }

void DataSource::Impl::gone(qint64 rowid) {
  if (opened.unchangedSinceOpen()) damaged(opened.table);
  opened.members->removed(rowid);
}

// Makes the first or the last member current; members found gone are passed over.
void DataSource::Impl::toEnd(bool first) {
  clear(State::After);
  while (auto rowid = first ? opened.members->first() : opened.members->last()) {
    if (read(*rowid)) {
      state = State::On;
      current = *rowid;
      if (first) {
        index = 0;
      } else if (auto count = opened.members->cachedCount()) {
        index = *count - 1;
      }
      return;
    }
    gone(*rowid);
  }
}

// Moves one member on or back from the current one; past either end there is no current one.
void DataSource::Impl::step(bool forward) {
  if (index < 0 && opened.members->listed()) index = opened.members->indexOf(current);
  while (auto rowid = forward ? opened.members->next(current, index) : opened.members->previous(current, index)) {
    if (read(*rowid)) {
      current = *rowid;
      if (index >= 0) index += forward ? 1 : -1;
      return;
    }
    gone(*rowid);
    if (!forward && index >= 0) --index;  // a member before the current one went away
  }
  clear(forward ? State::After : State::Before);
}

bool DataSource::eof() const {
  return d_->state == Impl::State::After || (d_->state == Impl::State::Before && isEmpty());
}

bool DataSource::bof() const {
  return d_->state == Impl::State::Before || (d_->state == Impl::State::After && isEmpty());
}

bool DataSource::isEmpty() const {
  if (!d_->opened.members) return true;
  if (d_->state == Impl::State::On) return false;
  return !d_->opened.members->first().has_value();
}

int DataSource::recordCount() const { return d_->opened.members ? d_->opened.members->count() : 0; }

void DataSource::moveFirst() {
  if (d_->opened.members) d_->toEnd(true);
}

void DataSource::moveLast() {
  if (d_->opened.members) d_->toEnd(false);
}

void DataSource::moveNext() {
  if (!d_->opened.members || d_->state == Impl::State::After) return;
  if (d_->state == Impl::State::Before) {
    d_->toEnd(true);
  } else {
    d_->step(true);
  }
}

void DataSource::movePrevious() {
  if (!d_->opened.members || d_->state == Impl::State::Before) return;
  if (d_->state == Impl::State::After) {
    d_->toEnd(false);
  } else {
    d_->step(false);
  }
}

int DataSource::position() const {
  if (d_->state != Impl::State::On) return -1;
  if (d_->index < 0) d_->index = d_->opened.members->indexOf(d_->current);
  return d_->index;
}

bool DataSource::moveTo(int index) {
  if (!d_->opened.members) return false;
  while (auto rowid = d_->opened.members->at(index)) {
    if (d_->read(*rowid)) {
      d_->state = Impl::State::On;
      d_->current = *rowid;
      d_->index = index;
      return true;
    }
    d_->gone(*rowid);
    if (d_->state == Impl::State::On && d_->index > index) --d_->index;
  }
  return false;
}

bool DataSource::moveToRowid(qint64 rowid) {
  if (!d_->opened.members || !d_->opened.members->contains(rowid)) return false;
  if (!d_->read(rowid)) return false;
  d_->state = Impl::State::On;
  d_->current = rowid;
  d_->index = -1;
  return true;
}

qint64 DataSource::rowid() const { return d_->state == Impl::State::On ? d_->current : 0; }


// --- fields -----------------------------------------------------------------------------------

namespace {

QString textOf(const QVariant& value) {
  if (value.isNull()) return QString();
  if (value.typeId() == QMetaType::Double) return num::str(value.toDouble());
  return value.toString();
}

}  // namespace

QString DataSource::field(const QString& name) const { return field(positionOf(name)); }

QString DataSource::field(int position) const {
  checkPosition(position);
  if (d_->state != Impl::State::On) return QString();
  return textOf(d_->row[position]);
}

QVariant DataSource::value(const QString& name) const {
  const int position = positionOf(name);
  if (d_->state != Impl::State::On) return QVariant();
  return d_->row[position];
}

// --- changes ----------------------------------------------------------------------------------

namespace {

// A number written to a text column is stored as its plain decimal text ("100", not "100.0").
QVariant storedValue(const QVariant& value, bool textColumn) {
  if (textColumn && !value.isNull() &&
      (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)) {
    return num::str(value.toDouble());
  }
  return value;
}

}  // namespace

void DataSource::update(const QHash<QString, QVariant>& values) {
  if (d_->state != Impl::State::On) outOfTurn(QStringLiteral("数据表 %1 没有当前记录可改").arg(table()));
  if (values.isEmpty()) return;
  QStringList assignments;
  QVariantList params;
  for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
    const int position = positionOf(it.key());
    assignments << quoted(d_->columns[position]) + " = ?";
    params << storedValue(it.value(), d_->textAffinity[position]);
  }
  params << d_->current;
  d_->opened.db->exec("UPDATE " + quoted(table()) + " SET " + assignments.join(", ") + " WHERE rowid = ?",
            params);
  if (d_->opened.db->changes() == 0) {
    fail(QStringLiteral("数据表 %1 中的这条记录已经不在了（别处删除了它），请重新查询").arg(table()));
  }
  d_->opened.members->changed(d_->current);
  d_->read(d_->current);
}

qint64 DataSource::addNew(const std::vector<std::pair<int, QVariant>>& values) {
  if (!d_->opened.members) outOfTurn(QStringLiteral("数据表 %1 的数据源还没有打开").arg(table()));
  std::map<int, QVariant> byPosition;
  for (const auto& [position, value] : values) {
    checkPosition(position);
    byPosition[position] = storedValue(value, d_->textAffinity[position]);
  }
  QString sql = "INSERT INTO " + quoted(table());
  QVariantList params;
  if (byPosition.empty()) {
    sql += " DEFAULT VALUES";
  } else {
    QStringList names;
    QStringList marks;
    for (const auto& [position, value] : byPosition) {
      names << quoted(d_->columns[position]);
      marks << "?";
      params << value;
    }
    sql += " (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")";
  }
  d_->opened.db->exec(sql, params);
  const qint64 rowid = d_->opened.db->lastInsertRowid();
  d_->opened.members->added(rowid);
  if (!d_->read(rowid)) {
    fail(QStringLiteral("刚加入数据表 %1 的记录读不出来").arg(table()));
  }
  d_->state = Impl::State::On;
  d_->current = rowid;
  d_->index = -1;
  return rowid;
}

qint64 DataSource::addNew(const QVariantList& valuesInColumnOrder) {
  std::vector<std::pair<int, QVariant>> values;
  for (int i = 0; i < valuesInColumnOrder.size(); ++i)
    values.emplace_back(i, valuesInColumnOrder[i]);
  return addNew(values);
}

void DataSource::deleteCurrent() {
  if (d_->state != Impl::State::On) outOfTurn(QStringLiteral("数据表 %1 没有当前记录可删").arg(table()));
  if (d_->index < 0 && d_->opened.members->listed()) position();
  const qint64 removed = d_->current;
  const int index = d_->index;
  std::optional<qint64> next = d_->opened.members->next(removed, index);
  d_->opened.db->exec("DELETE FROM " + quoted(table()) + " WHERE rowid = ?", {removed});
  d_->opened.members->removed(removed);
  // The member that followed takes the deleted one's place.
  while (next) {
    if (d_->read(*next)) {
      d_->current = *next;
      d_->index = index;
      return;
    }
    d_->gone(*next);
    next = index >= 0 ? d_->opened.members->at(index) : d_->opened.members->next(removed, -1);
  }
  d_->clear(Impl::State::After);
}

std::vector<DataSource::Row> DataSource::rows(int from, int count) const {
  return page(from, count).rows;
}

std::vector<DataSource::Row> DataSource::rows(int from, int count,
                                              const std::vector<int>& positions) const {
  QStringList columns;
  for (int position : positions) {
    checkPosition(position);
    columns << d_->columns[position];
  }
  return readPage(d_->opened, from, count, columns).rows;
}

DataSource::Page DataSource::page(int from, int count) const {
  return readPage(d_->opened, from, count, d_->columns);
}

std::vector<DataSource::Row> DataSource::rows(int from, int count, const QStringList& columns) const {
  QStringList names;
  for (const QString& column : columns) names << d_->columns[positionOf(column)];
  return readPage(d_->opened, from, count, names).rows;
}

double DataSource::sum(const QString& expression) const {
  return sumOverMembers(d_->opened, expression);
}

void DataSource::checkIndexes() const { db::checkIndexes(d_->opened); }

qint64 DataSource::addNewFromBoxes(const QStringList& texts) {
  std::vector<std::pair<int, QVariant>> row;
  for (int i = 0; i < texts.size() && i < d_->columns.size(); ++i)
    if (!texts[i].isEmpty()) row.emplace_back(i, texts[i]);
  return addNew(row);
}

int DataSource::positionOf(const QString& name) const {
  const auto it = d_->positions.constFind(name.toLower());
  if (it != d_->positions.constEnd()) return *it;
  if (blameProgram(*d_->opened.db, table(), name)) {
    throw platform::ProgramError(QStringLiteral("数据表 %1 没有字段 %2").arg(table(), name));
  }
  fail(QStringLiteral("数据表 %1 中没有字段 %2（数据库文件不是本软件这一版本的）").arg(table(), name));
}

void DataSource::checkPosition(int position) const {
  if (position >= 0 && position < d_->columns.size()) return;
  if (blameProgram(*d_->opened.db, table(), position)) {
    throw platform::ProgramError(
        QStringLiteral("数据表 %1 没有第 %2 个字段").arg(table()).arg(position + 1));
  }
  fail(QStringLiteral("数据表 %1 中没有第 %2 个字段（数据库文件不是本软件这一版本的）")
           .arg(table())
           .arg(position + 1));
}

}  // namespace db
