/*
 * Changes the process's current directory, or tests beforehand whether that would work, and turns
 * a failure into an EPlatformError with the system's text for the error code.
 */
#include "platform/system/CurrentDir.h"

#include "platform/base/PlatformError.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

void ChangeCurrentDirectory(const QString& dir) {
  const QByteArray native = QFile::encodeName(dir);
  // An embedded null would end the C string early and chdir would enter the shortened path, so
  // such a name is refused as ENOENT before the call.
  if (native.contains('\0') || ::chdir(native.constData()) != 0) {
    const int error = native.contains('\0') ? ENOENT : errno;
    throw EPlatformError(QStringLiteral("Unable to change to the directory %1: %2")
                             .arg(dir, QString::fromLocal8Bit(std::strerror(error))));
  }
}

void CheckDirectory(const QString& dir) {
  const QByteArray native = QFile::encodeName(dir);
  int error = 0;
  struct stat st {};
  // An empty name gets the ENOENT that chdir itself gives for it.
  if (native.contains('\0') || native.isEmpty()) {
    error = ENOENT;
  } else if (::stat(native.constData(), &st) != 0) {
    error = errno;
  } else if (!S_ISDIR(st.st_mode)) {
    error = ENOTDIR;
  } else if (::access(native.constData(), X_OK) != 0) {
    error = errno;
  }
  if (error != 0) {
    throw EPlatformError(QStringLiteral("Unable to change to the directory %1: %2")
                             .arg(dir, QString::fromLocal8Bit(std::strerror(error))));
  }
}
