/*
 * Tests how TCheckWinExec words a failed program start. One table-driven test feeds ErrorText a
 * row per code, some with a sentence and some without. The other calls ReasonText with PATH
 * narrowed to a temporary directory, first empty and then holding an executable named wine, and
 * compares the answers.
 */
#include "app/SharedState.h"
#include "helpers/ProcessEnv.h"
#include "support/TestRegistry.h"
#include "toolbar/WinChk.h"

#include <QTemporaryDir>
#include <QTest>

class WinChkTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Qt Test calls this before every data row as well as before each plain test, so the shared
  // state is set up ahead of each code tried.
  void init() { InitSharedState(); }

  void errorTextForEachCode_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");  // null: the text is left as it was
    const std::pair<int, const char*> sentences[] = {
        {0, "System was out of memory, executable file was corrupt, or relocations were invalid."},
        {2, "File was not found."},
        {3, "Path was not found."},
        {5,
         "Attempt was made to dynamically link to a task, or there was a sharing or network-protection "
         "error."},
        {6, "Library required separate data segments for each task."},
        {8, "There was insufficient memory to start the application."},
        {10, "Windows version was incorrect."},
        {11,
         "Executable file was invalid. Either it was not a Windows application or there was an error in the "
         ".EXE image."},
        {12, "Application was designed for a different operating system."},
        {13, "Application was designed for MS-DOS 4.0."},
        {14, "Type of executable file was unknown."},
        {15,
         "Attempt was made to load a real-mode application (developed for an earlier version of Windows)."},
        {16,
         "Attempt to load second instance of an executable containing multiple data segments not marked "
         "read-only."},
        {19,
         "Attempt was made to load a compressed executable file. The file must be decompressed before it can "
         "be "
         "loaded."},
        {20,
         "Dynamic-link library (DLL) file was invalid. One of the DLLs required to run this application was "
         "corrupt."},
        {21, "Application requires 32-bit extensions."},
    };
    for (const auto& [code, text] : sentences) {
      QTest::addRow("%d", code) << code << QString::fromLatin1(text);
    }
    // Gaps in the table and values beyond it. The null QString marks "no sentence" for the test
    // body, and 65535 is the largest value that survives its cast to uint16_t.
    for (int code : {1, 4, 7, 9, 17, 18, 22, 30, 31, 32, 65535}) {
      QTest::addRow("%d without text", code) << code << QString();
    }
  }

  void errorTextForEachCode() {
    QFETCH(int, code);
    QFETCH(QString, text);
    TCheckWinExec check;
    // A recognisable starting text, so that text left alone can be told from text that was
    // cleared.
    QString reason = QStringLiteral("as it was");
    check.ErrorText(uint16_t(code), reason);
    // A code without a sentence leaves the caller's text alone: the failure
    // message then ends after "because ".
    QCOMPARE(reason, text.isNull() ? QStringLiteral("as it was") : text);
  }

  // A refused Windows program names what is missing while Wine is; with Wine
  // there, 12 and every other code read as designed.
  void aMissingWineIsNamed() {
    QTemporaryDir dir;
    kdtest::TScopedEnv env;
    // Replaces the whole search path, so a Wine installed on the machine running the test cannot
    // change the result.
    env.Set("PATH", dir.path());
    TCheckWinExec check;
    QString reason;
    check.ReasonText(12, reason);
    QVERIFY2(reason.contains(QStringLiteral("Wine")) && reason.contains(QStringLiteral("package \"wine\"")),
             qPrintable(reason));
    // Still without Wine: code 2 must give its plain sentence and replace the Wine text left in
    // reason by the call before.
    check.ReasonText(2, reason);
    QCOMPARE(reason, QStringLiteral("File was not found."));
    QFile wine(dir.filePath(QStringLiteral("wine")));
    QVERIFY(wine.open(QIODevice::WriteOnly));
    wine.write("#!/bin/sh\n");
    wine.close();
    // Comes after writing and closing because this set of permissions has no write access; the
    // execute bit makes the script a runnable program.
    wine.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    // The same check object is asked again, so this passes only if the earlier absence of Wine was
    // not remembered.
    check.ReasonText(12, reason);
    QCOMPARE(reason, QStringLiteral("Application was designed for a different operating system."));
  }
};

KD_TEST(WinChkTest)
#include "WinChkTest.moc"
