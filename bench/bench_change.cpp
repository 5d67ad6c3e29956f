// Opening the Remove and Change Order dialogs on a list of 100 entries (what
// the user waits for after the click: the dialog built and its list filled),
// and one move of a button with the mouse (the new order written as one
// replacement of kelpdock.ini, then the toolbar rebuilt). Each against its
// floor in the same run, turn by turn (FloorTurns.h): a plain dialog of the
// same size holding a list of the same 100 captions; for the move, writing
// the very bytes the move wrote safely beside the file.

#include "BenchToolbar.h"
#include "FloorTurns.h"
#include "app/AppEntries.h"
#include "platform/files/IniFile.h"
#include "toolbar/Chgorder.h"
#include "toolbar/Dragmove.h"
#include "toolbar/Remove.h"

#include <QDialog>
#include <QListWidget>

namespace {

// A dialog of `size` whose list holds the entries' captions.
void FloorDialog(QWidget* owner, QSize size) {
  QDialog dialog(owner);
  dialog.resize(size);
  auto* list = new QListWidget(&dialog);
  list->setGeometry(8, 8, size.width() - 100, size.height() - 16);
  for (const QString& caption : ReadAppCaptions()) {
    new QListWidgetItem(caption, list);
  }
  list->setCurrentRow(0);
  benchmark::DoNotOptimize(&dialog);
}

template <class Dialog>
void OpenDialogOf100Entries(benchmark::State& state) {
  TMainWindowDlg& window = BenchToolbar();
  const QSize size = Dialog(&window).size();
  floorturns::AgainstFloor(
      state,
      [&] {
        Dialog dialog(&window);
        benchmark::DoNotOptimize(&dialog);
      },
      [&] { FloorDialog(&window, size); });
}

void OpenRemoveDialogOf100Entries(benchmark::State& state) { OpenDialogOf100Entries<TRemoveAppDlg>(state); }
BENCHMARK(OpenRemoveDialogOf100Entries)->UseManualTime()->Unit(benchmark::kMillisecond);

void OpenChangeOrderDialogOf100Entries(benchmark::State& state) {
  OpenDialogOf100Entries<TChangeOrderDlg>(state);
}
BENCHMARK(OpenChangeOrderDialogOf100Entries)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first entry to the last place and back, as two moves with the mouse.
void MoveAButtonAmong100Entries(benchmark::State& state) {
  TMainWindowDlg& window = BenchToolbar();
  const QString path = IniFile->FileName();
  // Both moves write the file at its size: the floor writes these bytes twice.
  const QByteArray bytes = floorturns::ReadAll(path);
  floorturns::AgainstFloor(
      state,
      [&] {
        MoveEntry(window.Host(), 1, kBenchEntries);
        MoveEntry(window.Host(), kBenchEntries, 1);
      },
      [&] {
        floorturns::SafeReplace(path + ".floor", bytes);
        floorturns::SafeReplace(path + ".floor", bytes);
      });
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(MoveAButtonAmong100Entries)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunToolbarBenchmarks(argc, argv); }
