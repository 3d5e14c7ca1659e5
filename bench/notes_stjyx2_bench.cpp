// Delivery note format two over a large database: opening the form, and printing and saving a
// five-line note (on the recording printer, so the printer's own time is not counted).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>

#include "notes/delivery/stjyx2.h"
#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/print/printer.h"
#include "platform/ui/prompts.h"

namespace {

constexpr int kNoteRows = 1'000'000;
constexpr int kCustomers = 100'000;
constexpr int kItems = 100'000;

void fill(sqlite3* db, const char* sql, int rows, const std::function<void(sqlite3_stmt*, int)>& bind) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  for (int i = 0; i < rows; ++i) {
    bind(stmt, i);
    sqlite3_step(stmt);
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
}

void text(sqlite3_stmt* s, int index, const QByteArray& value) {
  sqlite3_bind_text(s, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
}

// The application folder with a main database of the benchmark's size.
class BigDatabase {
 public:
  BigDatabase() {
    platform::setAppFolder(dir_.path());
    auto database = db::Database::open(db::kMainDb);
    sqlite3* h = database->handle();
    sqlite3_exec(h, "begin", nullptr, nullptr, nullptr);
    fill(h, "insert into khb (gsmc, dzh, lxr, gsmczmjc) values (?, ?, ?, ?)", kCustomers,
         [](sqlite3_stmt* s, int i) {
           text(s, 1, QStringLiteral("客户公司%1").arg(i).toUtf8());
           text(s, 2, QStringLiteral("地址%1号").arg(i).toUtf8());
           text(s, 3, "联系人");
           text(s, 4, QStringLiteral("KHGS%1").arg(i).toUtf8());
         });
    fill(h, "insert into kcb (kcxtbh, hh, pm, gg, dw, sl, dj, je, bz, kczjm) values "
            "('1', ?, ?, ?, '个', '1000000000', '2.5', 0, '', 'CP')",
         kItems, [](sqlite3_stmt* s, int i) {
           text(s, 1, QStringLiteral("H%1").arg(i, 6, 10, QChar('0')).toUtf8());
           text(s, 2, QStringLiteral("产品%1").arg(i).toUtf8());
           text(s, 3, QStringLiteral("规格%1").arg(i % 50).toUtf8());
         });
    fill(h, "insert into ckb values (?, ?, '客户公司1', '2024-05-01', 'dz', 'shch', '现付', 'lxr', "
            "'hthm', 'shfs', 'lxdh', ?, '产品', '规格', '个', '3', '2.5', '7.5', '', 'cbj', 'ys', "
            "'zk', '张三', '已打印', 'by1', 'by2', 'by3', 'by4', 'by5', 'by6', 'by7', 'by8', "
            "'by9', 'by10')",
         kNoteRows, [](sqlite3_stmt* s, int i) {
           const QByteArray number = QByteArray::number(i / 5 + 1);
           text(s, 1, number);
           text(s, 2, number);
           text(s, 3, QStringLiteral("H%1").arg(i % kItems, 6, 10, QChar('0')).toUtf8());
         });
    sqlite3_exec(h, "commit", nullptr, nullptr, nullptr);
    noteRows = database->scalar("select count(*) from ckb").toLongLong();
    customers = database->scalar("select count(*) from khb").toLongLong();
    items = database->scalar("select count(*) from kcb").toLongLong();
  }
  qint64 noteRows = 0, customers = 0, items = 0;
  ~BigDatabase() { platform::setAppFolder(QString()); }

 private:
  QTemporaryDir dir_;
};

BigDatabase& bigDatabase() {
  static BigDatabase big;
  return big;
}

void recordingPrinter() {
  print::setPrinterFactory([](const QString&) { return std::make_unique<print::RecordingPrinter>(); });
}

void counters(benchmark::State& state) {
  state.counters["ckb"] = double(bigDatabase().noteRows);
  state.counters["khb"] = double(bigDatabase().customers);
  state.counters["kcb"] = double(bigDatabase().items);
}

void BM_OpenStjyx2(benchmark::State& state) {
  counters(state);
  for (auto _ : state) {
    notes::Stjyx2& form = ui::form<notes::Stjyx2>();
    form.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(form.text("Text42"));
    state.PauseTiming();
    form.unload();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenStjyx2)->Unit(benchmark::kMillisecond);

void BM_PrintAndSaveFiveLines(benchmark::State& state) {
  counters(state);
  recordingPrinter();
  ui::ScriptedPrompts prompts;
  notes::Stjyx2& form = ui::form<notes::Stjyx2>();
  form.show();
  QApplication::processEvents();
  int note = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int k = 1; k <= 5; ++k) {
      const shared::LineBoxes& b = shared::standardNoteLines()[size_t(k - 1)];
      form.setText(b.hh, QStringLiteral("H%1").arg((note * 5 + k) * 7 % kItems, 6, 10, QChar('0')));
      form.setText(b.nameSpec, QStringLiteral("产品"));
      form.setText(b.qty, QStringLiteral("2"));
      form.setText(b.price, QStringLiteral("2.5"));
    }
    form.setText("Text62", QStringLiteral("现付"));
    prompts.answer(ui::Answer::Yes);
    ++note;
    state.ResumeTiming();
    form.ctl<QAbstractButton>("Command16")->click();
  }
  if (prompts.messages().size() != size_t(note)) state.SkipWithError("the note was refused");
  form.unload();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  print::setPrinterFactory(nullptr);
}
BENCHMARK(BM_PrintAndSaveFiveLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
