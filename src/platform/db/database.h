#pragma once
// A connection to one database file of the application folder (SQLite).
//
// Opening a file that is missing creates it with its tables (see schema.h) and the rows the
// program expects to find there. Every connection has the SQL function val(text): the leading
// number of a text, 0 when there is none. Errors are reported through DbError.
#include <QString>
#include <QVariant>
#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// The four database files of the program.
inline constexpr const char* kMainDb = "mqzosjk.mdb";       // the shop's data
inline constexpr const char* kSecondDb = "tjyxsjk.mdb";     // printer adjustment, reprints, lookups
inline constexpr const char* kPreprintDb = "wvfesjk.mdb";   // pre-printed delivery note
inline constexpr const char* kRecipientDb = "bnuwsjk.mdb";  // recipient company picker

class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Statement;

// One open connection. Shared by the data sources a form opens on the same file, so that
// writes that belong together can run in one transaction.
class Database {
 public:
  // Opens fileName (a name in the application folder, or an absolute path), creating it with
  // its tables when it does not exist. Throws DbError.
  static std::shared_ptr<Database> open(const QString& fileName);
  // Opens an existing file without creating anything (restore checks, repair). Throws DbError.
  static std::shared_ptr<Database> openExisting(const QString& path);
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

  void begin();
  void commit();
  void rollback();
  bool inTransaction() const;

 private:
  Database(sqlite3* db, QString path);
  sqlite3* db_;
  QString path_;
};

// Runs begin() now and rollback() on destruction unless commit() was called.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  void commit();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

 private:
  Database& db_;
  bool done_ = false;
};

// A prepared statement with positional parameters bound from QVariants.
class Statement {
 public:
  Statement(Database& db, const QString& sql, const QVariantList& params = {});
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // Moves to the next row; false at the end. Throws DbError.
  bool step();
  int columnCount() const;
  QString columnName(int i) const;
  // A column as text: NULL gives an empty text, numbers their plain decimal text.
  QString text(int i) const;
  qint64 int64(int i) const;
  QVariant value(int i) const;
  bool isNull(int i) const;

 private:
  Database& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace db
