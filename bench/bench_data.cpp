/*
 * Builds the large SQLite files the benchmarks run on and supplies what they measure with: timings
 * of the sqlite3 shell, the process's memory figures and a main function for benchmarks with
 * windows. A folder function names its folder after the format version and the size. If the file
 * is missing there, a forked child fills it from a fixed random seed in one transaction, and the
 * finished folder is renamed into place for later runs to reuse. DatabaseCopy gives a benchmark
 * its own copy to write to and points the program's application folder at it.
 */
#include "bench_data.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>

#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/numtext.h"
#include "data/tables.h"
#include "data/files.h"

namespace bench {

// An unset, non-numeric, zero or negative LEDGER_BENCH_ROWS falls back to a million rows.
int benchRows() {
  bool ok = false;
  const int rows = qEnvironmentVariableIntValue("LEDGER_BENCH_ROWS", &ok);
  return ok && rows > 0 ? rows : 1'000'000;
}

QString benchRoot() {
  const QString root = qEnvironmentVariable("LEDGER_BENCH_ROOT");
  return root.isEmpty() ? QStringLiteral("/tmp/ledger-bench") : root;
}

namespace {

// The number is part of each generated folder's name, so raising it makes the next run generate
// anew; folders of the former number stay on disk.
constexpr int kFormatVersion = 3;  // raise when the generated contents or indexes change

struct Word {
  const char* text;
  const char* initials;
};

// company() indexes these lists by the fixed remainders 10, 40 and 8, not by their lengths: a
// shortened list would be read past its end, and words added to one would go unused.
const Word kCities[] = {{"北京", "BJ"}, {"上海", "SH"}, {"广州", "GZ"}, {"深圳", "SZ"},
                        {"杭州", "HZ"}, {"南京", "NJ"}, {"武汉", "WH"}, {"成都", "CD"},
                        {"青岛", "QD"}, {"厦门", "XM"}};
const Word kSyllables[] = {
    {"华", "H"}, {"盛", "S"}, {"鑫", "X"}, {"隆", "L"}, {"泰", "T"}, {"源", "Y"}, {"丰", "F"},
    {"达", "D"}, {"恒", "H"}, {"通", "T"}, {"宏", "H"}, {"利", "L"}, {"永", "Y"}, {"安", "A"},
    {"顺", "S"}, {"发", "F"}, {"兴", "X"}, {"旺", "W"}, {"金", "J"}, {"银", "Y"}, {"新", "X"},
    {"佳", "J"}, {"美", "M"}, {"信", "X"}, {"诚", "C"}, {"德", "D"}, {"福", "F"}, {"瑞", "R"},
    {"祥", "X"}, {"和", "H"}, {"嘉", "J"}, {"宝", "B"}, {"凯", "K"}, {"明", "M"}, {"光", "G"},
    {"正", "Z"}, {"东", "D"}, {"南", "N"}, {"西", "X"}, {"北", "B"}};
const Word kSuffixes[] = {{"贸易有限公司", "MYYXGS"}, {"五金商行", "WJSH"},
                          {"建材经营部", "JCJYB"},    {"电器有限公司", "DQYXGS"},
                          {"装饰材料厂", "ZSCLC"},    {"水暖器材店", "SNQCD"},
                          {"机电设备公司", "JDSBGS"}, {"劳保用品店", "LBYPD"}};
// Products and specifications are indexed with % 20 and units with % 12 wherever rows are made, so
// a change of length here has to be made in those places too.
const Word kProducts[] = {
    {"不锈钢螺丝", "BXGLS"}, {"六角螺母", "LJLM"}, {"平垫片", "PDP"},       {"膨胀螺栓", "PZLS"},
    {"PVC水管", "PVCSG"},    {"铜球阀", "TQF"},    {"阻燃电线", "ZRDX"},    {"开关面板", "KGMB"},
    {"五孔插座", "WKCZ"},    {"LED灯泡", "LEDDP"}, {"硅酸盐水泥", "GSYSN"}, {"乳胶漆", "RJQ"},
    {"角钢", "JG"},          {"镀锌钢管", "DXGG"}, {"玻璃胶", "BLJ"},       {"防水卷材", "FSJC"},
    {"石膏板", "SGB"},       {"木工板", "MGB"},    {"铝合金型材", "LHJXC"}, {"劳保手套", "LBST"}};
const char* kSpecifications[] = {"M6×20",   "M8×30", "M10×50", "Φ20", "Φ25",   "DN15",   "DN20",
                                 "2.5平方", "4平方", "86型",   "9W",  "12W",   "42.5级", "18L",
                                 "50×50×5", "1.2米", "300ml",  "2mm", "9.5mm", "均码"};
const char* kUnits[] = {"个", "只", "箱", "件", "米", "卷", "袋", "桶", "根", "张", "套", "双"};
const char* kPeople[] = {"张伟", "王芳", "李娜", "刘洋", "陈静"};

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

template <typename T, size_t N>
const T& pick(const T (&items)[N], std::mt19937& random) {
  return items[std::uniform_int_distribution<size_t>(0, N - 1)(random)];
}

// A distinct company name for every index below 128,000.
std::pair<QString, QString> company(int i) {
  // The index is split into digits of mixed size, 10 × 40 × 40 × 8 = 128,000 combinations; index
  // 128,000 gives the name of index 0 again. Index 12345 takes city 5, syllables 34 and 30 and
  // suffix 0: 南京光嘉贸易有限公司, initials NJGJMYYXGS.
  const Word& city = kCities[i % 10];
  const Word& a = kSyllables[(i / 10) % 40];
  const Word& b = kSyllables[(i / 400) % 40];
  const Word& suffix = kSuffixes[(i / 16000) % 8];
  return {text(city.text) + text(a.text) + text(b.text) + text(suffix.text),
          QString(city.initials) + a.initials + b.initials + suffix.initials};
}

// Counts from one and pads to six digits: 0 gives A000001. Six is a minimum width, so 999,999
// gives A1000000.
QString itemNumber(int i) { return QString("A%1").arg(i + 1, 6, 10, QChar('0')); }

QString money(double value) { return num::str(std::round(value * 100) / 100); }

// Prepares one insert and rebinds it for each row. The statement names no columns, so `row` has to
// return one value per column of the table's definition, in that order. Rows are asked for in
// rising order from 0, which insertNoteLines relies on.
void insertRows(db::Database& db, const QString& table, int count,
                const std::function<QVariantList(int)>& row) {
  const int width = static_cast<int>(data::tableDef(table)->columns.size());
  QStringList marks;
  for (int i = 0; i < width; ++i) marks << "?";
  db::Statement insert(db, QString("insert into %1 values (%2)").arg(table, marks.join(",")),
                       QVariantList(width));
  for (int i = 0; i < count; ++i) {
    insert.rebind(row(i));
    insert.step();
  }
}

// Groups the lines into notes of one to five lines that share a header; the last note may be cut
// short when `lines` runs out. `customers` and `products` must be at least 1, or the ranges drawn
// from below would be empty.
void insertNoteLines(db::Database& db, const QString& table, int lines, int customers, int products,
                     const QString& state, std::mt19937& random) {
  const QDate start(2021, 1, 1);
  const int days = static_cast<int>(start.daysTo(QDate(2024, 12, 31)));
  // These three live outside the lambda because they carry the current note from one line to the
  // next.
  int note = 0;
  int linesLeft = 0;
  QVariantList header;
  const QStringList spare{"dz", "shch", "fkfs", "lxr", "hthm", "shfs", "lxdh"};
  insertRows(db, table, lines, [&](int i) {
    if (linesLeft == 0) {
      ++note;
      linesLeft = std::uniform_int_distribution<int>(1, 5)(random);
      const QDate date = start.addDays(static_cast<qint64>(i) * days / lines);
      header = {QString::number(note), QString::number(note),
                company(std::uniform_int_distribution<int>(0, customers - 1)(random)).first,
                date.toString("yyyy-MM-dd")};
      // The spare fields hold their own column names as filler, from index 4 on. Index 6 is
      // therefore fkfs, which for ckb gets a real value instead: 月结 for every third note, 现付 for
      // the others.
      for (const QString& s : spare) header << s;
      if (table == "ckb") header[6] = (note % 3 == 0) ? text("月结") : text("现付");
    }
    --linesLeft;
    // Name, specification and unit follow from the item index by the same formulas as in pmgg and
    // kcb, so a line agrees with the master rows of its item number. Change them together.
    const int item = std::uniform_int_distribution<int>(0, products - 1)(random);
    const int quantity = std::uniform_int_distribution<int>(1, 200)(random);
    const double price = std::uniform_int_distribution<int>(50, 50000)(random) / 100.0;
    QVariantList row = header;
    row << itemNumber(item) << text(kProducts[item % 20].text)
        << text(kSpecifications[(item / 20) % 20]) << text(kUnits[item % 12])
        << QString::number(quantity) << money(price) << money(quantity * price)
        << (i % 7 == 0 ? text("加急") : QString()) << "cbj"
        << "ys"
        << "zk" << text(kPeople[note % 5]) << state;
    // Completes 34 values: 11 from the header, 13 of the line itself and these 10.
    for (int b = 1; b <= 10; ++b) row << QString("by%1").arg(b);
    return row;
  });
}

// Finds a line such as "VmRSS:   5120 kB" and returns 5120, as stol skips the blanks and stops at
// the unit. Returns 0 when the key is not there.
long statusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  }
  return 0;
}

