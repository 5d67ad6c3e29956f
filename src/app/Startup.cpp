#include "app/Startup.h"

#include <QWidget>
#include "app/AppEntries.h"
#include "app/Prefs.h"
#include "app/SharedState.h"

#include "platform/base/ExitProcs.h"
#include "platform/base/Paths.h"
#include "platform/base/PlatformError.h"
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

// The settings file at `location`; a read-only file beside the program
// becomes its first contents. When that copy cannot be written the read-only
// file itself is read, so the list still shows, and the first save says why
// it cannot be kept.
TIniFile* OpenSettings(const TSettingsLocation& location) {
  if (location.InConfigDirectory) {
    MakePrivateDirectory(ExtractFilePath(location.File));  // when it cannot be made, the first save says so
  }
  auto* file = new TIniFile(location.File);
  if (!location.Seed.isEmpty()) {
    try {
      file->SeedFrom(location.Seed);
    } catch (const EPlatformError&) {
      delete file;
      file = new TIniFile(location.Seed);
    }
  }
  return file;
}

}  // namespace

void ActivatePreviousInstance() { ActivatePreviousInstanceWindow(); }

void ConfigureStartUp() {
  // The program's directory, without its trailing separator, and the
  // settings file it uses: both found by looking only, since a second copy
  // touches no file.
  QString dir = ExtractFilePath(ProgramFileName());
  dir.chop(1);
  const TSettingsLocation settings = LocateSettings(dir, NamedIniFileName);
  // 1. A copy that uses the same file already runs: bring it forward and end.
  if (PreviousInstanceRunning(settings.File)) {
    ActivatePreviousInstance();
    EndProgram(0);
  }
  // 2.
  ProgramDir = dir;
  // 3.-5. The help and the icon library beside the program; the settings
  // where LocateSettings found them.
  Application().SetHelpFile(ProgramDir + "/KELPDOK.HLP");
  DefaultIconLibFileName = ProgramDir + "/KDICOLIB.DLL";
  delete IniFile;
  IniFile = OpenSettings(settings);
  // No other copy of ours writes the file while we hold the lock.
  if (HoldsInstanceLock()) {
    IniFile->RemoveStaleTemporaries(kStaleTemporarySec);
  }
  // 6.
  LoadPreferences();
  if (TotalNumberDamaged()) {
    MessageBox(nullptr,
               QStringLiteral("The number of applications (TotalNumber) in ") + IniFile->FileName() +
                   QStringLiteral(" is damaged. Kelpdock keeps the ") + QString::number(TotalNumber) +
                   QStringLiteral(" applications it found there."),
               Application().Title(), MB_OK | MB_ICONEXCLAMATION);
  }
  LoadPortSettings();
  const QString listenError = InstanceListenError();
  if (!listenError.isEmpty()) {
    MessageBox(nullptr,
               QStringLiteral("Kelpdock cannot listen on ") + listenError +
                   QStringLiteral(". Starting Kelpdock again will not bring this copy forward."),
               Application().Title(), MB_OK | MB_ICONEXCLAMATION);
  }
}

namespace {

TCommSettings ReadPortSettings() {
  TCommSettings settings;
  for (const auto& [key, value] : IniFile->ReadSectionValues("Ports")) {
    if (CommPortIndex(key) >= 0 && !value.trimmed().isEmpty()) {
      settings.Devices.insert(key.trimmed().toUpper(), value.trimmed());
    }
  }
  settings.OpenStep = IniFile->ReadInteger("Ports", "ProbeByOpening", 1) != 0;
  return settings;
}

}  // namespace

void LoadPortSettings() { SetCommDevices(ReadPortSettings()); }

void ReloadPortSettings() {
  // Unchanged settings keep the probe and what it knows of the ports.
  const TCommSettings settings = ReadPortSettings();
  const TCommSettings now = CommSettings();
  if (settings.Devices != now.Devices || settings.OpenStep != now.OpenStep) {
    SetCommDevices(settings);
    StartCommServices();
  }
}
