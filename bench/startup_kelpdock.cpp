// Start-up of the toolbar to its first paint, as one whole process: the steps
// of the program entry (main.cpp, the display check and the desktop's icon
// theme included), in the program directory given as the only argument (its
// kelpdock.ini and files), ended right after the toolbar's first paint, and
// the program's end. Run by bench/startup.sh against startup_bare.
#include "startup_firstpaint.h"

#include "app/ProgramArguments.h"
#include "app/SharedState.h"
#include "controls/Form3d.h"
#include "platform/base/ExitProcs.h"
#include "platform/base/Seam.h"
#include "platform/forms/Application.h"
#include "platform/forms/Style.h"
#include "platform/system/ProgramPath.h"
#include "platform/system/XDisplay.h"
#include "platform/system/XSettings.h"
#include "toolbar/Mainwin.h"

#include <QFile>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: startup_kelpdock PROGRAM-DIRECTORY\n");
    return 2;
  }
  const TStartupClock clock;
  int programArgc = 1;  // the program as started without arguments
  QString settingsFile;
  if (const std::optional<int> code = StartFromCommandLine(programArgc, argv, settingsFile)) {
    return *code;
  }
  QApplication app(programArgc, argv);
  ReleaseXDisplayCheck();
  const TEndOnDialog endOnDialog;
  clock.Phase("application");
  TFixedProgramPath path(QFile::decodeName(argv[1]) + QStringLiteral("/kelpdock"));
  ScopedOverride<IProgramPath> seam(path);
  ApplyClassicLook(app);
  UseDesktopIconTheme();
  clock.Phase("look");
  InitSharedState();
  CreateSystemMetrics();
  clock.Phase("state");
  Application().SetTitle(QStringLiteral("Kelpdock v1.2"));
  clock.Phase("title");
  int code = 0;
  {
    TMainWindowDlg mainWindow;
    clock.Phase("window");
    TQuitOnFirstPaint quit(&mainWindow, [&] {
      clock.Phase("painted");
      std::printf("entries=%d\n", mainWindow.EntryCount());
    });
    mainWindow.ShowAtStart();
    code = QApplication::exec();
  }
  RunExitProcs();
  return code;
}
