/*
 * Checks launch messages as text first, then the whole launch path against a real X server. One
 * test builds a message with quotes and a backslash and cuts it into 20-byte pieces. The other
 * starts a shell through a desktop entry, lets it record the launch id in its environment, and
 * compares the ids of runs with and without a display.
 */
#include "helpers/ProcessEnv.h"
#include "platform/system/ShellExecute.h"
#include "platform/system/StartupNotify.h"
#include "support/TestRegistry.h"
#include "support/XServer.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class StartupNotifyTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void messagesTravelInPiecesOfTwentyBytes() {
    const QByteArray message = LaunchMessage("new", {{"ID", QStringLiteral("kd-1_TIME5")},
                                                     {"NAME", QStringLiteral("My \"Tool\"")},
                                                     {"ICON", QStringLiteral("C:\\x")}});
    QCOMPARE(message, QByteArray("new: ID=kd-1_TIME5 NAME=\"My \\\"Tool\\\"\" ICON=\"C:\\\\x\""));
    const QList<QByteArray> pieces = LaunchMessagePieces(message);
    // The message has 50 characters, 51 with its NUL, so (50 + 1 + 19) / 20 gives 3 pieces, and
    // the joined 60 bytes end in 10 NULs.
    QCOMPARE(pieces.size(), int(message.size() + 1 + 19) / 20);
    QCOMPARE(pieces.join(), message + QByteArray(pieces.size() * 20 - message.size(), '\0'));
    // The closing NUL travels too: 20 characters take a second piece.
    QCOMPARE(LaunchMessagePieces(QByteArray(20, 'x')).size(), 2);
    QCOMPARE(LaunchMessagePieces(QByteArray(19, 'x')).size(), 1);
  }

  // On an X display a started program finds its own launch id with the
  // server's time in it; without one it finds none, nor one we were given.
  void aStartedProgramGetsItsLaunchId() {
    KD_SKIP_WITHOUT_PROGRAMS(QStringLiteral("Xvfb"));
    TXServer server(640, 480);
    const QString display = server.Start();
    QVERIFY2(!display.isEmpty(), qPrintable(server.Errors()));
    QTemporaryDir dir;
    kdtest::TScopedEnv env;
    env.Set("DESKTOP_STARTUP_ID", QStringLiteral("given-to-us"));
    const QString record = dir.filePath(QStringLiteral("id"));
    const QString entry = dir.filePath(QStringLiteral("show.desktop"));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The record path follows the quoted script, so sh sees it as $0 and writes the id there.
    file.write(
        "[Desktop Entry]\nType=Application\nName=Show\nStartupNotify=true\nExec=sh -c 'echo "
        "\"$DESKTOP_STARTUP_ID\" > \"$0\"' " +
        record.toUtf8() + "\n");
    file.close();
    const auto startedId = [&] {
      // Without this a failed start could pass off the previous run's id as its own.
      QFile::remove(record);
      const uint16_t handle = ShellExecute(nullptr, {}, entry, {}, dir.path(), SW_SHOWNORMAL);
      for (int i = 0; i < 500 && GetModuleUsage(handle) != 0; ++i) {
        QTest::qWait(10);
      }
      QFile in(record);
      // "failed" keeps a launch that went wrong apart from an empty id, which the last check
      // expects.
      return handle >= SE_FIRST_INSTANCE && in.open(QIODevice::ReadOnly) ? in.readAll().trimmed()
                                                                         : QByteArray("failed");
    };
    env.Set("DISPLAY", display);
    const QByteArray first = startedId();
    QVERIFY2(first.startsWith("kelpdock-") && first.contains("-sh-"), first.constData());
    QVERIFY2(first.contains("_TIME") && !first.endsWith("_TIME0"), first.constData());
    const QByteArray second = startedId();
    QVERIFY(second != first);
    env.Unset("DISPLAY");
    QCOMPARE(startedId(), QByteArray());
  }
};

KD_TEST(StartupNotifyTest)
#include "StartupNotifyTest.moc"
