/*
 * Finds the running program's file and picks the settings file from a given name, the program's
 * folder or the user's configuration folder, in that order, without creating anything.
 */
#include "platform/system/ProgramPath.h"

#include "platform/base/Seam.h"
#include "platform/files/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class TRealProgramPath final : public IProgramPath {
 public:
  QString ProgramFile() const override {
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString target = self.symLinkTarget();
    // An empty target means the link could not be read, for instance without /proc; Qt's own idea
    // of the path serves then.
    if (!target.isEmpty()) {
      return target;
    }
    return QCoreApplication::applicationFilePath();
  }
};

}  // namespace

IProgramPath& IProgramPath::Real() {
  static TRealProgramPath real;
  return real;
}

QString ProgramFileName() { return Seam<IProgramPath>::Get().ProgramFile(); }

QString UserConfigDirectory() {
  const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
  if (!config.startsWith(QLatin1Char('/'))) {
    return QDir::homePath() + QStringLiteral("/.config");
  }
  return QDir::cleanPath(config);
}

TSettingsLocation LocateSettings(const QString& programDir, const QString& named) {
  TSettingsLocation location;
  if (!named.isEmpty()) {
    location.File = QDir::cleanPath(QFileInfo(named).absoluteFilePath());
    return location;
  }
  const QString beside = programDir + QStringLiteral("/kelpdock.ini");
  // The test is for replacing, not mere existence: a read-only file fails here and becomes the
  // Seed below.
  if (TIniFile(beside).CanReplace()) {
    location.File = beside;
    return location;
  }
  location.File = UserConfigDirectory() + QStringLiteral("/kelpdock/kelpdock.ini");
  location.InConfigDirectory = true;
  if (QFileInfo(beside).isFile()) {
    location.Seed = beside;
  }
  return location;
}