void insertCustomers(db::Database& db, int n) {
  insertRows(db, "khb", n, [&](int i) {
    const auto [name, initials] = company(i);
    QVariantList row{name,
                     QString("0%1").arg(10 + i % 890),
                     QString::number(60000000 + i),
                     text(kCities[i % 10].text) + QString("市建设路%1号").arg(i % 999 + 1),
                     text(kCities[i % 10].text),
                     text(kCities[i % 10].text),
                     text(kPeople[i % 5]),
                     text("暂无"),
                     QString("13%1").arg(900000000 + i)};
    // Always six digits, 100000 to 999998, because each digit fills a column of its own; another
    // length would shift the columns after it.
    const QString postcode = QString::number(100000 + i % 899999);
    for (QChar c : postcode) row << QString(c);
    row << text("暂无") << text("暂无") << text("中国") << initials;
    return row;
  });
}

// Opens a new file for a bulk load in one transaction, with the own company and the customers
// that both generated files hold.
std::shared_ptr<db::Database> startBulkLoad(const QString& path, const DataSize& size) {
  auto db = db::Database::open(path);
  // A file nobody else uses yet: no journal, no syncing.
  db->scalar("PRAGMA journal_mode=OFF");
  // SQLite does not let the journal mode or this setting change inside a transaction, so both come
  // before begin().
  db->exec("PRAGMA synchronous=OFF");
  // A negative size is in KiB: 64 MiB of page cache.
  db->exec("PRAGMA cache_size=-65536");
  // The transaction is still open when the connection is returned; the caller adds its rows and
  // commits.
  db->begin();
  db->exec("update bssz set gsmc = ?, lxr = ? where rowid = 1",
           {text("青禾五金商行"), text("张伟")});
  insertCustomers(*db, size.masterRows);
  return db;
}

}  // namespace

