#pragma once

// What the end-to-end tests share: a private X server and a quick run of a
// helper program.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

constexpr int kWait = 30000;  // generous: the sanitizer build starts slowly

// A private X server on a display number it picks itself.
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
    process_.start(QStringLiteral("Xvfb"),
                   QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width_).arg(height_),
                               QStringLiteral("-nolisten"), QStringLiteral("tcp")} +
                       extra);
    if (!process_.waitForStarted(kWait)) {
      return {};
    }
    // The server writes its display number once it accepts connections.
    QByteArray out;
    const QDeadlineTimer deadline(kWait);
    while (!out.contains('\n') && !deadline.hasExpired() && process_.state() == QProcess::Running) {
      process_.waitForReadyRead(200);
      out += process_.readAllStandardOutput();
    }
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    return ok ? QStringLiteral(":") + QString::number(number) : QString();
  }

  QString Errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

 private:
  int width_;
  int height_;
  QProcess process_;
};

// The standard output of a short helper program (xwininfo, xprop), or an
// empty text when it did not end in time.
inline QString Run(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished(5000);
    return {};
  }
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The environment the program runs in on that server: its display, the xcb
// platform and a runtime directory of the test's own.
inline QProcessEnvironment ProgramEnvironment(const QString& display, const QString& runtimeDir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  return env;
}
