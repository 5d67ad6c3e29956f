// A rebuild of the toolbar with 100 entries (the rebuild after a change of the
// layout preferences), on a shown window in a program directory of its own:
// every entry has a program file of its own, a PE file the icon comes from.
// Measured alone and together with the repaint that follows it.

#include "BenchToolbar.h"

namespace {

void RebuildToolBarOf100Entries(benchmark::State& state) {
  TMainWindowDlg& window = BenchToolbar();
  for (auto _ : state) {
    window.RebuildToolBar(4);
  }
  QApplication::processEvents();
}
BENCHMARK(RebuildToolBarOf100Entries)->Unit(benchmark::kMillisecond);

void RebuildAndRepaintToolBarOf100Entries(benchmark::State& state) {
  TMainWindowDlg& window = BenchToolbar();
  for (auto _ : state) {
    window.RebuildToolBar(4);
    QApplication::processEvents();  // the posted events and the repaint
  }
}
BENCHMARK(RebuildAndRepaintToolBarOf100Entries)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunToolbarBenchmarks(argc, argv); }