// All tables draw from one seeded generator in turn, so an added, dropped or moved draw changes
// all the values drawn after it. The customers come first but draw nothing.
void generateMainDb(const QString& path, const DataSize& size) {
  std::mt19937 random(20240101);
  auto db = startBulkLoad(path, size);
  const int n = size.masterRows;
  insertRows(*db, "pmgg", n, [&](int i) {
    QVariantList row{QString::number(i + 1),
                     itemNumber(i),
                     text(kProducts[i % 20].text),
                     text(kSpecifications[(i / 20) % 20]),
                     text(kUnits[i % 12]),
                     money(std::uniform_int_distribution<int>(50, 50000)(random) / 100.0),
                     text("暂无"),
                     text("张伟"),
                     QDate(2021, 1, 1).addDays(i % 1400).toString("yyyy-MM-dd"),
                     text(kProducts[i % 20].initials)};
    for (const char* note : {"备注一", "备注二", "备注三", "备注四", "备注五", "备注六", "备注七",
                             "备注八", "备注九", "备注十"}) {
      row << text(note);
    }
    return row;
  });
  insertRows(*db, "kcb", n, [&](int i) {
    // Can be 0, so some items have no stock. Quantity and price are stored as text, while their
    // product below is bound as a number.
    const int quantity = std::uniform_int_distribution<int>(0, 5000)(random);
    const double price = std::uniform_int_distribution<int>(50, 50000)(random) / 100.0;
    QVariantList row{QString::number(i + 1),
                     itemNumber(i),
                     text(kProducts[i % 20].text),
                     text(kSpecifications[(i / 20) % 20]),
                     text(kUnits[i % 12]),
                     QString::number(quantity),
                     money(price),
                     std::round(quantity * price * 100) / 100,
                     text("暂无"),
                     text("张伟"),
                     QDate(2021, 1, 1).addDays(i % 1400).toString("yyyy-MM-dd"),
                     text(kProducts[i % 20].initials),
                     "1",
                     "9999"};
    for (int b = 1; b <= 10; ++b) row << QString("byzd%1").arg(b);
    return row;
  });
  insertNoteLines(*db, "ckb", size.noteLines, n, n, text("已打印"), random);
  insertNoteLines(*db, "rkb", size.noteLines, n, n, text("入库"), random);
  db->commit();
  // Has to follow the commit, as the mode cannot change within a transaction. WAL is recorded in
  // the file itself, so whoever opens it later finds it in that mode.
  db->scalar("PRAGMA journal_mode=WAL");
}

