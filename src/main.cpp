#include <QWidget>
#include "app/ProgramArguments.h"
#include "app/SharedState.h"
#include "controls/Form3d.h"
#include "platform/base/ExitProcs.h"

#include "platform/forms/Application.h"
#include "platform/forms/Style.h"
#include "platform/system/XDisplay.h"
#include "platform/system/XSettings.h"
#include "toolbar/Mainwin.h"

#include <QApplication>

int main(int argc, char** argv) {
  // --help, --version and mistakes end here, as does a missing display,
  // before Qt would abort for want of one.
  QString settingsFile;
  if (const std::optional<int> code = StartFromCommandLine(argc, argv, settingsFile)) {
    return *code;
  }
  // Corner placement needs positions, which Wayland does not give to clients.
  if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && qEnvironmentVariableIsSet("DISPLAY") &&
      !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
  // 1. The platform.
  QApplication app(argc, argv);
  ReleaseXDisplayCheck();
  ApplyClassicLook(app);
  UseDesktopIconTheme();
  // 2. Every shared variable gets its start value.
  InitSharedState();
  NamedIniFileName = settingsFile;
  // The metrics snapshot; an exit procedure releases it however the program ends.
  CreateSystemMetrics();
  // 3.
  Application().SetTitle(QStringLiteral("Kelpdock v1.2"));
  int code = 0;
  {
    // 4. The toolbar window; its creation may end a second copy right here.
    TMainWindowDlg mainWindow;
    mainWindow.ShowAtStart();
    // 5.
    code = QApplication::exec();
  }
  RunExitProcs();
  return code;
}
