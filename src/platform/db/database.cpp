#include "platform/db/database.h"

#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QScopeGuard>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <limits>

#include "platform/appfolder.h"
#include "platform/filesteps.h"
#include "platform/filewrite.h"
#include "platform/numtext.h"
#include "platform/db/schema.h"
#include "platform/db/watched_vfs.h"

namespace db {
namespace {

// How many of SQLite's steps a statement runs between two signs of life: far below a
// millisecond's work.
constexpr int kStepsBetweenSigns = 1000;

// val(x): the leading number of a text; numbers pass through; NULL gives 0.
void valFunction(sqlite3_context* context, int, sqlite3_value** argv) {
  sqlite3_value* arg = argv[0];
  switch (sqlite3_value_type(arg)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      sqlite3_result_value(context, arg);
      return;
    case SQLITE_NULL:
      sqlite3_result_double(context, 0.0);
      return;
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arg));
      sqlite3_result_double(context, num::val(text, sqlite3_value_bytes(arg)));
    }
  }
}

QString errorText(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// A file of the application folder by its name, any other by its whole path.
QString shownFile(const QString& path) {
  const QFileInfo file(path);
  return QFileInfo(file.absolutePath()) == QFileInfo(platform::appFolder())
             ? file.fileName()
             : QDir::toNativeSeparators(file.absoluteFilePath());
}

// What this layer says of a failure of its own on a file.
std::string fileMessage(const QString& path, const QString& reason) {
  return QStringLiteral("数据库文件 %1：%2").arg(shownFile(path), reason).toStdString();
}

// A failed call on `db`: the file and the reason in Chinese where the code has one; otherwise
// what was being done, the file and the library's words.
[[noreturn]] void throwFailure(const QString& what, const QString& path, sqlite3* db, int code,
                               int systemError) {
  const QString reason = knownFailureReason(code, db, systemError);
  if (!reason.isEmpty()) throw DbError(fileMessage(path, reason), code);
  throw DbError(QString("%1 (%2): %3")
                    .arg(what, path, db != nullptr ? errorText(db) : QString(sqlite3_errstr(code)))
                    .toStdString(),
                code);
}

// `systemError`: the errno the failed call left (see knownFailureReason).
[[noreturn]] void throwError(const QString& what, const QString& path, sqlite3* db,
                             int systemError = errno) {
  throwFailure(what, path, db, db != nullptr ? sqlite3_extended_errcode(db) : 0, systemError);
}

sqlite3* openHandle(const QString& path, int flags) {
  sqlite3* handle = nullptr;
  // Each read and write of the file a sign of life to the thread's watch.
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle, flags | SQLITE_OPEN_NOMUTEX,
                                 watchedVfs());
  if (rc != SQLITE_OK) {
    const int systemError = errno;
    const int code = handle != nullptr ? sqlite3_extended_errcode(handle) : rc;
    const auto close = qScopeGuard([handle] { sqlite3_close_v2(handle); });
    throwFailure(QStringLiteral("cannot open database file"), path, handle, code, systemError);
  }
  sqlite3_extended_result_codes(handle, 1);
  sqlite3_busy_timeout(handle, kBusyTimeoutMs);
  prepareConnection(handle);
  return handle;
}

QString resolve(const QString& fileName) {
  return QDir::isAbsolutePath(fileName) ? fileName : platform::appFile(fileName);
}

// A file that exists but holds nothing would be taken by SQLite for a new, empty database: it is
// a damaged one (its content lost), never to be filled anew as if it had been missing. A write-
// ahead log of its own beside it may still hold its pages.
void refuseEmptyFile(const QString& path) {
  const QFileInfo file(path);
  if (!file.exists() || file.size() > 0 || QFileInfo(path + "-wal").size() > 0) return;
  throw DbError(fileMessage(path, QStringLiteral("是空文件，已损坏或不是数据库")), SQLITE_NOTADB);
}

}  // namespace

