/*
 * Tests how the text of a command line box is split into a program file and its parameters. Each
 * row gives the edited text together with the file and parameters the entry had before, and the
 * result is either a valid pair with a flag for a changed file, or a refusal with a message. The
 * programs are empty files in a temporary folder, created once before the rows run.
 */
#include "app/CmdLine.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class CmdLineTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    // Empty files are enough, as the rows only need them to exist. A name used in a row but absent
    // here, such as xcalc, is a program that cannot be found.
    for (const char* name : {"xclock", "xeyes", "My Prog"}) {
      QFile file(dir_.filePath(QString::fromLatin1(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
  }

  // %D stands for the test's folder; an empty file means refused.
  void theBoxGivesProgramAndParameters_data() {
    // "parameters" is what the entry had before the edit, and its file is always xclock. "changed"
    // says whether the box now names another file than that.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("wantParameters");
    QTest::addColumn<bool>("changed");
    QTest::newRow("unchanged") << "%D/xclock -update 1"
                               << " -update 1"
                               << "%D/xclock"
                               << " -update 1" << false;
    // The box is exactly the old file followed by the old parameters, so it is accepted even
    // though no blank separates the two.
    QTest::newRow("unchanged, parameters glued on") << "%D/xclock/x"
                                                    << "/x"
                                                    << "%D/xclock"
                                                    << "/x" << false;
    // New parameters keep their leading blank, as it is part of what follows the path.
    QTest::newRow("parameters edited") << "%D/xclock -digital"
                                       << " -update 1"
                                       << "%D/xclock"
                                       << " -digital" << false;
    QTest::newRow("parameters removed") << "%D/xclock"
                                        << " -update 1"
                                        << "%D/xclock"
                                        << "" << false;
    QTest::newRow("path edited to another program") << "%D/xeyes -update 1"
                                                    << " -update 1"
                                                    << "%D/xeyes"
                                                    << " -update 1" << true;
    // The quotes keep the blank inside the path and are not part of the file name given back.
    QTest::newRow("quoted path with a blank") << "'%D/My Prog' -x"
                                              << ""
                                              << "%D/My Prog"
                                              << " -x" << true;
    // Blanks before the path are dropped, unlike the blank before the parameters.
    QTest::newRow("leading blanks") << "  %D/xeyes"
                                    << ""
                                    << "%D/xeyes"
                                    << "" << true;
    // The text begins with the old path, but the extra letter must not be taken as a parameter "x"
    // of xclock. It names a file xclockx, which does not exist.
    QTest::newRow("path grown by letters") << "%D/xclockx -update 1"
                                           << " -update 1"
                                           << ""
                                           << "" << false;
    QTest::newRow("no such file") << "%D/xcalc -update 1"
                                  << " -update 1"
                                  << ""
                                  << "" << false;
    // A file of this name is in the test's folder, yet a bare name is refused.
    QTest::newRow("not a full path") << "xeyes -update 1"
                                     << " -update 1"
                                     << ""
                                     << "" << false;
    QTest::newRow("empty") << ""
                           << " -update 1"
                           << ""
                           << "" << false;
  }
  void theBoxGivesProgramAndParameters() {
    QFETCH(QString, box);
    QFETCH(QString, parameters);
    QFETCH(QString, file);
    QFETCH(QString, wantParameters);
    QFETCH(bool, changed);
    const QString d = dir_.path();
    const TCommandLineBox result =
        ReadCommandLineBox(box.replace(QStringLiteral("%D"), d), d + QStringLiteral("/xclock"), parameters);
    // A refusal must come with a message to show; its other fields are not looked at.
    if (file.isEmpty()) {
      QVERIFY(!result.Valid);
      QVERIFY(!result.Message.isEmpty());
      return;
    }
    QVERIFY2(result.Valid, qPrintable(result.Message));
    QCOMPARE(result.FileName, file.replace(QStringLiteral("%D"), d));
    QCOMPARE(result.Parameters, wantParameters);
    QCOMPARE(result.FileChanged, changed);
  }

 private:
  QTemporaryDir dir_;
};

KD_TEST(CmdLineTest)
#include "CmdLineTest.moc"
