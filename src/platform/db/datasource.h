#pragma once
// A data source: one table of one database file, seen through a record source
// ("select * from T", optionally with " where ..." bound to parameters, optionally ordered), given
// as text or as a RecordSource structure.
//
// It keeps the membership and order of the rows its last open() returned (rowid order unless
// the record source orders otherwise), a current record, moves, begin/end tests, a record count,
// fields by name and position, add, update, delete, re-query and sums. A row added through it
// stays in it until it is opened again, and so does a row changed (through it or elsewhere) so
// that it no longer matches; rows other data sources add meanwhile are not seen until then.
// Values are read when a row becomes current or a page is asked for, so a change saved meanwhile
// through another connection is seen; a member removed meanwhile elsewhere is skipped when it is
// reached.
//
// How the members are found:
// - The whole table (no condition, no order): nothing is listed. The members are the rows up to
//   the table's last rowid at open(), plus the rows added through the data source; they are found
//   by keyset queries on the rowid when asked for, so opening and moving to the last row cost the
//   same over ten rows or a million. The count and positions are computed when first asked for.
// - A condition or an order: one statement at open() lists the member rowids (a condition on an
//   indexed column is answered through its index), and the first row, the emptiness test, the
//   count, positions and the grid's pages all use that list (8 bytes a member).
//
// Errors met while reading (a damaged file: SQLITE_CORRUPT, SQLITE_NOTADB; I/O) are thrown as
// DbError from whatever read the row; they never end a list early.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/record_source.h"

namespace db {

class DataSource {
 public:
  // A data source on its own connection to fileName.
  explicit DataSource(const QString& fileName);
  // A data source sharing a connection (for writes that belong to one transaction).
  explicit DataSource(std::shared_ptr<Database> database);
  ~DataSource();

  Database& database() { return *db_; }
  std::shared_ptr<Database> sharedDatabase() const { return db_; }

  // The record source: "select * from <table>[ where <condition>][ order by <...>]", values
  // of the user bound to '?' parameters. Takes effect at the next open(). Throws DbError on
  // a text of another shape.
  void setRecordSource(const QString& sql, const QVariantList& params = {});
  QString recordSource() const { return sql_; }
  QString table() const { return table_; }
  QStringList columns() const { return columns_; }

  // Runs the record source afresh: the rows it returns now become the members, the first one
  // current (none when there are none). Throws DbError.
  void open();
  // A record source built as a structure (table, conditions with their values, order): taken as
  // it is, nothing parsed. Takes effect at the next open().
  void setRecordSource(const RecordSource& source);
  void open(const RecordSource& source) {
    setRecordSource(source);
    open();
  }
  // setRecordSource() then open().
  void open(const QString& sql, const QVariantList& params = {}) {
    setRecordSource(sql, params);
    open();
  }
  // open() that also returns the sum of a numeric SQL expression over the members (what sum()
  // gives right after), taken from the rows as they are listed: one read of them for both. The
  // expression is the program's own text, never the user's. Throws DbError.
  double openWithSum(const RecordSource& source, const QString& expression);

  bool eof() const;  // no current record: past the last, or no rows
  bool bof() const;  // before the first, or no rows
  bool isEmpty() const;
  int recordCount() const;
  void moveFirst();
  void moveLast();
  // Past the last member: eof. At eof moveNext() does nothing and movePrevious() goes to the
  // last member; at bof movePrevious() does nothing and moveNext() goes to the first.
  void moveNext();
  void movePrevious();
  // The current record's index among the members (0-based), or -1 at eof/bof.
  int position() const;
  // Makes the member at index current (grids); false when there is none.
  bool moveTo(int index);
  // Makes the member with this rowid current; false when it is not a member.
  bool moveToRowid(qint64 rowid);
  qint64 rowid() const;  // the current record's rowid, 0 when there is none

  // Fields of the current record as text (NULL as empty text, numbers as their plain decimal
  // text); empty at eof. Names match without regard to case; an unknown name or position
  // throws DbError.
  QString field(const QString& name) const;
  QString field(int position) const;
  QVariant value(const QString& name) const;

