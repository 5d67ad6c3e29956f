#include "XServer.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>

namespace {

// An authority file with one MIT-MAGIC-COOKIE-1 entry: a server started
// with it refuses every client that does not present the cookie.
QByteArray AuthorityEntry() {
  QByteArray entry;
  const auto field = [&entry](const QByteArray& bytes) {
    entry += char(uint8_t(bytes.size() >> 8));
    entry += char(uint8_t(bytes.size()));
    entry += bytes;
  };
  entry += QByteArray("\x01\x00", 2);  // FamilyLocal
  field("localhost");
  field("0");
  field("MIT-MAGIC-COOKIE-1");
  field(QByteArray(16, '\x5a'));
  return entry;
}

}  // namespace

// A server that is there but refuses the program: the program says so in one
// line, with the server's reason, and ends with 1 instead of aborting.
class DisplayRefusalTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void aRefusingServerEndsTheProgramInOneLine() {
    KD_SKIP_WITHOUT_PROGRAMS(QStringLiteral("Xvfb"));
    QTemporaryDir dir;
    const QString authority = dir.filePath(QStringLiteral("auth"));
    QFile file(authority);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(AuthorityEntry());
    file.close();
    TXServer server(640, 480);
    const QString display = server.Start({QStringLiteral("-auth"), authority});
    QVERIFY2(!display.isEmpty(), qPrintable(server.Errors()));

    QProcessEnvironment env = ProgramEnvironment(display, dir.path());
    env.insert(QStringLiteral("XAUTHORITY"), dir.filePath(QStringLiteral("none")));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KD_BIN_DIR "/kelpdock"), {});
    QVERIFY(program.waitForFinished(kWait));
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(said.startsWith(QStringLiteral("Kelpdock needs an X11 display: the X server at ") + display +
                             QStringLiteral(" refused the connection: ")),
             qPrintable(said));
    QCOMPARE(said.count(QLatin1Char('\n')), 1);
    QVERIFY(said.endsWith(QLatin1Char('\n')) && said.size() > 80);
  }

  // A server whose last client leaves resets and drops whoever connects in
  // that moment, so the display check may close its connection only once Qt
  // has one: the server's audit log shows the two overlapping.
  void theDisplayCheckLeavesTheServerOnlyOnceQtIsConnected() {
    KD_SKIP_WITHOUT_PROGRAMS(QStringLiteral("Xvfb"));
    QTemporaryDir dir;
    TXServer server(640, 480);
    const QString display = server.Start({QStringLiteral("-audit"), QStringLiteral("4")});
    QVERIFY2(!display.isEmpty(), qPrintable(server.Errors()));

    QProcess program;
    program.setProcessEnvironment(ProgramEnvironment(display, dir.path()));
    program.start(QStringLiteral(KD_BIN_DIR "/kelpdock"), {});
    QVERIFY(program.waitForStarted(kWait));
    QString audit;
    const QDeadlineTimer deadline(kWait);
    while (!audit.contains(QStringLiteral(" disconnected")) && !deadline.hasExpired()) {
      QTest::qWait(50);
      audit += server.Errors();
    }
    program.kill();
    program.waitForFinished(kWait);
    const qsizetype firstLeave = audit.indexOf(QStringLiteral(" disconnected"));
    QVERIFY2(firstLeave > 0, qPrintable(audit));
    QCOMPARE(audit.left(firstLeave).count(QStringLiteral(" connected from ")), 2);
  }
};

KD_TEST(DisplayRefusalTest)
#include "DisplayRefusalTest.moc"
