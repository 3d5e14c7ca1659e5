#pragma once
// A connection to one database file of the application folder (SQLite).
//
// Opening a file that is missing creates it with its tables (see schema.h) and the rows the
// program expects to find there. Every connection has the SQL function val(text): the leading
// number of a text, 0 when there is none (see platform/numtext.h; numbers pass through, NULL gives 0).
// Files are kept in WAL journal mode; a connection waits up to five seconds for a lock held by
// another one. Errors are reported through DbError.
#include <QString>
#include <QStringList>
#include <QByteArray>
#include <QHash>
#include <QVariant>
#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class DbError : public std::runtime_error {
 public:
  explicit DbError(const std::string& what, int code = 0) : std::runtime_error(what), code_(code) {}
  // SQLite's extended result code, 0 for a failure found by this layer itself.
  int code() const { return code_; }
  // The file is damaged (or is no database at all): its rows cannot all be read.
  bool isDamage() const;

 private:
  int code_;
};

// Why an SQLite call failed, as the shop reads it: for the result codes a shop meets, a reason in
// Chinese (a file locked or in use, not a database of this program, damaged, disk full, read-only
// or no permission, a file or folder missing); for any other code the library's own words, the
// only detail there is. `handle` (may be null) gives the library's words and, for a failure to
// open or of the disk, the system's errno behind it; where the library kept none, the errno the
// failed call left (`lastSystemError`, read right after it) stands in: a write beyond the file-size
// limit, say, leaves EFBIG there.
QString failureReason(int code, sqlite3* handle = nullptr, int lastSystemError = 0);
// The same for the codes that have a reason in Chinese only: "" for any other code.
QString knownFailureReason(int code, sqlite3* handle = nullptr, int lastSystemError = 0);

// Registers the program's SQL functions (val()) on a connection. Every connection to a file of
// the program needs them, the raw ones of whole-file operations too: indexes are built on val().
void registerFunctions(sqlite3* handle);
// What every connection to a file of the program gets: the SQL functions, commits written
// through to the disk before they return (synchronous=FULL), SQLite's check of
// every cell's size as a page is read, so that a damaged page is reported as damage
// (DbError::isDamage) rather than read as fewer rows, and a sign of life to the thread's watch
// (platform::alive) as a long statement goes on, so that a check of a large file off the window
// thread is not taken for a disk that stopped answering.
void prepareConnection(sqlite3* handle);

// A table's, column's or index's name as an SQL identifier: in double quotes, its own double
// quotes doubled.
QString quoted(const QString& identifier);

class Statement;

// How long a connection waits for another that holds the file (a write under way) before it fails.
inline constexpr int kBusyTimeoutMs = 5000;