namespace {
// The folder `name` under the root holding `file`, made by `generate` in a child process when it
// is not there yet.
QString generatedFolder(const QString& name, const char* file,
                        const std::function<void(const QString&)>& generate) {
  const QString folder = benchRoot() + "/" + name;
  // The file alone shows that the data is complete, which holds because the folder gets its name
  // only after generation has succeeded.
  if (QFile::exists(folder + "/" + file)) return folder;
  // Generated beside and renamed into place, so that an interrupted run leaves nothing half-made.
  const QString work = benchRoot() + "/" + name + ".partial";
  // Remains of an interrupted run would otherwise be opened and filled a second time.
  QDir(work).removeRecursively();
  if (!QDir().mkpath(work)) throw std::runtime_error("cannot create " + work.toStdString());
  // In a child process, so that the memory the generation used does not blur the measurements
  // of the process that asked for the data.
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot start the data generator");
  if (child == 0) {
    int code = 0;
    try {
      generate(work + "/" + file);
    } catch (const std::exception& e) {
      fprintf(stderr, "generating bench data failed: %s\n", e.what());
      code = 1;
    }
    // _exit skips the exit handlers and stream buffers inherited from the parent, which would
    // otherwise run and be written twice.
    _exit(code);
  }
  int status = 0;
  // A child ended by a signal has no exit code, hence WIFEXITED before WEXITSTATUS. The partial
  // folder is left for the next run to remove.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("generating " + folder.toStdString() + " failed");
  }
  // A folder of this name without the file may still exist, and the rename does not replace an
  // existing folder.
  QDir(folder).removeRecursively();
  if (!QDir().rename(work, folder))
    throw std::runtime_error("cannot create " + folder.toStdString());
  return folder;
}
}  // namespace

QString benchDataFolder(const DataSize& size) {
  // For example v3-notes1000000-rows1000000: each size has its own folder, and several can exist
  // side by side.
  const QString name =
      QString("v%1-notes%2-rows%3").arg(kFormatVersion).arg(size.noteLines).arg(size.masterRows);
  return generatedFolder(name, data::kMainDb,
                         [&](const QString& path) { generateMainDb(path, size); });
}

