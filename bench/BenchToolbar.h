#pragma once

// What the toolbar benchmarks share: a shown toolbar window of 100 entries in
// a program directory of its own (every entry with a program file of its own,
// a PE file its icon comes from), made on first use and gone before the
// application object is; and the main that runs them.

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

constexpr int kBenchEntries = 100;

class TBenchToolbar {
 public:
  TBenchToolbar() : path_(dir_.filePath(QStringLiteral("kelpdock"))), seam_(path_) {
    const QString library = QStringLiteral(KD_BIN_DIR "/KDICOLIB.DLL");
    QByteArray ini =
        "[Settings]\nWindowPlacement=3\n[AppsInfo]\nTotalNumber=" + QByteArray::number(kBenchEntries) + "\n";
    for (int k = 1; k <= kBenchEntries; ++k) {
      const QString program = dir_.filePath(QStringLiteral("APP%1.EXE").arg(k, 3, 10, QLatin1Char('0')));
      if (!QFile::copy(library, program)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(library));
        std::exit(1);
      }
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
    if (window_->EntryButtons().size() != kBenchEntries) {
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

inline std::unique_ptr<TBenchToolbar>& BenchToolbarHolder() {
  static std::unique_ptr<TBenchToolbar> toolbar;
  return toolbar;
}

inline TMainWindowDlg& BenchToolbar() {
  std::unique_ptr<TBenchToolbar>& toolbar = BenchToolbarHolder();
  if (!toolbar) {
    toolbar = std::make_unique<TBenchToolbar>();
  }
  return toolbar->Window();
}

// Offscreen unless told otherwise, with the program's look.
inline int RunToolbarBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  ApplyClassicLook(app);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  BenchToolbarHolder().reset();
  return 0;
}
