#include "platform/system/SingleInstance.h"

#include "platform/base/ExitProcs.h"
#include "platform/system/LocalSocket.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kActivateRequest[] = "activate\n";

struct TInstanceState {
  int lockFd = -1;
  TLocalServer* server = nullptr;
  QString listenError;
  QPointer<QWidget> mainWindow;
  QString key;  // of the file the last claim was made for
  bool releaseRegistered = false;
};

TInstanceState& State() {
  static TInstanceState state;
  return state;
}

// A directory that only we can change: itself, not a link to one, ours, and
// writable by nobody else.
bool IsPrivateDirectory(const QString& dir) {
  struct stat st {};
  return ::lstat(QFile::encodeName(dir).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString SocketPath() {
  return InstanceDirectory() + QLatin1Char('/') + State().key + QStringLiteral(".socket");
}

void BringForward() {
  QWidget* window = State().mainWindow;
  if (window == nullptr) {
    return;
  }
  if (window->isMinimized()) {
    window->showNormal();
  } else {
    window->show();
    window->raise();
  }
  window->activateWindow();
}

void Listen() {
  TInstanceState& state = State();
  const QString path = SocketPath();
  auto* server = new TLocalServer;
  // We hold the lock, so a socket left behind by a crashed copy is stale:
  // listening replaces it.
  if (!server->Listen(path)) {
    state.listenError = path + QStringLiteral(": ") + server->ErrorString();
    delete server;
    return;
  }
  server->OnMessage = [](const QByteArray& received) {
    if (received.contains("activate")) {
      BringForward();
    }
  };
  state.server = server;
}

// The socket goes with us, whichever way we leave.
void RegisterRelease() {
  TInstanceState& state = State();
  if (state.releaseRegistered) {
    return;
  }
  state.releaseRegistered = true;
  AddExitProc([] { ReleaseInstanceLock(); });
  if (QCoreApplication* app = QCoreApplication::instance()) {
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { ReleaseInstanceLock(); });
  }
}

}  // namespace

QString InstanceKey(const QString& settingsFile) {
  // The path as given, cleaned: every copy names its file the same way before
  // the file or its folder exist, which resolving links would not.
  const QString file = QDir::cleanPath(QFileInfo(settingsFile).absoluteFilePath());
  const QByteArray hash = QCryptographicHash::hash(file.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  return QStringLiteral("kelpdock-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash));
}

QString InstanceDirectory() {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty() && IsPrivateDirectory(runtime) &&
      ::access(QFile::encodeName(runtime).constData(), W_OK | X_OK) == 0) {
    return runtime;
  }
  // Anybody may make this name first: it counts only when it turns out ours.
  const QString fallback = QDir::tempPath() + QStringLiteral("/kelpdock-") + QString::number(getuid());
  const QByteArray native = QFile::encodeName(fallback);
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
    return {};
  }
  return IsPrivateDirectory(fallback) ? fallback : QString();
}

bool PreviousInstanceRunning(const QString& settingsFile) {
  TInstanceState& state = State();
  if (state.lockFd >= 0) {
    return false;  // we are the running copy
  }
  state.key = InstanceKey(settingsFile);
  const QString dir = InstanceDirectory();
  if (dir.isEmpty()) {
    return false;  // nowhere safe for a lock: better a second copy than none
  }
  const QByteArray path = QFile::encodeName(dir + QLatin1Char('/') + state.key + QStringLiteral(".lock"));
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd < 0) {
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return true;
  }
  state.lockFd = fd;
  state.listenError.clear();
  RegisterRelease();
  Listen();
  return false;
}

bool HoldsInstanceLock() { return State().lockFd >= 0; }

QString InstanceListenError() { return State().listenError; }

void ActivatePreviousInstanceWindow() {
  const QString dir = InstanceDirectory();
  if (dir.isEmpty()) {
    return;
  }
  const QString path = SocketPath();
  // The running copy may have taken the lock a moment ago and not be listening yet.
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 3000) {
    if (SendLocalMessage(path, kActivateRequest, 1000)) {
      return;
    }
    QThread::msleep(50);
  }
}

void SetInstanceMainWindow(QWidget* window) { State().mainWindow = window; }

void ReleaseInstanceLock() {
  TInstanceState& state = State();
  if (state.server != nullptr) {
    // Closing removes the socket file.
    state.server->Close();
    delete state.server;
    state.server = nullptr;
  }
  if (state.lockFd >= 0) {
    ::close(state.lockFd);
    state.lockFd = -1;
  }
}
