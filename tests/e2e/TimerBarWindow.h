#pragma once

// What the end-to-end tests read of the program's timer bar: its counter
// caption among the server's windows, and the time it stored.

#include "ProgramCopy.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

namespace timerbar {

// The names of the windows on the server, in one quick look (a closed
// timer bar is destroyed, so its name goes with it).
inline QStringList WindowNames(const QString& display) {
  const QString tree = Run(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display,
                                                        QStringLiteral("-root"), QStringLiteral("-tree")});
  static const QRegularExpression line(QStringLiteral("^\\s*0x[0-9a-fA-F]+ \"(.*)\": "),
                                       QRegularExpression::MultilineOption);
  QStringList names;
  for (auto it = line.globalMatch(tree); it.hasNext();) {
    names << it.next().captured(1);
  }
  return names;
}

// The caption of the timer bar ("00:00:03"), or empty while there is none.
inline QString CounterCaption(const QString& display) {
  static const QRegularExpression counter(QStringLiteral("^\\d{2,}:\\d{2}:\\d{2}$"));
  const QStringList names = WindowNames(display).filter(counter);
  return names.size() == 1 ? names.first() : QString();
}

inline int StoredLastMSec(const QString& ini) {
  static const QRegularExpression key(QStringLiteral("^LastMSec=(\\d+)"),
                                      QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = key.match(QString::fromUtf8(ReadFile(ini)));
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

inline int Seconds(const QString& counter) {
  const QStringList parts = counter.split(QLatin1Char(':'));
  return parts.size() == 3 ? parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt() : -1;
}

// The first `count` different captions the counter shows while the program
// runs (fewer when it stops counting before the deadline).
inline QStringList CountedCaptions(const QString& display, const QProcess& program, int count) {
  QStringList seen;
  const QDeadlineTimer counting(kWait);
  while (!counting.hasExpired() && program.state() == QProcess::Running && seen.size() < count) {
    const QString caption = CounterCaption(display);
    if (!caption.isEmpty() && (seen.isEmpty() || seen.last() != caption)) {
      seen << caption;
    }
    QTest::qWait(50);
  }
  return seen;
}

// How the program stands, for a failure's message: running, or how it ended
// and what it said.
inline QString ProcessState(QProcess& process) {
  if (process.state() == QProcess::Running) {
    return QStringLiteral(" (the program runs)");
  }
  return QStringLiteral(" (the program ended with %1: %2)")
      .arg(process.exitStatus() == QProcess::NormalExit ? QStringLiteral("code %1").arg(process.exitCode())
                                                        : QStringLiteral("a crash"))
      .arg(QString::fromLocal8Bit(process.readAllStandardError()));
}

}  // namespace timerbar
