/*
 * Splits paths into folder, name and extension, and joins folder and name again, for native paths
 * and DOS ones alike. The table gives one path per row with its three expected parts, and the test
 * function runs once for each row. Which characters separate depends on the path: a backslash or
 * colon does so in the DOS rows, but is part of the name in rows that contain a slash.
 */
#include "platform/base/Paths.h"
#include "support/TestRegistry.h"

#include <QTest>

class PathsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void splitsPaths_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext");
    QTest::newRow("native") << "/usr/local/bin/mail.exe"
                            << "/usr/local/bin/"
                            << "mail.exe"
                            << ".exe";
    // The dot belongs to the folder, so the extension is looked for in the name alone and stays
    // empty.
    QTest::newRow("native dotted dir") << "/opt/app.d/run"
                                       << "/opt/app.d/"
                                       << "run"
                                       << "";
    // The slashes mark the path as native, so the last one ends the folder and the backslash stays
    // inside the name.
    QTest::newRow("native backslash is a name char") << "/home/u/we\\ird.LNK"
                                                     << "/home/u/"
                                                     << "we\\ird.LNK"
                                                     << ".LNK";
    QTest::newRow("native colon is a name char") << "/srv/a:b.txt"
                                                 << "/srv/"
                                                 << "a:b.txt"
                                                 << ".txt";
    // The leading dot counts like any other, so the whole name is also the extension.
    QTest::newRow("dot file") << "/home/u/.profile"
                              << "/home/u/"
                              << ".profile"
                              << ".profile";
    QTest::newRow("root") << "/"
                          << "/"
                          << ""
                          << "";
    QTest::newRow("dos") << "C:\\APPS\\MAIL.EXE"
                         << "C:\\APPS\\"
                         << "MAIL.EXE"
                         << ".EXE";
    QTest::newRow("dos dotted dir") << "C:\\OLD.DIR\\MAIL"
                                    << "C:\\OLD.DIR\\"
                                    << "MAIL"
                                    << "";
    // Without a backslash the drive's colon ends the folder part, and it stays there: D: and
    // MAIL.EXE.
    QTest::newRow("dos drive relative") << "D:MAIL.EXE"
                                        << "D:"
                                        << "MAIL.EXE"
                                        << ".EXE";
    QTest::newRow("dos relative") << "APPS\\MAIL.EXE"
                                  << "APPS\\"
                                  << "MAIL.EXE"
                                  << ".EXE";
    QTest::newRow("bare name") << "mail.exe"
                               << ""
                               << "mail.exe"
                               << ".exe";
    QTest::newRow("relative native") << "bin/tool"
                                     << "bin/"
                                     << "tool"
                                     << "";
    // A final dot gives an extension of just the dot, which differs from having none.
    QTest::newRow("trailing dot") << "/a/name."
                                  << "/a/"
                                  << "name."
                                  << ".";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
  }
  void splitsPaths() {
    QFETCH(QString, path);
    QFETCH(QString, dir);
    QFETCH(QString, name);
    QFETCH(QString, ext);
    QCOMPARE(ExtractFilePath(path), dir);
    QCOMPARE(ExtractFileName(path), name);
    QCOMPARE(ExtractFileExt(path), ext);
    // Nothing may be lost or changed in the split: folder and name put together give the path
    // back, which is why the folder keeps its last separator.
    QCOMPARE(ExtractFilePath(path) + ExtractFileName(path), path);
  }

  void joinsPaths() {
    QCOMPARE(JoinPath(QStringLiteral("/a"), QStringLiteral("b")), QStringLiteral("/a/b"));
    // A separator already present is not doubled, and an empty folder below adds none, so that b
    // stays relative instead of becoming /b.
    QCOMPARE(JoinPath(QStringLiteral("/a/"), QStringLiteral("b")), QStringLiteral("/a/b"));
    QCOMPARE(JoinPath(QString(), QStringLiteral("b")), QStringLiteral("b"));
    QCOMPARE(IncludeTrailingSeparator(QStringLiteral("/")), QStringLiteral("/"));
    QCOMPARE(IncludeTrailingSeparator(QStringLiteral("/x")), QStringLiteral("/x/"));
  }
};

KD_TEST(PathsTest)
#include "PathsTest.moc"
