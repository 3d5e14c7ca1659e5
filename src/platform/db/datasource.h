#pragma once
// A data source: one table of one database file, seen through a record source (a table,
// conditions with their values, an order: record_source.h).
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
// This class is the cursor; the jobs beside it have files of their own: the members and how they
// are found (members.h), sums over them (member_sum.h), grid pages (member_pages.h) and the check
// against a damaged index (index_check.h).
//
// Errors met while reading (a damaged file: SQLITE_CORRUPT, SQLITE_NOTADB; I/O) are thrown as
// DbError from whatever read the row; they never end a list early. A table or column the
// program does not declare, and a data source used out of turn (no record source, no current
// record), are the program's mistakes: platform::ProgramError.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/member_pages.h"
#include "platform/db/record_source.h"

namespace db {

class DataSource {
 public:
  // A data source on its own connection to fileName.
  explicit DataSource(const QString& fileName);
  // A data source sharing a connection (for writes that belong to one transaction).
  explicit DataSource(std::shared_ptr<Database> database);
  ~DataSource();

  Database& database();
  std::shared_ptr<Database> sharedDatabase() const;

  // The record source. Takes effect at the next open(); a record source without a table is a
  // ProgramError.
  void setRecordSource(const RecordSource& source);
  QString table() const;
  QStringList columns() const;

  // Runs the record source afresh: the rows it returns now become the members, the first one
  // current (none when there are none). Throws DbError.
  void open();
  void open(const RecordSource& source) {
    setRecordSource(source);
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
  // text); empty at eof. Names match without regard to case. A name or position the table lacks
  // throws DbError where the program declares it for the table (a file of another version) and
  // ProgramError where it does not.
  QString field(const QString& name) const;
  QString field(int position) const;
  QVariant value(const QString& name) const;

  // Changes columns of the current record by name and writes it at once; the record stays a
  // member. A number given for a text column is stored as its plain decimal text. Throws
  // DbError (record removed meanwhile; a column as for field()), ProgramError (no current record).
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

  // Members [from, from+count) for a grid, each row as its column texts plus its rowid (see
  // member_pages.h).
  using Row = db::Row;
  std::vector<Row> rows(int from, int count) const;
  // The same with only the columns at `positions`, in that order (an export, a grid's columns).
  // A position the table lacks throws as field() does.
  std::vector<Row> rows(int from, int count, const std::vector<int>& positions) const;
  // A grid's page: the rows as rows() reads them, and whether no member follows them.
  using Page = db::Page;
  Page page(int from, int count) const;
  // Or with only the named columns, in that order (a wide table's few shown columns read
  // without the rest). A name the table lacks throws as field() does.
  std::vector<Row> rows(int from, int count, const QStringList& columns) const;

  // The sum of a numeric SQL expression over all members (e.g. "val(je)" for the total of a
  // query), each member's value as it is now; the current record stays (member_sum.h).
  double sum(const QString& expression) const;

  // Whether the record source's condition still finds, through the index it is answered by, every
  // row of the table that matches it; DbError (isDamage()) where it does not (index_check.h).
  void checkIndexes() const;

 private:
  struct Impl;
  void openSumming(const QString& expression, double* total);
  // The position of a column by name, or the error for one the table lacks.
  int positionOf(const QString& name) const;
  void checkPosition(int position) const;
  std::unique_ptr<Impl> d_;
};

}  // namespace db