  // Changes columns of the current record by name and writes it at once; the record stays a
  // member. A number given for a text column is stored as its plain decimal text. Throws
  // DbError (no current record, unknown column, record removed meanwhile).
  void update(const QHash<QString, QVariant>& values);
  void update(const QString& name, const QVariant& value) { update({{name, value}}); }
  // Adds a row with columns set by position (columns not given stay NULL), writes it and
  // makes it current; it stays a member until the next open(). Returns its rowid.
  qint64 addNew(const std::vector<std::pair<int, QVariant>>& values);
  qint64 addNew(const QVariantList& valuesInColumnOrder);
  // A new row from box texts in column order, the column of an empty box left unset.
  qint64 addNewFromBoxes(const QStringList& textsInColumnOrder);
  // Braced pairs, as in addNew({{0, "7"}, {23, "已打印"}}), also for a single pair.
  qint64 addNew(std::initializer_list<std::pair<int, QVariant>> values) {
    return addNew(std::vector<std::pair<int, QVariant>>(values));
  }
  // Deletes the current record from the file and moves to the next member (or eof).
  void deleteCurrent();

  // Members [from, from+count) for a grid, each row as its column texts plus its rowid. The rows
  // are read by rowid ranges (by sets of rowids where the members lie far apart), a few
  // statements a page.
  struct Row {
    qint64 rowid = 0;
    QStringList fields;
  };
  std::vector<Row> rows(int from, int count) const;
  // The same with only the columns at `positions`, in that order (an export, a grid's columns).
  // Throws DbError on a position the table lacks.
  std::vector<Row> rows(int from, int count, const std::vector<int>& positions) const;
  // A grid's page: the rows as rows() reads them, and whether no member follows them (known from
  // the end of the read, never from a short page). A member that cannot be read is damage, thrown
  // as DbError (isDamage()); only a member removed elsewhere since open() is passed over.
  struct Page {
    std::vector<Row> rows;
    bool last = false;
  };
  Page page(int from, int count) const;
  Page page(int from, int count, const std::vector<int>& positions) const;
  // Or with only the named columns, in that order (a wide table's few shown columns read
  // without the rest). An unknown name throws DbError.
  std::vector<Row> rows(int from, int count, const QStringList& columns) const;

  // The sum of a numeric SQL expression over all members (e.g. "val(je)" for the total of a
  // query), each member's value as it is now; 0 when there are none. One aggregate over the
  // record source's condition does the work (through its index where it has one), so a million
  // members cost no walk and no moves: the current record stays. While no row of the file was
  // written since open() (through any connection) and nearly every row of the table is a member,
  // that aggregate is all; otherwise it runs with a membership test, and members that no longer
  // match the condition (added or changed since open()) are read one by one. The expression is the program's own text, never the user's.
  // Throws DbError.
  double sum(const QString& expression) const;

  // Whether the record source's condition still finds, through the index it is answered by, every
  // row of the table that matches it: a damaged index can end a list early, or leave rows out,
  // without any read failing. Where the condition is answered through indexes on plain columns,
  // every such index of the table is compared with the table as a whole (a digest of each entry's
  // values and rowid, from one read of the table and one of each index), and the verdict is kept
  // for the connection until the file changes (a commit of another connection, a row written
  // through this one, or the file itself written): a find pays that read once after a change, not
  // at every find. Where they differ, or an index on an expression answers, the matching rows are
  // counted through the index and again by reading the whole table, in one read of the file;
  // where the counts differ the file is damaged and DbError (isDamage()) is thrown. Nothing is
  // read where no index answers the condition (the table was read itself), nor for the whole
  // table.
  void checkIndexes() const;

 private:
  struct Impl;
  void openSumming(const QString& expression, double* total);
  // Whether (nearly) every row of the table is a member.
  bool nearlyWholeTable() const;
  // Whether the indexes `answering` are on plain columns and every such index of the table holds
  // exactly the table's rows now (from the kept verdict while the file is unchanged).
  bool indexesAgree(const QStringList& answering) const;
  // Members (in rowid order) a read of their rows did not find: damage unless removed elsewhere.
  void missing(const std::vector<qint64>& members, const std::vector<Row>& found) const;
  std::shared_ptr<Database> db_;
  QString sql_;
  QVariantList params_;
  QString table_;
  QStringList columns_;
  std::unique_ptr<Impl> d_;
};

}  // namespace db
