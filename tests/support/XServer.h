#pragma once

// A private X server for tests that need one, and the skip for a machine
// without it.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

#include <unistd.h>

// The programs of the list that are not on the PATH, as "Xvfb, openbox".
inline QString MissingPrograms(const QStringList& programs) {
  QStringList missing;
  for (const QString& program : programs) {
    if (QStandardPaths::findExecutable(program).isEmpty()) {
      missing << program;
    }
  }
  return missing.join(QStringLiteral(", "));
}

// Skips the test when a program it needs (the X server, its tools, the
// window manager) is not installed; scripts/bootstrap.sh installs them all.
#define KD_SKIP_WITHOUT_PROGRAMS(...)                                           \
  do {                                                                          \
    const QString kdMissing = MissingPrograms({__VA_ARGS__});                   \
    if (!kdMissing.isEmpty()) {                                                 \
      QSKIP(qPrintable(QStringLiteral("needs ") + kdMissing +                   \
                       QStringLiteral(" (scripts/bootstrap.sh installs it)"))); \
    }                                                                           \
  } while (false)

constexpr int kXServerWait = 30000;  // generous: a loaded machine starts it slowly

// A private X server on a display number that no other server uses.
class TXServer {
 public:
  TXServer(int width, int height) : width_(width), height_(height) {}
  TXServer(const TXServer&) = delete;
  TXServer& operator=(const TXServer&) = delete;
  ~TXServer() {
    if (process_.state() != QProcess::NotRunning) {
      process_.terminate();
      if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
      }
    }
  }

  // The display name (":3"), or an empty text when the server did not come
  // up. `extra` are more options for the server.
  QString Start(const QStringList& extra = {}) {
    // Spread over a wide range, so that test programs running at once rarely
    // try the same number.
    const int first = 200 + static_cast<int>(QCoreApplication::applicationPid() % 300);
    for (int number = first; number < first + 50; ++number) {
      if (!DisplayFree(number)) {
        continue;
      }
      // -noreset: by default the server starts afresh whenever its last
      // client leaves, and cuts off any client that connects meanwhile; a
      // test's helpers and the program come and go, so one of them would now
      // and then find the display it was given closed to it.
      process_.start(QStringLiteral("Xvfb"),
                     QStringList{QStringLiteral(":") + QString::number(number), QStringLiteral("-displayfd"),
                                 QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                                 QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width_).arg(height_),
                                 QStringLiteral("-nolisten"), QStringLiteral("tcp")} +
                         extra);
      if (!process_.waitForStarted(kXServerWait)) {
        return {};
      }
      // The server writes its display number once it accepts connections;
      // it ends at once when another one took the number meanwhile.
      QByteArray out;
      const QDeadlineTimer deadline(kXServerWait);
      while (!out.contains('\n') && !deadline.hasExpired() && process_.state() == QProcess::Running) {
        process_.waitForReadyRead(200);
        out += process_.readAllStandardOutput();
      }
      bool ok = false;
      if (out.trimmed().toInt(&ok) == number && ok && OwnsAbstractSocket(number)) {
        return QStringLiteral(":") + QString::number(number);
      }
      process_.kill();
      process_.waitForFinished(5000);
    }
    return {};
  }

  QString Errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }
  bool Running() const { return process_.state() == QProcess::Running; }

 private:
  // Whether the abstract socket of the display is our server's: one that
  // another server held first would take our clients.
  bool OwnsAbstractSocket(int number) const {
    QFile sockets(QStringLiteral("/proc/net/unix"));
    if (!sockets.open(QIODevice::ReadOnly)) {
      return true;
    }
    const QByteArray abstract = " @/tmp/.X11-unix/X" + QByteArray::number(number);
    QByteArray inode;
    for (const QByteArray& line : sockets.readAll().split('\n')) {
      if (line.endsWith(abstract)) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        inode = fields.size() >= 7 ? fields[6] : QByteArray();
      }
    }
    if (inode.isEmpty()) {
      return true;  // no abstract sockets here: clients use the file
    }
    const QByteArray wanted = "socket:[" + inode + "]";
    const QString fds = QStringLiteral("/proc/%1/fd").arg(process_.processId());
    for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
      char target[64] = {};
      const QByteArray link = QFile::encodeName(fds + QLatin1Char('/') + fd);
      if (::readlink(link.constData(), target, sizeof target - 1) > 0 && wanted == target) {
        return true;
      }
    }
    return false;
  }

  // No server of this number is seen: neither its lock file nor its socket,
  // nor its abstract socket, which is all that shows of a server whose /tmp
  // is another one (a client would reach that server instead of ours).
  static bool DisplayFree(int number) {
    const QString n = QString::number(number);
    if (QFile::exists(QStringLiteral("/tmp/.X") + n + QStringLiteral("-lock")) ||
        QFile::exists(QStringLiteral("/tmp/.X11-unix/X") + n)) {
      return false;
    }
    QFile sockets(QStringLiteral("/proc/net/unix"));
    if (!sockets.open(QIODevice::ReadOnly)) {
      return true;
    }
    const QByteArray abstract = "@/tmp/.X11-unix/X" + n.toLatin1();
    for (const QByteArray& line : sockets.readAll().split('\n')) {
      if (line.endsWith(" " + abstract)) {
        return false;
      }
    }
    return true;
  }

  int width_;
  int height_;
  QProcess process_;
};