// One open connection. Shared by the data sources a form opens on the same file, so that
// writes that belong together can run in one transaction.
class Database {
 public:
  // Opens fileName (a name in the application folder, or an absolute path), creating it with
  // its tables when it does not exist; a table of its file that is missing is created too, with
  // its starting rows. A missing file is made whole (its tables and starting rows) under a
  // hidden name beside it (".<name>.XXXXXX.part") and only then renamed into place, so that a
  // program ended meanwhile leaves no file, or a whole one, never an empty one; the next start
  // removes what is left of the hidden one. Throws DbError; a file that exists but is empty or is
  // no database is damage (isDamage()) and stays as it is.
  static std::shared_ptr<Database> open(const QString& fileName);
  // Opens an existing file without creating or changing anything (restore checks, repair): no
  // table is added and the journal mode is left as it is. Throws DbError when the file is
  // missing or is not a database.
  static std::shared_ptr<Database> openExisting(const QString& path);
  // Opens an existing file to read it without writing anything, beside it or in it (a restore's
  // check of a file on a USB stick whose disk may refuse SQLite's files, or is another's): read
  // as it is, locks and SQLite's files beside it left alone, where no log of SQLite's lies beside
  // it; otherwise through a private copy of the file and its log in a temporary folder of the
  // program's own, where the log is folded into the copy (or rolled back), so that the file is
  // read as the program that wrote it left it. Throws DbError as openExisting does.
  static std::shared_ptr<Database> openToRead(const QString& path);
  // Opens the new, empty file `path` that a whole-file copy is written into: nothing is created
  // in it and nothing is checked. Throws DbError.
  static std::shared_ptr<Database> openCopyTarget(const QString& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  QString path() const { return path_; }
  sqlite3* handle() const { return db_; }

  // Runs SQL without result rows. Throws DbError.
  void exec(const QString& sql, const QVariantList& params = {});
  // First column of the first row, or an invalid QVariant when there is none. Throws DbError.
  QVariant scalar(const QString& sql, const QVariantList& params = {});
  // Whether the file holds a table of that name.
  bool hasTable(const QString& table);
  // Columns of a table in their order.
  QStringList columns(const QString& table);

  // Transactions nest: an inner begin() opens a savepoint that its commit() releases and its
  // rollback() undoes, leaving the outer transaction open. Throw DbError.
  // beginRead() starts a read: every statement until its commit() (or rollback()) sees the file
  // as it was at the first of them; inside a transaction it is only counted.
  void begin();
  void beginRead();
  void commit();
  void rollback();
  bool inTransaction() const;

  // The rowid of the row the last INSERT on this connection added.
  qint64 lastInsertRowid() const;
  // The number of rows the last INSERT, UPDATE or DELETE changed.
  int changes() const;
  // Moves every committed change out of the write-ahead log into the file itself and empties the
  // log, so that the file alone is complete. Throws DbError when another connection keeps the log
  // from being emptied (a reader, or a writer) for `waitMs`.
  void checkpoint(int waitMs = kBusyTimeoutMs);

 private:
  friend class Statement;
  Database(sqlite3* db, QString path);
  std::shared_ptr<void> privateCopy_;  // openToRead's temporary folder, removed as this closes
  void createMissingTables();
  // The journal mode and the missing tables (open's work on a file that is there).
  void setUp();
  // Makes the missing file `path` whole beside it and renames it into place.
  static void createWhole(const QString& path);
  // Statements that ran are kept prepared, by their text, for the next Statement of the same
  // text: a form's repeated reads and writes compile once. Bounded; the least recently used go.
  sqlite3_stmt* takePrepared(const QByteArray& sql);
  void keepPrepared(const QByteArray& sql, sqlite3_stmt* statement);
  struct Prepared {
    sqlite3_stmt* statement = nullptr;
    quint64 used = 0;
  };
  static constexpr int kKeptStatements = 64;
  sqlite3* db_;
  QString path_;
  int depth_ = 0;  // begin() calls not yet committed or rolled back
  QHash<QByteArray, Prepared> prepared_;
  quint64 clock_ = 0;
};

// Runs begin() (beginRead() for a read) now and rollback() on destruction unless commit() was
// called.
class Transaction {
 public:
  enum Kind { Write, Read };
  explicit Transaction(Database& db, Kind kind = Write);
  ~Transaction();
  void commit();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

 private:
  Database& db_;
  bool done_ = false;
};

// A prepared statement with positional parameters ('?') bound from QVariants: an invalid or
// null QVariant binds NULL, integers and booleans bind INTEGER, floating point binds REAL,
// dates bind their yyyy-MM-dd text, anything else its text. The number of values must match
// the number of parameters. A statement that has stepped to a row keeps its connection on the
// data as it was then until it steps past its last row, is reset or is destroyed. Its compiled
// form is kept by the connection for the next statement of the same text.
class Statement {
 public:
  Statement(Database& db, const QString& sql, const QVariantList& params = {});
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // Moves to the next row; false at the end. Throws DbError.
  bool step();
  // Makes the statement ready to run again with other parameters. Throws DbError.
  void rebind(const QVariantList& params);
  // Ends a run before its last row, releasing the read it holds (a statement that stepped to
  // its end needs no reset).
  void reset();
  int columnCount() const;
  // A column as text: NULL gives an empty text, numbers their plain decimal text.
  QString text(int i) const;
  qint64 int64(int i) const;
  double real(int i) const;  // a column as a number (text read as SQLite reads it, NULL as 0)
  // A column as it is stored: null, qint64, double, QString or QByteArray.
  QVariant value(int i) const;
  bool isNull(int i) const;

 private:
  void bind(const QVariantList& params);
  // Throws the failure of the last call; `systemError` is the errno that call left.
  [[noreturn]] void fail(const char* what, int systemError) const;
  Database& db_;
  QByteArray sql_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace db
