#include "platform/system/CurrentDir.h"

#include "platform/base/PlatformError.h"

#include <QFile>

#include <unistd.h>
#include <cerrno>
#include <cstring>

void ChangeCurrentDirectory(const QString& dir) {
  const QByteArray native = QFile::encodeName(dir);
  if (native.contains('\0') || ::chdir(native.constData()) != 0) {
    const int error = native.contains('\0') ? ENOENT : errno;
    throw EPlatformError(QStringLiteral("Unable to change to the directory %1: %2")
                             .arg(dir, QString::fromLocal8Bit(std::strerror(error))));
  }
}