void Database::createWhole(const QString& path) {
  // Made whole in memory, its tables and starting rows, then written as one file that has no name
  // until it is whole (`platform::NewFile`), marked for the write-ahead log every connection runs.
  QByteArray bytes;
  {
    std::shared_ptr<Database> db(new Database(openHandle(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE), path));
    db->createMissingTables();
    // A file with no table still has its first page, the header.
    db->exec(QStringLiteral("PRAGMA user_version=0"));
    sqlite3_int64 size = 0;
    unsigned char* data = sqlite3_serialize(db->handle(), "main", &size, 0);
    if (!data) throwFailure(QStringLiteral("cannot create database file"), path, nullptr, SQLITE_NOMEM, ENOMEM);
    bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    sqlite3_free(data);
  }
  if (bytes.size() < 100) throwFailure(QStringLiteral("cannot create database file"), path, nullptr, SQLITE_CANTOPEN, EIO);
  bytes[18] = 2;  // written and read through the write-ahead log
  bytes[19] = 2;
  platform::NewFileWrite how;
  how.fill = platform::writingAll(bytes);
  // A new file's permissions (0666 less the umask), which SQLite gives its logs beside it too;
  // into place, unless a file has come under the name meanwhile (it is opened as it is).
  how.replace = false;
  using Failed = platform::NewFileWritten::Failed;
  const platform::NewFileWritten made = platform::writeNewFile(path, how);
  const auto failed = [&](int code) {
    throwFailure(QStringLiteral("cannot create database file"), path, nullptr, code, made.error);
  };
  if (made.failed == Failed::Make) failed(SQLITE_CANTOPEN);
  if (made.failed == Failed::Write) failed(SQLITE_IOERR);
  if (made.failed == Failed::Place && made.error != EEXIST) failed(SQLITE_CANTOPEN);
}

void Database::setUp() {
  // The journal mode is kept in the file; asking again is cheap once it is set.
  const QString mode = scalar("PRAGMA journal_mode=WAL").toString();
  if (mode.compare("wal", Qt::CaseInsensitive) != 0) {
    throw DbError(fileMessage(path_, QStringLiteral("无法使用预写日志（日志模式 %1）").arg(mode)));
  }
  createMissingTables();
}

QString quoted(const QString& identifier) {
  return '"' + QString(identifier).replace('"', QLatin1String("\"\"")) + '"';
}

QString knownFailureReason(int code, sqlite3* handle, int lastSystemError) {
  // The errno of the system call behind a failure to open or of the disk, as the library kept it,
  // else as the failed call left it.
  int systemError = handle != nullptr ? sqlite3_system_errno(handle) : 0;
  if (systemError == 0) systemError = lastSystemError;
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return QStringLiteral("文件被锁定，正被其他程序使用，请稍后再试");
    case SQLITE_NOTADB:
      return QStringLiteral("不是本软件的数据库文件");
    case SQLITE_CORRUPT:
      return QStringLiteral("文件已损坏");
    case SQLITE_FULL:
      return platform::systemErrorText(ENOSPC);
    case SQLITE_READONLY:
      return QStringLiteral("文件是只读的，或没有写入权限");
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return QStringLiteral("没有访问权限");
    case SQLITE_CANTOPEN:
      switch (systemError) {
        case ENOENT: return QStringLiteral("文件或文件夹不存在");
        case EACCES:
        case EPERM: return QStringLiteral("没有访问权限");
        case ENOTDIR:
        case EISDIR:
        case EROFS:
        case ENAMETOOLONG:
        case EMFILE:
        case ENFILE:
        case ENOSPC: return platform::systemErrorText(systemError);
        default: return QStringLiteral("打不开：文件或文件夹不存在，或没有访问权限");
      }
    case SQLITE_IOERR:
      // Only the causes a write meets: an errno left over from an earlier, harmless failure (a
      // journal looked for and not found) must not pass for the reason.
      switch (systemError) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
        case EROFS:
        case EACCES:
        case EPERM: return platform::systemErrorText(systemError);
        default: return QStringLiteral("磁盘读写出错");
      }
    case SQLITE_NOMEM:
      return QStringLiteral("内存不足");
    default:
      return {};
  }
}

