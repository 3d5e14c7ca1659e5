// The delivery-note lookups over 1,000,000 notes of shb and 1,000,000 lines of shdmx: each search
// and query from the click until the form shows its first rows (按公司名称查询 by company and
// dates, 按编号查询 by part of a number, 送货单查询's list and its total, 送货单作废与恢复 by
// number and its void), each beside the same plain SQL through the C API on the same file
// (counters as shell_compare.h says; target: a ratio of at most 1.5). Then the list of about
// 100,000 notes shown (target: under 1 s, under 100 MB more memory) and its export beside
// libxlsxwriter alone writing the same cells (target: under 3 s, memory flat, a ratio of at most
// 1.3); and the recipient picker opened over as many customers as notes, beside the same over a
// file of the first page of them (target: at most 1.5).
//
// The file is generated once under /tmp/ledger-bench/lookup-1-<rows>/: LEDGER_BENCH_ROWS notes
// (1,000,000 unless it says otherwise) of 1,000 customers over ten years (one in ten void), half
// as many notes of two lines in shdmx.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <algorithm>
#include <vector>

#include "bench_data.h"
#include "data/tables.h"
#include "lookup/abhcx.h"
#include "lookup/shdcx.h"
#include "lookup/shdcx2.h"
#include "lookup/shdzf.h"
#include "pickers/xzgsmc.h"
#include "platform/appfolder.h"
#include "data/files.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/ui/cellgrid.h"
#include "platform/ui/prompts.h"
#include "shell_compare.h"
#include "xlsx_floor.h"

