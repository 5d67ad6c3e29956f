// Opening the Remove and Change Order dialogs on a list of 100 entries (what
// the user waits for after the click: the dialog built and its list filled),
// and one move of a button with the mouse (the new order written as one
// replacement of kelpdock.ini, then the toolbar rebuilt).

#include "app/SharedState.h"
#include "platform/base/Seam.h"
#include "platform/forms/Style.h"
#include "platform/system/ProgramPath.h"
#include "toolbar/Chgorder.h"
#include "toolbar/Dragmove.h"
#include "toolbar/Mainwin.h"
#include "toolbar/Remove.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kEntries = 100;

class TToolbar {
 public:
  TToolbar() : path_(dir_.filePath(QStringLiteral("kelpdock"))), seam_(path_) {
    const QString program = dir_.filePath(QStringLiteral("APP.EXE"));
    if (!QFile::copy(QStringLiteral(KD_BIN_DIR "/KDICOLIB.DLL"), program)) {
      std::fprintf(stderr, "cannot copy the icon library\n");
      std::exit(1);
    }
    QByteArray ini = "[AppsInfo]\nTotalNumber=" + QByteArray::number(kEntries) + "\n";
    for (int k = 1; k <= kEntries; ++k) {
      ini += "[App" + QByteArray::number(k) + "]\nAppCaption=Application " + QByteArray::number(k) +
             "\nAppFileName=" + program.toUtf8() + "\nAppFileIconIndex=" + QByteArray::number(k % 16) +
             "\nAppCommandLine= -n " + QByteArray::number(k) + "\n";
    }
    QFile file(dir_.filePath(QStringLiteral("kelpdock.ini")));
    if (!file.open(QIODevice::WriteOnly) || file.write(ini) != ini.size()) {
      std::exit(1);
    }
    file.close();
    InitSharedState();
    window_ = std::make_unique<TMainWindowDlg>();
    window_->show();
    QApplication::processEvents();
  }

  TMainWindowDlg& Window() { return *window_; }

 private:
  QTemporaryDir dir_;
  TFixedProgramPath path_;
  ScopedOverride<IProgramPath> seam_;
  std::unique_ptr<TMainWindowDlg> window_;
};

std::unique_ptr<TToolbar> toolbar;

TToolbar& Toolbar() {
  if (!toolbar) {
    toolbar = std::make_unique<TToolbar>();
  }
  return *toolbar;
}

void OpenRemoveDialogOf100Entries(benchmark::State& state) {
  TMainWindowDlg& window = Toolbar().Window();
  for (auto _ : state) {
    TRemoveAppDlg dialog(&window);
    benchmark::DoNotOptimize(&dialog);
  }
}
BENCHMARK(OpenRemoveDialogOf100Entries)->Unit(benchmark::kMillisecond);

void OpenChangeOrderDialogOf100Entries(benchmark::State& state) {
  TMainWindowDlg& window = Toolbar().Window();
  for (auto _ : state) {
    TChangeOrderDlg dialog(&window);
    benchmark::DoNotOptimize(&dialog);
  }
}
BENCHMARK(OpenChangeOrderDialogOf100Entries)->Unit(benchmark::kMillisecond);

// The first entry to the last place and back, as two moves with the mouse.
void MoveAButtonAmong100Entries(benchmark::State& state) {
  TMainWindowDlg& window = Toolbar().Window();
  for (auto _ : state) {
    MoveEntry(window, 1, kEntries);
    MoveEntry(window, kEntries, 1);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(MoveAButtonAmong100Entries)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  ApplyClassicLook(app);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  toolbar.reset();
  return 0;
}