QString failureReason(int code, sqlite3* handle, int lastSystemError) {
  const QString known = knownFailureReason(code, handle, lastSystemError);
  if (!known.isEmpty()) return known;
  // The connection's own words where it holds this very failure; otherwise those of the code.
  return handle != nullptr && sqlite3_extended_errcode(handle) == code
             ? errorText(handle)
             : QString::fromUtf8(sqlite3_errstr(code));
}

void registerFunctions(sqlite3* handle) {
  sqlite3_create_function_v2(handle, "val", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                             valFunction, nullptr, nullptr, nullptr);
}

void prepareConnection(sqlite3* handle) {
  registerFunctions(handle);
  sqlite3_exec(handle, "PRAGMA cell_size_check=ON", nullptr, nullptr, nullptr);
  // Every commit is on the disk before it returns (in WAL mode the log synced at each commit, not
  // only at a checkpoint), whatever the library's default: what the program says is saved
  // survives the power going off, and whatever is written after a save (the print record's line
  // that a note just booked is gone) can never reach the disk before it.
  sqlite3_exec(handle, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  sqlite3_progress_handler(
      handle, kStepsBetweenSigns,
      [](void*) {
        platform::alive();
        return 0;
      },
      nullptr);
}

bool DbError::isDamage() const {
  const int primary = code_ & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// --- Database ---------------------------------------------------------------------------------

Database::Database(sqlite3* db, QString path) : db_(db), path_(std::move(path)) {}

Database::~Database() {
  for (const Prepared& kept : std::as_const(prepared_)) sqlite3_finalize(kept.statement);
  sqlite3_close_v2(db_);
}

sqlite3_stmt* Database::takePrepared(const QByteArray& sql) {
  const auto it = prepared_.find(sql);
  if (it == prepared_.end()) return nullptr;
  sqlite3_stmt* statement = it->statement;
  prepared_.erase(it);
  return statement;
}

void Database::keepPrepared(const QByteArray& sql, sqlite3_stmt* statement) {
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (prepared_.contains(sql)) {  // two of the same text were alive at once: one is enough
    sqlite3_finalize(statement);
    return;
  }
  if (prepared_.size() >= kKeptStatements) {
    auto oldest = prepared_.begin();
    for (auto it = prepared_.begin(); it != prepared_.end(); ++it) {
      if (it->used < oldest->used) oldest = it;
    }
    sqlite3_finalize(oldest->statement);
    prepared_.erase(oldest);
  }
  prepared_.insert(sql, {statement, ++clock_});
}

std::shared_ptr<Database> Database::open(const QString& fileName) {
  const QString path = resolve(fileName);
  refuseEmptyFile(path);  // only a missing file is created
  if (!QFileInfo::exists(path)) createWhole(path);
  sqlite3* handle = openHandle(path, SQLITE_OPEN_READWRITE);
  std::shared_ptr<Database> db(new Database(handle, path));
  db->setUp();
  return db;
}

std::shared_ptr<Database> Database::openExisting(const QString& path) {
  const QString resolved = resolve(path);
  if (!QFileInfo(resolved).isFile()) {
    throw DbError(fileMessage(resolved, QStringLiteral("文件不存在")), SQLITE_CANTOPEN);
  }
  refuseEmptyFile(resolved);
  sqlite3* handle = openHandle(resolved, SQLITE_OPEN_READWRITE);
  std::shared_ptr<Database> db(new Database(handle, resolved));
  db->scalar("select count(*) from sqlite_master");  // throws on a file that is no database
  return db;
}

std::shared_ptr<Database> Database::openToRead(const QString& path) {
  const QString resolved = resolve(path);
  if (!QFileInfo(resolved).isFile()) {
    throw DbError(fileMessage(resolved, QStringLiteral("文件不存在")), SQLITE_CANTOPEN);
  }
  refuseEmptyFile(resolved);
  const QStringList logs{QStringLiteral("-wal"), QStringLiteral("-journal")};
  bool logBeside = false;
  for (const QString& log : logs) logBeside = logBeside || QFileInfo::exists(resolved + log);
  if (!logBeside) {
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(resolved, "/") + "?immutable=1";
    sqlite3* handle = openHandle(QString::fromUtf8(uri), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    std::shared_ptr<Database> db(new Database(handle, resolved));
    db->scalar("select count(*) from sqlite_master");  // throws on a file that is no database
    return db;
  }
  auto folder = std::make_shared<QTemporaryDir>();
  const QString copy = folder->filePath(QStringLiteral("read.db"));
  // Copied slice by slice, each a sign of life: a large file takes a while on a slow disk.
  if (!folder->isValid() || !platform::copyPrivately(resolved, copy))
    throw DbError(fileMessage(resolved, QStringLiteral("无法读取")), SQLITE_CANTOPEN);
  for (const QString& log : logs)
    if (QFileInfo::exists(resolved + log) && !platform::copyPrivately(resolved + log, copy + log))
      throw DbError(fileMessage(resolved + log, QStringLiteral("无法读取")), SQLITE_CANTOPEN);
  sqlite3* handle = openHandle(copy, SQLITE_OPEN_READWRITE);
  // A copy read and thrown away: nothing of it is written back to the disk at its close.
  sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  std::shared_ptr<Database> db(new Database(handle, resolved));
  db->privateCopy_ = folder;
  db->scalar("select count(*) from sqlite_master");
  return db;
}

std::shared_ptr<Database> Database::openCopyTarget(const QString& path) {
  return std::shared_ptr<Database>(new Database(openHandle(path, SQLITE_OPEN_READWRITE), path));
}

void Database::createMissingTables() {
  const std::vector<TableDef>& tables = tablesOf(QFileInfo(path_).fileName());
  // The indexes the declarations ask for: one on each searched column, one on the numeric value
  // of each column searched by its value. A file made before an index was declared gets it here.
  struct Index {
    QString name, table, expression;
  };
  std::vector<Index> indexes;
  for (const TableDef& table : tables) {
    for (const QString& column : table.indexedColumns) {
      indexes.push_back({table.name + "_" + column, table.name, quoted(column)});
    }
    for (const QString& column : table.indexedValues) {
      indexes.push_back({table.name + "_val_" + column, table.name, "val(" + quoted(column) + ")"});
    }
    for (const QString& column : table.indexedTrimmed) {
      indexes.push_back({table.name + "_trim_" + column, table.name, "trim(" + quoted(column) + ")"});
    }
  }
  QSet<QString> present;
  {
    Statement names(*this, "select lower(name) from sqlite_master where type in ('table', 'index')");
    while (names.step()) present.insert(names.text(0));
  }
  bool complete = true;
  for (const TableDef& table : tables) complete = complete && present.contains(table.name.toLower());
  for (const Index& index : indexes) complete = complete && present.contains(index.name.toLower());
  if (complete) return;

  Transaction transaction(*this);
  for (const TableDef& table : tables) {
    if (present.contains(table.name.toLower())) continue;
    QStringList columns;
    for (const QString& column : table.columns) {
      columns << quoted(column) + (table.numericColumns.contains(column) ? " REAL" : " TEXT");
    }
    exec(QString("CREATE TABLE %1 (%2)").arg(quoted(table.name), columns.join(", ")));
    for (const QStringList& row : table.initialRows) {
      QStringList marks;
      QVariantList values;
      for (const QString& value : row) {
        marks << "?";
        values << value;
      }
      exec(QString("INSERT INTO %1 VALUES (%2)").arg(quoted(table.name), marks.join(", ")), values);
    }
  }
  for (const Index& index : indexes) {
    if (present.contains(index.name.toLower())) continue;
    exec(QString("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
             .arg(quoted(index.name), quoted(index.table), index.expression));
  }
  transaction.commit();
}

void Database::exec(const QString& sql, const QVariantList& params) {
  if (params.isEmpty() && sql.contains(u';')) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
      sqlite3_free(message);
      throwError(sql, path_, db_);
    }
    return;
  }
  Statement statement(*this, sql, params);
  while (statement.step()) {
  }
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) {
  Statement statement(*this, sql, params);
  return statement.step() ? statement.value(0) : QVariant();
}

bool Database::hasTable(const QString& table) {
  return scalar("select 1 from sqlite_master where type = 'table' and lower(name) = lower(?)",
                {table})
      .isValid();
}

QStringList Database::columns(const QString& table) {
  QStringList names;
  Statement statement(*this, QString("PRAGMA table_info(%1)").arg(quoted(table)));
  while (statement.step()) names << statement.text(1);
  return names;
}

void Database::begin() {
  exec(depth_ == 0 ? QStringLiteral("BEGIN IMMEDIATE") : QString("SAVEPOINT sp%1").arg(depth_));
  ++depth_;
}

void Database::beginRead() {
  exec(depth_ == 0 ? QStringLiteral("BEGIN") : QString("SAVEPOINT sp%1").arg(depth_));
  ++depth_;
}

void Database::commit() {
  if (depth_ == 0)
    throw DbError(QString("commit without a transaction (%1)").arg(path_).toStdString());
  --depth_;
  if (depth_ == 0) {
    exec("COMMIT");
  } else {
    exec(QString("RELEASE sp%1").arg(depth_));
  }
}

void Database::rollback() {
  if (depth_ == 0)
    throw DbError(QString("rollback without a transaction (%1)").arg(path_).toStdString());
  --depth_;
  if (depth_ == 0) {
    // A failed statement may already have ended the transaction.
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
  } else {
    exec(QString("ROLLBACK TO sp%1; RELEASE sp%1").arg(depth_));
  }
}

bool Database::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

qint64 Database::lastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }

int Database::changes() const { return sqlite3_changes(db_); }

void Database::checkpoint(int waitMs) {
  int logFrames = 0;
  int checkpointed = 0;
  sqlite3_busy_timeout(db_, waitMs);
  const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames,
                                           &checkpointed);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  if (rc != SQLITE_OK) throwError("cannot write the log into the database file", path_, db_);
}

