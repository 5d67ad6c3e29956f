// Start-up of the toolbar to its first paint, as one whole process: the steps
// of the program entry, in the program directory given as the only argument
// (its kelpdock.ini and files), ended right after the toolbar's first paint.
// Run by bench/startup.sh against startup_bare.
#include "startup_firstpaint.h"

#include "app/SharedState.h"
#include "controls/Form3d.h"
#include "platform/base/Seam.h"
#include "platform/forms/Application.h"
#include "platform/forms/Style.h"
#include "platform/system/ProgramPath.h"
#include "toolbar/Mainwin.h"

#include <QFile>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: startup_kelpdock PROGRAM-DIRECTORY\n");
    return 2;
  }
  const TStartupClock clock;
  QApplication app(argc, argv);
  const TEndOnDialog endOnDialog;
  clock.Phase("application");
  TFixedProgramPath path(QFile::decodeName(argv[1]) + QStringLiteral("/kelpdock"));
  ScopedOverride<IProgramPath> seam(path);
  ApplyClassicLook(app);
  clock.Phase("look");
  InitSharedState();
  CreateSystemMetrics();
  clock.Phase("state");
  Application().SetTitle(QStringLiteral("Kelpdock v1.2"));
  clock.Phase("title");
  TMainWindowDlg mainWindow;
  clock.Phase("window");
  TQuitOnFirstPaint quit(&mainWindow, [&] {
    clock.Phase("painted");
    std::printf("entries=%d\n", mainWindow.EntryCount());
  });
  mainWindow.ShowAtStart();
  return QApplication::exec();
}
