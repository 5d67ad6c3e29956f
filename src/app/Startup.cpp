#include "app/Startup.h"

#include <QWidget>
#include "app/Prefs.h"
#include "app/SharedState.h"

#include "platform/base/ExitProcs.h"
#include "platform/base/Paths.h"
#include "platform/files/IniFile.h"
#include "platform/forms/Application.h"
#include "platform/forms/MessageBox.h"
#include "platform/system/Comm.h"
#include "platform/system/ProgramPath.h"
#include "platform/system/SingleInstance.h"

namespace {

// A temporary file this old is no write in progress but one that was cut
// short (the program was killed between writing it and putting it in place).
constexpr int64_t kStaleTemporarySec = 60;

}  // namespace

void ActivatePreviousInstance() { ActivatePreviousInstanceWindow(); }

void ConfigureStartUp() {
  // 1. A copy already runs: bring it forward and end without touching a file.
  if (PreviousInstanceRunning()) {
    ActivatePreviousInstance();
    EndProgram(0);
  }
  // 2. The program's directory, without its trailing separator.
  QString dir = ExtractFilePath(ProgramFileName());
  dir.chop(1);
  ProgramDir = dir;
  // 3.-5. Files beside the program; the settings beside it too unless that
  // directory is read-only (an installed program), then in the user's
  // configuration folder.
  Application().SetHelpFile(ProgramDir + "/KELPDOK.HLP");
  DefaultIconLibFileName = ProgramDir + "/KDICOLIB.DLL";
  delete IniFile;
  IniFile = new TIniFile(SettingsDirectory(ProgramDir) + "/kelpdock.ini");
  // No other copy of ours writes the file while we hold the lock.
  if (HoldsInstanceLock()) {
    IniFile->RemoveStaleTemporaries(kStaleTemporarySec);
  }
  // 6.
  LoadPreferences();
  LoadPortSettings();
  const QString listenError = InstanceListenError();
  if (!listenError.isEmpty()) {
    MessageBox(nullptr,
               QStringLiteral("Kelpdock cannot listen on ") + listenError +
                   QStringLiteral(". Starting Kelpdock again will not bring this copy forward."),
               Application().Title(), MB_OK | MB_ICONEXCLAMATION);
  }
}

void LoadPortSettings() {
  TCommSettings settings;
  for (const auto& [key, value] : IniFile->ReadSectionValues("Ports")) {
    if (CommPortIndex(key) >= 0 && !value.trimmed().isEmpty()) {
      settings.Devices.insert(key.trimmed().toUpper(), value.trimmed());
    }
  }
  settings.OpenStep = IniFile->ReadInteger("Ports", "ProbeByOpening", 1) != 0;
  SetCommDevices(settings);
}
