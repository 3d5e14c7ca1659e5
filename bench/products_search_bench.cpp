// Searching the product catalogue by initials over 100,000 products until the first rows show:
// the search itself, the product management form's search button and the catalogue picker's,
// each with a common text, a rarer one and a text that matches nothing (the whole table read).
// Target: under 0.2 s from the click to the first rows on screen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>

#include "bench_data.h"
#include "platform/appfolder.h"
#include "platform/db/datasource.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "products/catalogue.h"
#include "products/pmgg2.h"
#include "pickers/pmggxz.h"
#include "data/files.h"

namespace {

// Search texts: a tenth of the products, a twentieth, and none.
const char* const kTexts[] = {"LS", "lhjxc", "YY"};

void useFullData() {
  static const QString folder = bench::benchDataFolder();
  platform::setAppFolder(folder);
}

// Reads what a grid shows on its first screen.
void readFirstScreen(QTableView* grid) {
  QAbstractItemModel* m = grid->model();
  for (int r = 0; r < std::min(30, m->rowCount()); ++r) {
    for (int c = 0; c < m->columnCount(); ++c) benchmark::DoNotOptimize(m->index(r, c).data());
  }
  QApplication::processEvents();
}

void BM_SearchFirstRows(benchmark::State& state) {
  useFullData();
  db::DataSource list(data::kMainDb);
  list.open(products::kAllProducts);
  const QString text = QString::fromLatin1(kTexts[state.range(0)]);
  for (auto _ : state) {
    products::searchByInitials(list, text);
    benchmark::DoNotOptimize(list.rows(0, 30));
  }
  state.SetLabel(text.toStdString());
}
BENCHMARK(BM_SearchFirstRows)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_ManagementFormOpen(benchmark::State& state) {
  useFullData();
  for (auto _ : state) {
    auto& f = ui::form<products::Pmgg2>();
    f.show();
    readFirstScreen(f.ctl<QTableView>("DataGrid1"));
    state.PauseTiming();
    f.unload();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ManagementFormOpen)->Unit(benchmark::kMillisecond);

// A search button of form F: click to first rows shown (a text without a match is answered No,
// which lists the whole catalogue again).
template <class F>
void searchFromForm(benchmark::State& state, const char* searchBox, void (F::*search)()) {
  useFullData();
  ui::ScriptedPrompts script;
  F& f = ui::form<F>();
  f.show();
  f.setText(searchBox, QString::fromLatin1(kTexts[state.range(0)]));
  for (auto _ : state) {
    script.answer(ui::Answer::No);
    (f.*search)();
    readFirstScreen(f.template ctl<QTableView>("DataGrid1"));
  }
  state.SetLabel(kTexts[state.range(0)]);
  f.unload();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_ManagementFormSearch(benchmark::State& state) {
  searchFromForm<products::Pmgg2>(state, "Text9", &products::Pmgg2::Command7_Click);
}
BENCHMARK(BM_ManagementFormSearch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_PickerSearch(benchmark::State& state) {
  searchFromForm<pickers::Pmggxz>(state, "Text5", &pickers::Pmggxz::search);
}
BENCHMARK(BM_PickerSearch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
