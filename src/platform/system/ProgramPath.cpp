#include "platform/system/ProgramPath.h"

#include "platform/base/Seam.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class TRealProgramPath final : public IProgramPath {
 public:
  QString ProgramFile() const override {
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString target = self.symLinkTarget();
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

bool IsWritableDirectory(const QString& dir) {
  const QByteArray native = QFile::encodeName(dir);
  struct stat st {};
  return ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
         (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(native.constData(), W_OK | X_OK) == 0;
}

QString SettingsDirectory(const QString& programDir) {
  if (IsWritableDirectory(programDir)) {
    return programDir;
  }
  QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
  if (!config.startsWith(QLatin1Char('/'))) {
    config = QDir::homePath() + QStringLiteral("/.config");
  }
  const QString dir = config + QStringLiteral("/kelpdock");
  QDir().mkpath(dir);  // when it cannot be made, the first save says so
  return dir;
}
