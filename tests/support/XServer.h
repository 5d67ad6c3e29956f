#pragma once

// A private X server for tests that need one, and the skip for a machine
// without it.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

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
    if (!process_.waitForStarted(kXServerWait)) {
      return {};
    }
    // The server writes its display number once it accepts connections.
    QByteArray out;
    const QDeadlineTimer deadline(kXServerWait);
    while (!out.contains('\n') && !deadline.hasExpired() && process_.state() == QProcess::Running) {
      process_.waitForReadyRead(200);
      out += process_.readAllStandardOutput();
    }
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    return ok ? QStringLiteral(":") + QString::number(number) : QString();
  }

  QString Errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }
  bool Running() const { return process_.state() == QProcess::Running; }

 private:
  int width_;
  int height_;
  QProcess process_;
};
