// The Options dialog opened on a started toolbar of the program directory
// given as the only argument: the toolbar starts as the program does, and once
// it has painted, the dialog is made and shown; "open" is the stretch from the
// click to the dialog's first paint. Run by bench/startup.sh against the floor
// dialog of bench_floors.
#include "startup_firstpaint.h"

#include "app/SharedState.h"
#include "controls/Form3d.h"
#include "options/Options.h"
#include "platform/base/Seam.h"
#include "platform/forms/Application.h"
#include "platform/forms/Style.h"
#include "platform/system/ProgramPath.h"
#include "toolbar/Mainwin.h"

#include <QFile>

#include <memory>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: startup_options PROGRAM-DIRECTORY\n");
    return 2;
  }
  QApplication app(argc, argv);
  const TEndOnDialog endOnDialog;
  TFixedProgramPath path(QFile::decodeName(argv[1]) + QStringLiteral("/kelpdock"));
  ScopedOverride<IProgramPath> seam(path);
  ApplyClassicLook(app);
  InitSharedState();
  CreateSystemMetrics();
  Application().SetTitle(QStringLiteral("Kelpdock v1.2"));
  TMainWindowDlg mainWindow;
  std::unique_ptr<TOptionsDlg> dialog;
  std::unique_ptr<TStretchClock> open;
  std::unique_ptr<TQuitOnFirstPaint> painted;
  const TQuitOnFirstPaint started(
      &mainWindow,
      [&] {
        open = std::make_unique<TStretchClock>();
        dialog = std::make_unique<TOptionsDlg>(&mainWindow);
        painted = std::make_unique<TQuitOnFirstPaint>(dialog.get(), [&] { open->Tell("open"); });
        dialog->show();
      },
      false);
  mainWindow.ShowAtStart();
  const int code = QApplication::exec();
  dialog.reset();
  return code;
}
