#pragma once

// What the end-to-end tests share besides the private X server
// (support/XServer.h): a quick run of a helper program and the program's
// environment on that server.

#include "support/XServer.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

constexpr int kWait = 30000;  // generous: the sanitizer build starts slowly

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