namespace {

const int kNotes = bench::benchRows();

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Recipient companies 1 to n into the application folder's recipient file.
void addRecipients(int n) {
  db::Database::open(data::kRecipientDb)
      ->exec(QString("insert into khb (gsmc, dzh, lxr, gsmczmjc) with recursive n(k) as "
                     "(select 1 union all select k + 1 from n where k < %1) "
                     "select '收件公司' || k, '地址' || k, '李娜', 'sjgs' || k from n")
                 .arg(n));
}

// The folder of the generated file, made the application folder.
QString dataFolder() {
  static const QString folder = [] {
    const QString path = bench::benchRoot() + QStringLiteral("/lookup-1-%1").arg(kNotes);
    if (!QFile::exists(path + "/done")) {
      QDir(path).removeRecursively();
      QDir().mkpath(path);
      platform::setAppFolder(path);
      auto database = db::Database::open(data::kSecondDb);
      db::Transaction t(*database);
      QStringList columns, values;
      for (const QString& c : data::tableDef("shb")->columns) {
        columns << c;
        const QString digit = c.right(1);
        if (c == "khmc") values << "'客户' || (k % 1000)";
        else if (c == "dz") values << "'地址' || (k % 1000)";
        else if (c == "shdhm") values << "k";
        else if (c == "rq") values << "date('2016-01-01', '+' || (k % 3650) || ' days')";
        else if (c == "hj") values << "k % 997";
        else if (c == "shrqm") values << "'张伟'";
        else if (c == "shdzt") values << "case when k % 10 = 0 then '已作废' else '已打印' end";
        else if (digit == "1" || digit == "2") values << QString("'%1-' || k").arg(c);
        else values << "''";
      }
      database->exec(QString("insert into shb (%1) with recursive n(k) as (select 1 union all "
                             "select k + 1 from n where k < %2) select %3 from n")
                         .arg(columns.join(","))
                         .arg(kNotes)
                         .arg(values.join(",")));
      database->exec(QString("insert into shdmx (shdhm, khmc, rq, hh, pm, gg, dw, sl, dj, je, shr, shdzt) "
                             "with recursive n(k) as (select 1 union all select k + 1 from n where k < %1) "
                             "select (k + 1) / 2, '客户' || (k % 1000), '2020-01-01', 'A' || k, '螺丝', 'M6', "
                             "'个', '1', '2', '2', '张伟', '已打印' from n")
                         .arg(kNotes));
      database->exec("insert into khb (gsmc, dzh, gsmczmjc) with recursive n(k) as (select 0 union all "
                     "select k + 1 from n where k < 999) select '客户' || k, '地址' || k, 'kh' || k from n");
      t.commit();
      addRecipients(kNotes);
      QFile done(path + "/done");
      done.open(QIODevice::WriteOnly);
    }
    return path;
  }();
  platform::setAppFolder(folder);
  return folder;
}

QString file() { return dataFolder() + "/" + data::kSecondDb; }

template <class F>
F& opened() {
  dataFolder();
  F& f = ui::form<F>();
  f.show();
  QApplication::processEvents();
  return f;
}

void click(ui::Form& f, const char* button) { f.ctl<QAbstractButton>(button)->click(); }

// The first screen of a grid read, as painting it does.
void readFirstRows(QAbstractItemModel* model) {
  for (int r = 0; r < std::min(30, model->rowCount()); ++r) {
    for (int c = 0; c < model->columnCount(); ++c) benchmark::DoNotOptimize(model->index(r, c).data());
  }
}

db::RecordSource companyQuery(const char* name, const char* from, const char* to) {
  db::RecordSource q{"shb", {}, {}};
  q.where("rq between ? and ?", {u(from), u(to)});
  q.where("khmc like ?", {"%" + u(name) + "%"});
  q.where("shdzt = ?", {u("已打印")});
  return q;
}

void BM_CompanyQuery(benchmark::State& state) {
  ui::ScriptedPrompts prompts;
  lookup::Shdcx& f = opened<lookup::Shdcx>();
  db::RecordSource q{"shb", {}, {}};
  q.where("khmc like ?", {u("%客户123%")});
  q.where("rq between ? and ?", {u("2020-03-01"), u("2020-03-31")});
  q.where("shdzt = ?", {u("已打印")});
  QAbstractItemModel* grid = f.ctl<QTableView>("DataGrid1")->model();
  bench::timed(state, file(), bench::plainSql(q), [&] {
    f.setText("Text7", u("客户123"));
    f.setText("DTPicker1", "2020-03-01");
    f.setText("DTPicker2", "2020-03-31");
    click(f, "Command2");
    readFirstRows(f.ctl<QTableView>("DataGrid1")->model());
  });
  benchmark::DoNotOptimize(grid);
  state.counters["rows"] = f.ctl<QTableView>("DataGrid1")->model()->rowCount();
  f.unload();
}
BENCHMARK(BM_CompanyQuery)->Unit(benchmark::kMillisecond)->Iterations(50);

// The same find right after another connection wrote a row of shb (a note saved meanwhile): the
// first find after a change checks the table's indexes again.
void BM_CompanyQueryAfterAWrite(benchmark::State& state) {
  ui::ScriptedPrompts prompts;
  lookup::Shdcx& f = opened<lookup::Shdcx>();
  auto other = db::Database::open(data::kSecondDb);
  std::vector<double> times;
  for (auto _ : state) {
    // A value that differs from the stored one: writing a row unchanged writes nothing.
    other->exec("update shb set shrqm = case shrqm when '张伟' then '李娜' else '张伟' end where rowid = 1");
    QElapsedTimer timer;
    timer.start();
    f.setText("Text7", u("客户123"));
    f.setText("DTPicker1", "2020-03-01");
    f.setText("DTPicker2", "2020-03-31");
    click(f, "Command2");
    readFirstRows(f.ctl<QTableView>("DataGrid1")->model());
    times.push_back(timer.nsecsElapsed() / 1e6);
  }
  std::sort(times.begin(), times.end());
  state.counters["ours_median_ms"] = times[times.size() / 2];
  f.unload();
}
BENCHMARK(BM_CompanyQueryAfterAWrite)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NumberSearch(benchmark::State& state) {
  ui::ScriptedPrompts prompts;
  lookup::Abhcx& f = opened<lookup::Abhcx>();
  db::RecordSource q{"shb", {}, {}};
  q.where("\"shdhm\" like ?", {u("%654321%")});
  bench::timed(state, file(), bench::plainSql(q), [&] {
    f.setText("Text7", "654321");
    click(f, "Command2");
    benchmark::DoNotOptimize(f.text("Text6"));
  });
  state.SetLabel(f.text("Text42").toStdString());
  f.unload();
}
BENCHMARK(BM_NumberSearch)->Unit(benchmark::kMillisecond)->Iterations(5);

// 数据导出专用查找: the list of a customer's notes of a year, its first rows shown.
void BM_NoteList(benchmark::State& state) {
  ui::ScriptedPrompts prompts;
  lookup::Shdcx2& f = opened<lookup::Shdcx2>();
  const db::RecordSource q = companyQuery("客户123", "2020-01-01", "2020-12-31");
  bench::timed(state, file(), bench::plainSql(q, "shdhm,khmc,rq,hj,shrqm"), [&] {
    f.setText("Text7", u("客户123"));
    f.setText("DTPicker1", "2020-01-01");
    f.setText("DTPicker2", "2020-12-31");
    click(f, "Command9");
    readFirstRows(&f.list());
  });
  state.counters["rows"] = f.list().rows() - 1;
  f.unload();
}
BENCHMARK(BM_NoteList)->Unit(benchmark::kMillisecond)->Iterations(5);

// 查找送货单: the list of a customer's notes of a year and its total, its first rows shown.
void BM_NoteListAndTotal(benchmark::State& state) {
  ui::ScriptedPrompts prompts;
  lookup::Shdcx2& f = opened<lookup::Shdcx2>();
  const db::RecordSource q = companyQuery("客户123", "2020-01-01", "2020-12-31");
  bench::timed(state, file(),
               bench::plainSql(q, "shdhm,khmc,rq,hj,shrqm") + ";" + bench::plainSql(q, "total(hj)"),
               [&] {
                 f.setText("Text7", u("客户123"));
                 f.setText("DTPicker1", "2020-01-01");
                 f.setText("DTPicker2", "2020-12-31");
                 click(f, "Command8");
                 readFirstRows(&f.list());
                 benchmark::DoNotOptimize(f.text("Text3"));
               });
  state.counters["rows"] = f.list().rows() - 1;
  f.unload();
}
BENCHMARK(BM_NoteListAndTotal)->Unit(benchmark::kMillisecond)->Iterations(5);

// The total of 查找送货单 alone: the list's notes found and summed, as each search does.
void BM_NoteListTotal(benchmark::State& state) {
  dataFolder();
  const db::RecordSource q = companyQuery("客户123", "2020-01-01", "2020-12-31");
  db::DataSource notes(data::kSecondDb);
  double total = 0;
  bench::timed(state, file(), bench::plainSql(q, "sum(hj)"), [&] {
    notes.open(q);
    total = notes.sum("hj");
  });
  benchmark::DoNotOptimize(total);
  state.counters["rows"] = notes.recordCount();
}
BENCHMARK(BM_NoteListTotal)->Unit(benchmark::kMillisecond)->Iterations(5);

// A note in the middle of shdmx.
QString middleNote() { return QString::number(kNotes / 4); }

void BM_VoidFind(benchmark::State& state) {
  ui::ScriptedPrompts prompts;
  lookup::Shdzf& f = opened<lookup::Shdzf>();
  bench::timed(state, file(), "select * from shdmx where val(shdhm) = " + middleNote(), [&] {
    f.setText("Text1", middleNote());
    click(f, "Command2");
    readFirstRows(f.ctl<QTableView>("DataGrid1")->model());
  });
  state.counters["rows"] = f.ctl<QTableView>("DataGrid1")->model()->rowCount();
  f.unload();
}
BENCHMARK(BM_VoidFind)->Unit(benchmark::kMillisecond)->Iterations(200);

// The find's own reading: the lines of the note listed and read as the grid reads them.
void BM_VoidFindLines(benchmark::State& state) {
  dataFolder();
  db::DataSource lines(data::kSecondDb);
  size_t rows = 0;
  bench::timed(state, file(), "select * from shdmx where val(shdhm) = " + middleNote(), [&] {
    lines.open(db::RecordSource{"shdmx"}.where("val(shdhm) = ?", {middleNote().toInt()}));
    rows = lines.rows(0, 200).size();
  });
  state.counters["rows"] = double(rows);
}
BENCHMARK(BM_VoidFindLines)->Unit(benchmark::kMillisecond)->Iterations(20);

// 送货单作废与恢复: the found note voided and restored in turn, from the click until the grid
// shows its lines with their new state, beside its floor: the same UPDATE in one transaction
// through the C API (the answers to the question and the message are scripted).
void BM_Void(benchmark::State& state) {
  ui::ScriptedPrompts prompts;
  lookup::Shdzf& f = opened<lookup::Shdzf>();
  f.setText("Text1", middleNote());
  click(f, "Command2");
  QAbstractItemModel* grid = f.ctl<QTableView>("DataGrid1")->model();
  const char* states[] = {"已作废", "已打印"};
  const char* buttons[] = {"Command5", "Command1"};
  std::vector<double> ours, floor;
  QStringList statements;
  int k = 0, unchanged = 0;
  try {
    bench::CApiFloor capi(file());
    for (auto _ : state) {
      const int turn = k++ % 2;
      QElapsedTimer timer;
      timer.start();
      click(f, buttons[turn]);
      readFirstRows(f.ctl<QTableView>("DataGrid1")->model());
      ours.push_back(timer.nsecsElapsed() / 1e6);
      state.PauseTiming();
      if (grid->index(0, 11).data().toString() != u(states[turn])) ++unchanged;
      statements = QStringList{"BEGIN IMMEDIATE",
                               QString("update shdmx set shdzt = '%1' where val(shdhm) = %2")
                                   .arg(u(states[turn]), middleNote()),
                               "COMMIT"};
      floor.push_back(capi.runMs(statements));
      state.ResumeTiming();
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  if (unchanged) state.SkipWithError("the grid did not show the new state");
  state.counters["rows"] = grid->rowCount();
  bench::reportAgainstFloor(state, file(), statements.join(";\n"), ours, floor, true);
  f.unload();
}
BENCHMARK(BM_Void)->Unit(benchmark::kMillisecond)->Iterations(200);

// 查找送货单 over every customer of about 100,000 notes (at 1,000,000): list and total shown.
void BM_List100k(benchmark::State& state) {
  ui::ScriptedPrompts prompts;
  lookup::Shdcx2& f = opened<lookup::Shdcx2>();
  bench::resetPeakRss();
  const long before = bench::currentRssKb();
  std::vector<double> ours;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    f.setText("Text7", "");
    f.setText("DTPicker1", "2019-01-01");
    f.setText("DTPicker2", "2020-02-10");
    click(f, "Command8");
    f.ctl<QTableView>("MS1")->viewport()->repaint();
    ours.push_back(timer.nsecsElapsed() / 1e6);
  }
  state.counters["ours_ms"] = bench::median(ours);
  state.counters["rows"] = f.list().rows() - 1;
  state.counters["peak_rss_rise_MB"] = (bench::peakRssKb() - before) / 1024.0;
  f.unload();
}
BENCHMARK(BM_List100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// The export of that list (确认导出) beside libxlsxwriter alone writing the same cells, interleaved:
// ours_ms and floor_ms the medians, ratio = ours / floor (target: at most 1.3; under 3 s, memory
// flat: peak_rss_rise_MB).
void BM_NoteListExport(benchmark::State& state) {
  ui::ScriptedPrompts prompts;
  lookup::Shdcx2& f = opened<lookup::Shdcx2>();
  f.setText("Text7", "");
  f.setText("DTPicker1", "2019-01-01");
  f.setText("DTPicker2", "2020-02-10");
  click(f, "Command8");
  const QString out = QDir::temp().filePath("ledger-lookup-bench.xlsx");
  const QString floorOut = QDir::temp().filePath("ledger-lookup-bench-floor.xlsx");
  f.setText("Text15", out);
  const db::RecordSource q = companyQuery("", "2019-01-01", "2020-02-10");
  const bench::Cells cells = bench::readCells(
      *db::Database::open(data::kSecondDb), bench::plainSql(q, "shdhm,khmc,rq,hj,shrqm"),
      {u("送货单号码"), u("客户名称"), u("送货日期"), u("合计"), u("送货人")});
  bench::resetPeakRss();
  const long before = bench::currentRssKb();
  std::vector<double> ours, floor;
  int failed = 0;
  for (auto _ : state) {
    prompts.clear();
    QFile::remove(out);
    QFile::remove(floorOut);
    QElapsedTimer timer;
    timer.start();
    click(f, "Command7");
    ours.push_back(timer.nsecsElapsed() / 1e6);
    if (prompts.messages().size() != 1 || !prompts.messages()[0].startsWith(u("数据成功导出"))) ++failed;
    floor.push_back(bench::writeCellsAlone(floorOut, cells));
    if (floor.back() < 0) ++failed;
  }
  if (failed) state.SkipWithError("an export failed");
  state.counters["rows"] = double(cells.size() - 1);
  state.counters["peak_rss_rise_MB"] = (bench::peakRssKb() - before) / 1024.0;
  state.counters["ours_ms"] = bench::median(ours);
  state.counters["floor_ms"] = bench::median(floor);
  state.counters["ratio"] = bench::median(ours) / bench::median(floor);
  QFile::remove(out);
  QFile::remove(floorOut);
  f.unload();
}
BENCHMARK(BM_NoteListExport)->Unit(benchmark::kMillisecond)->Iterations(9);

// 选择收件人公司名称 opened (until it shows its list and the current name) over as many customers
// as notes, beside the same opening over a file of the first page of the same customers (the
// rows the grid reads and shows: what differs is only the size of the table), interleaved:
// ours_ms and floor_ms the medians, ratio = ours / floor.
void BM_OpenXzgsmc(benchmark::State& state) {
  const QString page = bench::benchRoot() + "/recipients-page";
  if (!QFile::exists(page + "/done")) {
    QDir(page).removeRecursively();
    QDir().mkpath(page);
    platform::setAppFolder(page);
    addRecipients(200);
    QFile(page + "/done").open(QIODevice::WriteOnly);
  }
  const QString full = dataFolder();
  auto openOnce = [](const QString& folder) {
    platform::setAppFolder(folder);
    QElapsedTimer timer;
    timer.start();
    pickers::Xzgsmc& f = ui::form<pickers::Xzgsmc>();
    f.show();
    QApplication::processEvents();
    readFirstRows(f.ctl<QTableView>("DataGrid1")->model());
    benchmark::DoNotOptimize(f.text("Text1"));
    const double ms = timer.nsecsElapsed() / 1e6;
    f.unload();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    return ms;
  };
  std::vector<double> ours, floor;
  for (auto _ : state) {
    ours.push_back(openOnce(full));
    floor.push_back(openOnce(page));
  }
  platform::setAppFolder(full);
  state.counters["customers"] =
      db::Database::open(data::kRecipientDb)->scalar("select count(*) from khb").toDouble();
  state.counters["ours_ms"] = bench::median(ours);
  state.counters["floor_ms"] = bench::median(floor);
  state.counters["ratio"] = bench::median(ours) / bench::median(floor);
}
BENCHMARK(BM_OpenXzgsmc)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