// --- Transaction ------------------------------------------------------------------------------

Transaction::Transaction(Database& db, Kind kind) : db_(db) {
  if (kind == Read) {
    db_.beginRead();
  } else {
    db_.begin();
  }
}

Transaction::~Transaction() {
  if (done_) return;
  try {
    db_.rollback();
  } catch (const DbError&) {
    // Nothing more can be done while unwinding; the connection ends the transaction on close.
  }
}

void Transaction::commit() {
  db_.commit();
  done_ = true;
}

// --- Statement --------------------------------------------------------------------------------

Statement::Statement(Database& db, const QString& sql, const QVariantList& params)
    : db_(db), sql_(sql.toUtf8()) {
  stmt_ = db_.takePrepared(sql_);
  if (stmt_ == nullptr) {
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(db_.handle(), sql_.constData(), static_cast<int>(sql_.size()),
                           SQLITE_PREPARE_PERSISTENT, &stmt_, &tail) != SQLITE_OK) {
      fail("cannot prepare", errno);
    }
    if (stmt_ == nullptr) throw DbError(QString("empty statement: %1").arg(sql).toStdString());
    while (*tail == ' ' || *tail == '\t' || *tail == '\r' || *tail == '\n' || *tail == ';') ++tail;
    if (*tail != '\0') {
      sqlite3_finalize(stmt_);
      throw DbError(QString("one statement at a time: %1").arg(sql).toStdString());
    }
  }
  try {
    bind(params);
  } catch (...) {
    db_.keepPrepared(sql_, stmt_);
    throw;
  }
}

