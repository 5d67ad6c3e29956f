// The timer bar of the real program on a private X server, watching a
// pseudo-terminal that a child process holds exclusively, as a dialler holds
// its modem: the bar opens by itself, counts once a second in its caption,
// and closes with the time counted stored once the holder lets go.

#include "TimerBarWindow.h"
#include "support/PortHolder.h"
#include "support/TestRegistry.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace timerbar;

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

    TProgramCopy dir;
    QVERIFY(dir.Ok());
    const QString ini = dir.Ini();
    QVERIFY(WriteFile(ini,
                      "[Timer Bar Settings]\nTimerDisplayMode=1\nTimerLagTime=0\nTimerBarCounterResetMode=1\n"
                      "AppCommPortSettings=COM2\n[Ports]\nCOM2=" +
                          holder.Path().toUtf8() + "\n"));

    QProcess kelpdock;
    kelpdock.setProcessEnvironment(dir.Environment(display));
    kelpdock.start(dir.Program(), {});
    QVERIFY(kelpdock.waitForStarted(kWait));

    // The caption counts up a second at a time: 00:00:01, 00:00:02, ...
    const QStringList seen = CountedCaptions(display, kelpdock, 4);
    QVERIFY2(seen.size() == 4, qPrintable(seen.join(QLatin1Char(' ')) + ProcessState(kelpdock) +
                                          (server.Running() ? QString()
                                                            : QStringLiteral(" (the X server has gone: ") +
                                                                  server.Errors() + QStringLiteral(")"))));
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
