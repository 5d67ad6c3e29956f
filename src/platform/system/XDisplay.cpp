/*
 * Tries a connection to a named X server and turns the outcome into a short reason, empty on
 * success. While xcb_connect runs, standard error goes to a temporary file, so that the library's
 * own text can be worked into the reason. A connection that succeeds is parked in one process-wide
 * pointer until ReleaseXDisplayCheck or the next success closes it.
 */
#include "platform/system/XDisplay.h"

#include <QByteArray>
#include <QFile>

#include <xcb/xcb.h>

#include <cstdio>

#include <unistd.h>

namespace {

// libxcb writes a server's refusal (no authorisation, a full server) to
// standard error itself; it is caught here to become part of our one line.
class TCapturedStderr {
 public:
  TCapturedStderr() : file_(std::tmpfile()) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    if (file_ != nullptr && saved_ >= 0) {
      ::dup2(::fileno(file_), STDERR_FILENO);
    }
  }
  ~TCapturedStderr() {
    Restore();
    if (file_ != nullptr) {
      std::fclose(file_);
    }
  }
  TCapturedStderr(const TCapturedStderr&) = delete;
  TCapturedStderr& operator=(const TCapturedStderr&) = delete;

  QByteArray Take() {
    Restore();
    QByteArray text;
    if (file_ == nullptr) {
      return text;
    }
    // This descriptor shares its file offset with the redirected standard error, so after a write
    // it stands at the end and must go back to 0 before reading.
    const int fd = ::fileno(file_);
    ::lseek(fd, 0, SEEK_SET);
    char buffer[512];
    ssize_t n = 0;
    while (text.size() < 4096 && (n = ::read(fd, buffer, sizeof buffer)) > 0) {
      text.append(buffer, n);
    }
    return text;
  }

 private:
  void Restore() {
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
      // Marks the swap as undone, so that the destructor's call after Take does nothing.
      saved_ = -1;
    }
  }

  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

xcb_connection_t* gCheckConnection = nullptr;

}  // namespace

void ReleaseXDisplayCheck() {
  if (gCheckConnection != nullptr) {
    xcb_disconnect(gCheckConnection);
    gCheckConnection = nullptr;
  }
}

QString XDisplayProblem(const QString& displayName) {
  const QByteArray name = QFile::encodeName(displayName);
  if (name.isEmpty() || name.contains('\0')) {
    return QStringLiteral("no display is named");
  }
  TCapturedStderr captured;
  xcb_connection_t* connection = xcb_connect(name.constData(), nullptr);
  const int error = xcb_connection_has_error(connection);
  const QString said = QString::fromLocal8Bit(captured.Take()).simplified();
  if (error == 0) {
    // The former check is closed after the new connection stands, so a server checked twice keeps
    // a client throughout.
    ReleaseXDisplayCheck();
    gCheckConnection = connection;
    return {};
  }
  // xcb_connect hands back an object even on failure, and it has to be freed.
  xcb_disconnect(connection);
  if (error == XCB_CONN_CLOSED_PARSE_ERR) {
    return QLatin1Char('"') + displayName + QStringLiteral("\" is no X display name");
  }
  if (error == XCB_CONN_CLOSED_INVALID_SCREEN) {
    return QStringLiteral("the X server at ") + displayName + QStringLiteral(" has no such screen");
  }
  if (!said.isEmpty()) {
    return QStringLiteral("the X server at ") + displayName + QStringLiteral(" refused the connection: ") +
           said;
  }
  return QStringLiteral("cannot connect to the X server at ") + displayName;
}
