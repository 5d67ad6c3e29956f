#include "app/Startup.h"

#include <QWidget>
#include "app/Prefs.h"
#include "app/SharedState.h"

#include "platform/base/ExitProcs.h"
#include "platform/base/Paths.h"
#include "platform/files/IniFile.h"
#include "platform/forms/Application.h"
#include "platform/system/Comm.h"
#include "platform/system/ProgramPath.h"
#include "platform/system/SingleInstance.h"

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
  // 3.-5. Files beside the program.
  Application().SetHelpFile(ProgramDir + "/KELPDOK.HLP");
  DefaultIconLibFileName = ProgramDir + "/KDICOLIB.DLL";
  delete IniFile;
  IniFile = new TIniFile(ProgramDir + "/kelpdock.ini");
  // 6.
  LoadPreferences();
  LoadPortSettings();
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