Statement::~Statement() { db_.keepPrepared(sql_, stmt_); }

void Statement::fail(const char* what, int systemError) const {
  throwError(QString("%1 \"%2\"").arg(QString::fromLatin1(what), QString::fromUtf8(sql_)),
             db_.path(), db_.handle(), systemError);
}

void Statement::bind(const QVariantList& params) {
  const int expected = sqlite3_bind_parameter_count(stmt_);
  if (expected != params.size()) {
    throw DbError(QString("\"%1\" takes %2 values, %3 given")
                      .arg(QString::fromUtf8(sql_))
                      .arg(expected)
                      .arg(params.size())
                      .toStdString());
  }
  for (int i = 0; i < params.size(); ++i) {
    const QVariant& v = params[i];
    const int index = i + 1;
    int rc = SQLITE_OK;
    switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
      case QMetaType::UnknownType:
        rc = sqlite3_bind_null(stmt_, index);
        break;
      case QMetaType::Bool:
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::Long:
      case QMetaType::LongLong:
      case QMetaType::Short:
      case QMetaType::UShort:
      case QMetaType::Char:
      case QMetaType::SChar:
      case QMetaType::UChar:
        rc = sqlite3_bind_int64(stmt_, index, v.toLongLong());
        break;
      case QMetaType::ULong:
      case QMetaType::ULongLong:
        if (v.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
          rc = sqlite3_bind_double(stmt_, index, v.toDouble());
        } else {
          rc = sqlite3_bind_int64(stmt_, index, v.toLongLong());
        }
        break;
      case QMetaType::Double:
      case QMetaType::Float:
        rc = sqlite3_bind_double(stmt_, index, v.toDouble());
        break;
      case QMetaType::QDate:
        rc = sqlite3_bind_text(stmt_, index, v.toDate().toString("yyyy-MM-dd").toUtf8().constData(),
                               -1, SQLITE_TRANSIENT);
        break;
      case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        rc = sqlite3_bind_text(stmt_, index, bytes.constData(), static_cast<int>(bytes.size()),
                               SQLITE_TRANSIENT);
        break;
      }
      default: {
        const QByteArray text = v.toString().toUtf8();
        rc = sqlite3_bind_text(stmt_, index, text.constData(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT);
      }
    }
    if (rc != SQLITE_OK) fail("cannot bind a value to", errno);
  }
}

