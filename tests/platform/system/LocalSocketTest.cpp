/*
 * Sends messages through a local socket to a TLocalServer in the same process and looks at what
 * its OnMessage callback receives. The checks wait with QTRY_COMPARE or qWait, which run the event
 * loop meanwhile. Further cases are a sender that sends too much and paths where a server cannot
 * listen or none answers.
 */
#include "platform/system/LocalSocket.h"
#include "support/TestRegistry.h"

#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class LocalSocketTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // A message sent to the path arrives whole; the socket is the owner's
  // alone and goes with the server.
  void aMessageReachesTheServer() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("k.socket"));
    // A plain file already at the path must not stop Listen, which puts its socket there.
    QFile stale(path);  // left by a copy that crashed
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();

    QList<QByteArray> received;
    {
      TLocalServer server;
      server.OnMessage = [&](const QByteArray& bytes) { received << bytes; };
      QVERIFY2(server.Listen(path), qPrintable(server.ErrorString()));
      struct stat st {};
      // lstat looks at the entry itself, so a link to a socket would not pass.
      QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
      QVERIFY(S_ISSOCK(st.st_mode));
      QCOMPARE(st.st_mode & 0777, mode_t(0600));

      QVERIFY(SendLocalMessage(path, "activate\n", 1000));
      QTRY_COMPARE(received, QList<QByteArray>{"activate\n"});
      QVERIFY(SendLocalMessage(path, "activate\n", 1000));
      QTRY_COMPARE(received.size(), 2);
    }
    // The server's destructor ran at the end of the block and took the file away.
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!SendLocalMessage(path, "activate\n", 200));
  }

  // A peer that floods the server is dropped; the server goes on.
  void aFloodIsDropped() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("k.socket"));
    TLocalServer server;
    QList<QByteArray> received;
    server.OnMessage = [&](const QByteArray& bytes) { received << bytes; };
    QVERIFY(server.Listen(path));
    // This is 64 KiB without a newline. The result of the call is left unchecked; what counts is
    // that nothing reaches OnMessage.
    SendLocalMessage(path, QByteArray(64 * 1024, 'x'), 1000);
    QTest::qWait(50);
    QVERIFY(received.isEmpty());
    QVERIFY(SendLocalMessage(path, "activate\n", 1000));
    QTRY_COMPARE(received, QList<QByteArray>{"activate\n"});
  }

  void whatCannotBeDone() {
    QTemporaryDir dir;
    TLocalServer server;
    // A Unix socket address holds 108 bytes of path on Linux, and the name alone has 200.
    QVERIFY(!server.Listen(dir.filePath(QString(200, QLatin1Char('n')))));
    QCOMPARE(server.ErrorString(), QStringLiteral("the socket path is too long"));
    QVERIFY(!server.Listen(dir.filePath(QStringLiteral("missing/k.socket"))));
    QVERIFY(server.ErrorString().startsWith(QStringLiteral("bind: ")));
    QVERIFY(!server.IsListening());
    QVERIFY(!SendLocalMessage(dir.filePath(QStringLiteral("nobody.socket")), "activate\n", 200));
  }
};

KD_TEST(LocalSocketTest)
#include "LocalSocketTest.moc"
