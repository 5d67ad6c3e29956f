// The timer bar of the real program on a private X server, watching a
// pseudo-terminal that a child process holds exclusively, as a dialler holds
// its modem: the bar opens by itself, counts once a second in its caption,
// and closes with the time counted stored once the holder lets go.

#include "ProgramRun.h"
#include "support/PortHolder.h"
#include "support/TestRegistry.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The names of the windows on the server, in one quick look (a closed
// timer bar is destroyed, so its name goes with it).
QStringList WindowNames(const QString& display) {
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
QString CounterCaption(const QString& display) {
  static const QRegularExpression counter(QStringLiteral("^\\d{2,}:\\d{2}:\\d{2}$"));
  const QStringList names = WindowNames(display).filter(counter);
  return names.size() == 1 ? names.first() : QString();
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int StoredLastMSec(const QString& ini) {
  static const QRegularExpression key(QStringLiteral("^LastMSec=(\\d+)"),
                                      QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = key.match(QString::fromUtf8(ReadFile(ini)));
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

int Seconds(const QString& counter) {
  const QStringList parts = counter.split(QLatin1Char(':'));
  return parts.size() == 3 ? parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt() : -1;
}

// How the program stands, for a failure's message: running, or how it ended
// and what it said.
QString ProcessState(QProcess& process) {
  if (process.state() == QProcess::Running) {
    return QStringLiteral(" (the program runs)");
  }
  return QStringLiteral(" (the program ended with %1: %2)")
      .arg(process.exitStatus() == QProcess::NormalExit ? QStringLiteral("code %1").arg(process.exitCode())
                                                        : QStringLiteral("a crash"))
      .arg(QString::fromLocal8Bit(process.readAllStandardError()));
}

}  // namespace

class TimerBarProcessTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void theBarCountsWhileAnotherProgramHoldsThePort() {
    KD_SKIP_WITHOUT_PROGRAMS(QStringLiteral("Xvfb"), QStringLiteral("xwininfo"));
    TXServer server(1024, 768);
    const QString display = server.Start();
    QVERIFY2(!display.isEmpty(), qPrintable(server.Errors()));

    TPortHolder holder;
    QVERIFY(holder.Held());

    QTemporaryDir dir;
    QTemporaryDir runtime;
    QVERIFY(dir.isValid() && runtime.isValid());
    const QString program = dir.filePath(QStringLiteral("kelpdock"));
    QVERIFY(QFile::copy(QStringLiteral(KD_BIN_DIR "/kelpdock"), program));
    const QString ini = dir.filePath(QStringLiteral("kelpdock.ini"));
    {
      QFile file(ini);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(
          "[Timer Bar Settings]\nTimerDisplayMode=1\nTimerLagTime=0\nTimerBarCounterResetMode=1\n"
          "AppCommPortSettings=COM2\n[Ports]\nCOM2=" +
          holder.Path().toUtf8() + "\n");
    }

    const QProcessEnvironment env = ProgramEnvironment(display, runtime.path());
    QProcess kelpdock;
    kelpdock.setProcessEnvironment(env);
    kelpdock.start(program, {});
    QVERIFY(kelpdock.waitForStarted(kWait));

    // The caption counts up a second at a time: 00:00:01, 00:00:02, ...
    QStringList seen;
    const QDeadlineTimer counting(kWait);
    while (!counting.hasExpired() && kelpdock.state() == QProcess::Running && seen.size() < 4) {
      const QString caption = CounterCaption(display);
      if (!caption.isEmpty() && (seen.isEmpty() || seen.last() != caption)) {
        seen << caption;
      }
      QTest::qWait(50);
    }
    QVERIFY2(seen.size() == 4, qPrintable(seen.join(QLatin1Char(' ')) + ProcessState(kelpdock)));
    for (qsizetype i = 1; i < seen.size(); ++i) {
      QCOMPARE(Seconds(seen[i]), Seconds(seen[i - 1]) + 1);
    }
    QVERIFY2(seen.contains(QStringLiteral("00:00:02")), qPrintable(seen.join(QLatin1Char(' '))));

    // The dialler hangs up: the bar closes and keeps what it counted.
    const int shown = Seconds(seen.last());
    holder.LetGo();
    QTRY_VERIFY_WITH_TIMEOUT(CounterCaption(display).isEmpty(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(StoredLastMSec(ini) > 0, kWait);
    const int stored = StoredLastMSec(ini);
    QVERIFY2(stored >= shown * 1000 && stored < (shown + 3) * 1000, qPrintable(QString::number(stored)));
    QVERIFY(kelpdock.state() == QProcess::Running);

    kelpdock.kill();
    kelpdock.waitForFinished(5000);
  }
};

KD_TEST(TimerBarProcessTest)
#include "TimerBarProcessTest.moc"
