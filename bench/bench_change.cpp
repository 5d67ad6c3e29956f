// Opening the Remove and Change Order dialogs on a list of 100 entries (what
// the user waits for after the click: the dialog built and its list filled),
// and one move of a button with the mouse (the new order written as one
// replacement of kelpdock.ini, then the toolbar rebuilt).

#include "BenchToolbar.h"
#include "toolbar/Chgorder.h"
#include "toolbar/Dragmove.h"
#include "toolbar/Remove.h"

namespace {

void OpenRemoveDialogOf100Entries(benchmark::State& state) {
  TMainWindowDlg& window = BenchToolbar();
  for (auto _ : state) {
    TRemoveAppDlg dialog(&window);
    benchmark::DoNotOptimize(&dialog);
  }
}
BENCHMARK(OpenRemoveDialogOf100Entries)->Unit(benchmark::kMillisecond);

void OpenChangeOrderDialogOf100Entries(benchmark::State& state) {
  TMainWindowDlg& window = BenchToolbar();
  for (auto _ : state) {
    TChangeOrderDlg dialog(&window);
    benchmark::DoNotOptimize(&dialog);
  }
}
BENCHMARK(OpenChangeOrderDialogOf100Entries)->Unit(benchmark::kMillisecond);

// The first entry to the last place and back, as two moves with the mouse.
void MoveAButtonAmong100Entries(benchmark::State& state) {
  TMainWindowDlg& window = BenchToolbar();
  for (auto _ : state) {
    MoveEntry(window.Host(), 1, kBenchEntries);
    MoveEntry(window.Host(), kBenchEntries, 1);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(MoveAButtonAmong100Entries)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunToolbarBenchmarks(argc, argv); }
