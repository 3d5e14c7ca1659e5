// The customer query form searching 100,000 customers by their pinyin initials: the time from
// the click on "公司名称简码查找(&J)" until the grid holds its first rows and the boxes show the
// first match (target: under 0.2 s).
//
// Patterns: a city's initials (one customer in ten matches, the first at once), a rarer one, one
// company whose row lies near the end of the table (the search reads almost every row), and one
// that matches nothing (every row read, then the question answered and the whole list restored).
#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QPushButton>
#include <QTableView>

#include "bench_data.h"
#include "customers/customer_query_form.h"
#include "platform/appfolder.h"
#include "platform/ui/prompts.h"

namespace {

const char* const kPatterns[] = {"bj", "szhh", "xmbtjdsbgs", "qqqq"};

void BM_InitialsSearchFirstRows(benchmark::State& state) {
  static const QString folder = bench::benchDataFolder();
  platform::setAppFolder(folder);
  ui::ScriptedPrompts prompts;  // the no-match question takes its default answer
  const QString pattern = QString::fromLatin1(kPatterns[state.range(0)]);
  state.SetLabel(pattern.toStdString());

  auto& form = ui::form<customers::CustomerQueryForm>();
  auto* search = form.ctl<QPushButton>("Command3");
  QAbstractItemModel* grid = form.ctl<QTableView>("DataGrid1")->model();
  int rows = 0;
  for (auto _ : state) {
    form.setText("Text19", pattern);
    search->click();
    rows = grid->rowCount();
    benchmark::DoNotOptimize(grid->index(0, 0).data());
    benchmark::DoNotOptimize(form.text("Text1"));
  }
  state.counters["first_rows"] = rows;
  state.counters["questions"] = double(prompts.asked.size()) / double(state.iterations());
  form.unload();
  QApplication::processEvents();
}
BENCHMARK(BM_InitialsSearchFirstRows)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
