#include "platform/system/SingleInstance.h"

#include "platform/system/ProgramPath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr char kActivateRequest[] = "activate\n";

struct TInstanceState {
  int lockFd = -1;
  QLocalServer* server = nullptr;
  QPointer<QWidget> mainWindow;
};

TInstanceState& State() {
  static TInstanceState state;
  return state;
}

QString LockDirectory() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty() || !QFileInfo(dir).isWritable()) {
    dir = QDir::tempPath() + QStringLiteral("/kelpdock-") + QString::number(getuid());
    QDir().mkpath(dir);
  }
  return dir;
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
  auto* server = new QLocalServer;
  server->setSocketOptions(QLocalServer::UserAccessOption);
  // We hold the lock, so a socket left behind by a crashed copy is stale.
  QLocalServer::removeServer(InstanceKey());
  if (!server->listen(InstanceKey())) {
    delete server;
    return;
  }
  QObject::connect(server, &QLocalServer::newConnection, server, [server] {
    while (QLocalSocket* peer = server->nextPendingConnection()) {
      QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer] {
        if (peer->readAll().contains("activate")) {
          BringForward();
        }
      });
    }
  });
  State().server = server;
}

}  // namespace

QString InstanceKey() {
  const QString dir = QFileInfo(ProgramFileName()).absolutePath();
  const QByteArray hash = QCryptographicHash::hash(dir.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  return QStringLiteral("kelpdock-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash));
}

bool PreviousInstanceRunning() {
  TInstanceState& state = State();
  if (state.lockFd >= 0) {
    return false;  // we are the running copy
  }
  const QByteArray path =
      QFile::encodeName(LockDirectory() + QLatin1Char('/') + InstanceKey() + QStringLiteral(".lock"));
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;  // no lock possible here: better a second copy than none
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return true;
  }
  state.lockFd = fd;
  Listen();
  return false;
}

void ActivatePreviousInstanceWindow() {
  // The running copy may have taken the lock a moment ago and not be listening yet.
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 3000) {
    QLocalSocket socket;
    socket.connectToServer(InstanceKey());
    if (socket.waitForConnected(500)) {
      socket.write(kActivateRequest);
      socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
      if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(500);
      }
      return;
    }
    QThread::msleep(50);
  }
}

void SetInstanceMainWindow(QWidget* window) { State().mainWindow = window; }

void ReleaseInstanceLock() {
  TInstanceState& state = State();
  delete state.server;
  state.server = nullptr;
  if (state.lockFd >= 0) {
    ::close(state.lockFd);
    state.lockFd = -1;
  }
}