void generatePreprintDb(const QString& path, const DataSize& size) {
  // A seed of its own, so the note lines differ from those of the other generated files.
  std::mt19937 random(20240102);
  auto db = startBulkLoad(path, size);
  insertNoteLines(*db, "shdmx", size.noteLines, size.masterRows, size.masterRows, text("已打印"),
                  random);
  db->commit();
  db->scalar("PRAGMA journal_mode=WAL");
}

QString preprintDataFolder(const DataSize& size) {
  const QString name = QString("preprint-v%1-notes%2-rows%3")
                           .arg(kFormatVersion)
                           .arg(size.noteLines)
                           .arg(size.masterRows);
  return generatedFolder(name, data::kPreprintDb,
                         [&](const QString& path) { generatePreprintDb(path, size); });
}

void generateSecondDb(const QString& path, const DataSize& size) {
  std::mt19937 random(20240103);
  auto db = startBulkLoad(path, size);
  insertNoteLines(*db, "shdmx", size.noteLines, size.masterRows, size.masterRows, text("已打印"),
                  random);
  db->commit();
  db->scalar("PRAGMA journal_mode=WAL");
}

QString secondDbFolder(const DataSize& size) {
  const QString name = QString("second-v%1-notes%2-rows%3")
                           .arg(kFormatVersion)
                           .arg(size.noteLines)
                           .arg(size.masterRows);
  return generatedFolder(name, data::kSecondDb,
                         [&](const QString& path) { generateSecondDb(path, size); });
}


// Made afresh at each call, so nothing an earlier benchmark wrote remains; the path is the same
// each time, so a folder obtained before is emptied too.
QString emptyDataFolder() {
  const QString folder = benchRoot() + "/empty";
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  for (const char* file : {data::kMainDb, data::kSecondDb, data::kPreprintDb, data::kRecipientDb}) {
    db::Database::open(folder + "/" + file);
  }
  return folder;
}

namespace {

// Runs sql `times` times in one sqlite3 shell (output thrown away); its wall time in ms, or a
// negative value when there is no shell. The shell stops at the first statement that fails, and
// that failure is thrown (std::runtime_error with the shell's message): a floor never times one.
double shellRun(const QString& file, const QString& sql, int times, bool writes) {
  QProcess shell;
  QElapsedTimer timer;
  timer.start();
  QStringList arguments{"-bail"};
  if (!writes) arguments << "-readonly";
  shell.start("sqlite3", arguments << file);
  if (!shell.waitForStarted()) return -1;
  // Writes as the program's connections make them: each commit on the disk before it returns.
  QString script = ".load " + QCoreApplication::applicationDirPath() + "/ledger_val\n" +
                   (writes ? "PRAGMA synchronous=FULL;\n" : "") + ".output /dev/null\n";
  for (int i = 0; i < times; ++i) script += sql + ";\n";
  shell.write(script.toUtf8());
  // The shell ends at the end of its input; without this the wait below, which has no time limit,
  // would never return.
  shell.closeWriteChannel();
  shell.waitForFinished(-1);
  const double ms = timer.nsecsElapsed() / 1e6;
  const QByteArray errors = shell.readAllStandardError().trimmed();
  // Any text on the error channel counts as a failure too, even with exit code 0.
  if (shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0 || !errors.isEmpty()) {
    throw std::runtime_error("the sqlite3 shell failed on " + file.toStdString() + ": " +
                             errors.toStdString());
  }
  return ms;
}

}  // namespace

