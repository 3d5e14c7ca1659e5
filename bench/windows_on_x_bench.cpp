// Windows on the X screen, timed where the tests only check that it happens (tests/platform/
// ui_window_manager_test, tests/app/app_random_forms_test), each beside its floor in the same run:
//
// - BM_ManagerWait: a window hidden and shown again, 40 times: the program's wait for the window
//   manager (ui::awaitWithdrawn, ui::awaitManaged) beside the manager's own time, as a client of
//   its own sees it asking the window's WM_STATE without pause (support/manager_watch.h). wait_ms
//   and manager_ms are medians, ratio = wait / manager; beyond_ms (median) and beyond_max_ms: how
//   long after the manager's change a wait ended (goal: within two frames, 33 ms).
// - BM_FormOnScreen: every registered form opened, from its show to its pixels standing on the X
//   screen as it paints itself (support/screen_check.h), beside its floor: a bare Qt window of the
//   same size shown and checked the same way, after each form. form_ms and bare_ms are medians,
//   ratio = form / bare; form_max_ms and bare_max_ms the slowest.
//
// Runs on a virtual X server with a window manager, as the X tests do:
//   scripts/under-x.sh build/bench/windows_on_x_bench
// (elsewhere it says so and measures nothing).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/appfolder.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/form_names.h"
#include "platform/ui/prompts.h"
#include "platform/ui/window_manager.h"
#include "support/manager_watch.h"
#include "support/screen_check.h"

namespace {

using testing_support::Clock;
using Ms = std::chrono::duration<double, std::milli>;

double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool onX(benchmark::State& state) {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) return true;
  state.SkipWithError("runs on the X platform: scripts/under-x.sh build/bench/windows_on_x_bench");
  return false;
}

void BM_ManagerWait(benchmark::State& state) {
  if (!onX(state)) return;
  if (!testing_support::ManagerScreen().manager()) {
    state.SkipWithError("no window manager runs");
    return;
  }
  QWidget w;
  w.resize(240, 120);
  w.show();
  ui::awaitManaged(w);
  testing_support::StateWatch watch(xcb_window_t(w.winId()));
  std::vector<double> waits, needs, beyond;
  for (auto _ : state) {
    for (const bool show : {false, true}) {
      const auto asked = Clock::now();
      w.setVisible(show);
      show ? ui::awaitManaged(w) : ui::awaitWithdrawn(w);
      const Ms took = Clock::now() - asked;
      const auto changed = watch.became(show, asked);
      if (!changed) {
        state.SkipWithError("the manager did not carry a change out");
        return;
      }
      const Ms need = *changed - asked;
      waits.push_back(took.count());
      needs.push_back(need.count());
      beyond.push_back(std::max(0.0, (took - need).count()));
    }
  }
  state.counters["wait_ms"] = median(waits);
  state.counters["manager_ms"] = median(needs);
  state.counters["ratio"] = median(waits) / std::max(median(needs), 0.001);
  state.counters["beyond_ms"] = median(beyond);
  state.counters["beyond_max_ms"] = *std::max_element(beyond.begin(), beyond.end());
  w.hide();
  ui::awaitWithdrawn(w);
}
BENCHMARK(BM_ManagerWait)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// Shows what `show` opens and returns the ms from its first window's show to all its windows on
// the screen as they paint themselves (-1: one was not).
template <class Show>
double msUntilOnScreen(Show show) {
  bool lost = false;
  testing_support::ScreenCheck check([&lost](const std::string&) { lost = true; });
  show();
  while (check.waiting()) QApplication::processEvents(QEventLoop::AllEvents, 1);
  return lost || check.windows == 0 ? -1 : double(check.slowest);
}

void BM_FormOnScreen(benchmark::State& state) {
  if (!onX(state)) return;
  QTemporaryDir folder;
  platform::setAppFolder(folder.path());
  ui::ScriptedPrompts prompts;  // questions a form asks as it opens answered at once
  ui::setPrompts(&prompts);
  app::prepareDataFiles();
  const auto closeForms = [] {
    for (int round = 0; round < 5; ++round) {
      bool any = false;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* f = qobject_cast<ui::Form*>(w); f && f->isVisible()) {
          f->unload();
          any = true;
        }
      }
      QApplication::processEvents();
      if (!any) break;
    }
  };
  std::vector<double> forms, bare;
  int lost = 0;
  for (auto _ : state) {
    for (const QString& name : ui::registeredFormNames()) {
      QSize size;
      const double form = msUntilOnScreen([&] {
        ui::FormRegistry::open(name, false);
        if (QWidget* w = QApplication::activeWindow()) size = w->size();
      });
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<ui::Form*>(w); f && f->isVisible() && f->objectName() == name) size = f->size();
      closeForms();
      QWidget floor;
      floor.setWindowTitle(name);
      floor.resize(size.isValid() ? size : QSize(640, 480));
      const double plain = msUntilOnScreen([&] { floor.show(); });
      floor.hide();
      if (form < 0 || plain < 0) {
        ++lost;
        continue;
      }
      forms.push_back(form);
      bare.push_back(plain);
    }
  }
  ui::setPrompts(nullptr);
  const std::string lostText = std::to_string(lost) + " windows did not stand on the screen as they paint themselves";
  if (lost) state.SkipWithError(lostText.c_str());
  state.counters["form_ms"] = median(forms);
  state.counters["bare_ms"] = median(bare);
  state.counters["ratio"] = median(forms) / std::max(median(bare), 0.001);
  state.counters["form_max_ms"] = forms.empty() ? -1 : *std::max_element(forms.begin(), forms.end());
  state.counters["bare_max_ms"] = bare.empty() ? -1 : *std::max_element(bare.begin(), bare.end());
  state.counters["forms"] = double(forms.size());
}
BENCHMARK(BM_FormOnScreen)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  ui::Application app(argc, argv);
  app::setUpLook();  // the program's fonts and style, as its windows paint
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
