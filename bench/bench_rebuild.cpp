// A rebuild of the toolbar with 100 entries (the rebuild after a change of the
// layout preferences), on a shown window in a program directory of its own:
// every entry has a program file of its own, a PE file the icon comes from.
// Measured alone and together with the repaint that follows it.

#include "app/SharedState.h"
#include "platform/base/Seam.h"
#include "platform/forms/Style.h"
#include "platform/system/ProgramPath.h"
#include "toolbar/Mainwin.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kEntries = 100;

// The program directory and the toolbar window built in it.
class TToolbar {
 public:
  TToolbar() : path_(dir_.filePath(QStringLiteral("kelpdock"))), seam_(path_) {
    const QString library = QStringLiteral(KD_BIN_DIR "/KDICOLIB.DLL");
    QByteArray ini =
        "[Settings]\nWindowPlacement=3\n[AppsInfo]\nTotalNumber=" + QByteArray::number(kEntries) + "\n";
    for (int k = 1; k <= kEntries; ++k) {
      const QString program = dir_.filePath(QStringLiteral("APP%1.EXE").arg(k, 3, 10, QLatin1Char('0')));
      if (!QFile::copy(library, program)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(library));
        std::exit(1);
      }
      ini += "[App" + QByteArray::number(k) + "]\nAppCaption=Application " + QByteArray::number(k) +
             "\nAppFileName=" + program.toUtf8() + "\nAppFileIconIndex=" + QByteArray::number(k % 16) + "\n";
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
    if (window_->EntryButtons().size() != kEntries) {
      std::fprintf(stderr, "the toolbar has %lld buttons\n", qlonglong(window_->EntryButtons().size()));
      std::exit(1);
    }
  }

  TMainWindowDlg& Window() { return *window_; }

 private:
  QTemporaryDir dir_;
  TFixedProgramPath path_;
  ScopedOverride<IProgramPath> seam_;
  std::unique_ptr<TMainWindowDlg> window_;
};

// Made on first use, gone before the application object is.
std::unique_ptr<TToolbar> toolbar;

TToolbar& Toolbar() {
  if (!toolbar) {
    toolbar = std::make_unique<TToolbar>();
  }
  return *toolbar;
}

void RebuildToolBarOf100Entries(benchmark::State& state) {
  TMainWindowDlg& window = Toolbar().Window();
  for (auto _ : state) {
    window.RebuildToolBar(4);
  }
  QApplication::processEvents();
}
BENCHMARK(RebuildToolBarOf100Entries)->Unit(benchmark::kMillisecond);

void RebuildAndRepaintToolBarOf100Entries(benchmark::State& state) {
  TMainWindowDlg& window = Toolbar().Window();
  for (auto _ : state) {
    window.RebuildToolBar(4);
    QApplication::processEvents();  // the posted events and the repaint
  }
}
BENCHMARK(RebuildAndRepaintToolBarOf100Entries)->Unit(benchmark::kMillisecond);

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