// Milliseconds for one run of `sql` without the shell's own start, or -1 without a shell. With
// `writes` the statement really changes `file`, several hundred times or more for a fast one, so
// it has to bear repeating.
double shellMs(const QString& file, const QString& sql, bool writes) {
  shellRun(file, sql, 1, writes);  // warm
  const double one = shellRun(file, sql, 1, writes);
  if (one < 0) return -1;
  // The runs' own time, apart from the shell's start, decides how many make a tenth of a second.
  const double each = std::max((shellRun(file, sql, 21, writes) - one) / 20, 0.05);
  // If one run takes 12 ms with the start and 21 runs take 52 ms, each costs 2 ms and a batch is
  // 50. The 0.05 floor prevents a division by zero or a negative; the limits hold slow statements
  // to 3 and fast ones to 1000.
  const int times = std::clamp(int(100 / each), 3, 1000);
  // Batches of `times` runs, each less a shell that runs nothing started beside it: the median of
  // the batches' time a run.
  std::vector<double> perRun;
  // An odd number of batches, so the middle one after sorting is a true median.
  for (int i = 0; i < 7; ++i) {
    const double idle = shellRun(file, "select 1", 1, writes);
    perRun.push_back((shellRun(file, sql, times + 1, writes) - idle) / times);
  }
  std::sort(perRun.begin(), perRun.end());
  return perRun[perRun.size() / 2];
}

long currentRssKb() { return statusKb("VmRSS"); }
long peakRssKb() { return statusKb("VmHWM"); }

void resetPeakRss() {
  std::ofstream clear("/proc/self/clear_refs");
  // Writing 5 here makes Linux set the peak back to the present resident size. A failed write goes
  // unreported, and peakRssKb() then still includes earlier peaks.
  clear << "5";
}

// The application folder is set before the database is opened, because the file is opened by its
// bare name. A failed copy throws before that setting is touched.
DatabaseCopy::DatabaseCopy() {
  const QString source = benchDataFolder() + "/" + data::kMainDb;
  if (!QFile::copy(source, dir_.filePath(data::kMainDb))) throw std::runtime_error("copy failed");
  platform::setAppFolder(dir_.path());
  auto database = db::Database::open(data::kMainDb);
  // Replaces the generated quantities of 0 to 5000 in the first 1000 rows, whose item numbers are
  // then collected in row order; a smaller table gives fewer.
  database->exec("update kcb set sl = '1000000000' where rowid <= 1000");
  db::Statement numbers(*database, "select hh from kcb where rowid <= 1000 order by rowid");
  while (numbers.step()) itemNumbers << numbers.text(0);
}

// The setting belongs to the whole process, so another copy still alive would lose its folder
// here.
DatabaseCopy::~DatabaseCopy() { platform::setAppFolder(QString()); }

// Counts in whichever application folder is set at the time of the call. A table name cannot be
// bound as a parameter, so it is joined into the text.
qint64 DatabaseCopy::rowsOf(const QString& table) const {
  return db::Database::open(data::kMainDb)->scalar("select count(*) from " + table).toLongLong();
}

namespace {

int printStatement(unsigned, void*, void* statement, void*) {
  // The text has the bound values filled in and belongs to the caller, hence sqlite3_free. It is
  // null when memory runs out, and freeing null does nothing.
  char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
  if (sql) fprintf(stderr, "%s\n", sql);
  sqlite3_free(sql);
  return 0;
}

// SQLite calls this for each connection as it opens, as it would an extension's entry point; any
// result but SQLITE_OK would make the opening fail.
int traceConnection(sqlite3* db, const char**, const void*) {
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &printStatement, nullptr);
  return SQLITE_OK;
}

}  // namespace

int runWithWindows(int argc, char** argv) {
  // Must come before QApplication is constructed, which picks the platform; a value already set is
  // kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // LEDGER_BENCH_STATEMENTS: every statement of every connection printed as it starts.
  if (qEnvironmentVariableIsSet("LEDGER_BENCH_STATEMENTS")) {
    // Reaches connections opened from now on in this process, not the sqlite3 shells, which are
    // processes of their own. The cast is needed because SQLite declares the parameter as a
    // function without arguments.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&traceConnection));
  }
  // Qt takes its own options out of argv first and the benchmark library then takes its own, so
  // what is left over is unknown to both and ends the run with 1.
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