void Statement::rebind(const QVariantList& params) {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  bind(params);
}

void Statement::reset() { sqlite3_reset(stmt_); }

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) {
    sqlite3_reset(stmt_);  // ends the statement's read, so it holds no lock
    return false;
  }
  const int systemError = errno;  // before the reset's own system calls
  sqlite3_reset(stmt_);
  fail("cannot run", systemError);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::text(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_NULL:
      return QString();
    case SQLITE_INTEGER:
      return QString::number(sqlite3_column_int64(stmt_, i));
    case SQLITE_FLOAT:
      return num::str(sqlite3_column_double(stmt_, i));
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
      return QString::fromUtf8(text, sqlite3_column_bytes(stmt_, i));
    }
  }
}

qint64 Statement::int64(int i) const { return sqlite3_column_int64(stmt_, i); }

double Statement::real(int i) const { return sqlite3_column_double(stmt_, i); }

QVariant Statement::value(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_NULL:
      return QVariant();
    case SQLITE_INTEGER:
      return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt_, i)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(stmt_, i));
    case SQLITE_BLOB: {
      const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
      return QVariant(QByteArray(data, sqlite3_column_bytes(stmt_, i)));
    }
    default:
      return QVariant(text(i));
  }
}

bool Statement::isNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

}  // namespace db
