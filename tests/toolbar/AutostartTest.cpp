/*
 * Checks the menu item that has the desktop start the toolbar, and the text of the entry it
 * writes. The window tests first point XDG_CONFIG_HOME into the test's own folder, then trigger
 * the item and look at the file and the check mark. They emit the menu's aboutToShow by hand where
 * a user would open the menu, as the mark is brought up to date then. The quoting test needs no
 * window: it asks for the entry text directly and has it checked by the desktop's validator.
 */
#include "ToolbarFixture.h"
#include "helpers/ProcessEnv.h"
#include "support/ModalHelper.h"
#include "support/TestRegistry.h"
#include "toolbar/Autostart.h"
#include "toolbar/Mainwin.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class AutostartTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() {
    const QString left = CheckNoLeftovers();
    QVERIFY2(left.isEmpty(), qPrintable(left));
  }

  // The entry is written for the running program, passes the desktop's own
  // check, and goes again when the item is unchecked.
  void startWithTheDesktop() {
    TProgramDir dir;
    kdtest::TScopedEnv env;
    // Comes before anything asks for the entry's path, so the tests leave the user's own autostart
    // folder alone.
    env.Set("XDG_CONFIG_HOME", dir.Path(QStringLiteral("config")));
    const QString entry = dir.Path(QStringLiteral("config/autostart/kelpdock.desktop"));
    QCOMPARE(AutostartEntryPath(), entry);
    TMainWindowDlg window;
    auto* item = window.findChild<QAction*>(QStringLiteral("StartWithDesktop1"));
    QVERIFY(item != nullptr && item->isCheckable());
    QCOMPARE(window.PopupMenu()->actions().constLast(), item);
    Q_EMIT window.PopupMenu()->aboutToShow();
    QVERIFY(!item->isChecked());

    // Triggering a checkable item flips its mark first, so this click means checked and the next
    // one unchecked.
    item->trigger();
    QVERIFY(QFile::exists(entry));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The line breaks on both sides pin the whole line: a plain path needs no quotes and gets no
    // arguments.
    QVERIFY(file.readAll().contains("\nExec=" + dir.Path(QStringLiteral("kelpdock")).toUtf8() + "\n"));
    Validate(entry);
    Q_EMIT window.PopupMenu()->aboutToShow();
    QVERIFY(item->isChecked());

    item->trigger();
    QVERIFY(!QFile::exists(entry));
    QVERIFY(!item->isChecked());
  }

  // An entry the desktop does not start (Hidden) shows unchecked, and
  // checking the item writes a fresh one; a link that leads nowhere is
  // refused as the profile file refuses it, and nothing is made at its end.
  void startWithTheDesktopOverAnEntryThatStandsThere() {
    TProgramDir dir;
    kdtest::TScopedEnv env;
    env.Set("XDG_CONFIG_HOME", dir.Path(QStringLiteral("config")));
    const QString entry = dir.Path(QStringLiteral("config/autostart/kelpdock.desktop"));
    // The entry is planted by hand below, so its folder must exist already.
    QVERIFY(QDir().mkpath(dir.Path(QStringLiteral("config/autostart"))));
    TMainWindowDlg window;
    auto* item = window.findChild<QAction*>(QStringLiteral("StartWithDesktop1"));

    QFile hidden(entry);
    QVERIFY(hidden.open(QIODevice::WriteOnly));
    hidden.write("[Desktop Entry]\nType=Application\nName=Kelpdock\nExec=/x/kelpdock\nHidden=true\n");
    hidden.close();
    Q_EMIT window.PopupMenu()->aboutToShow();
    QVERIFY(!item->isChecked());
    item->trigger();
    QVERIFY(item->isChecked());
    // Opens the file again by name, so this reads what the click left on disk.
    QVERIFY(hidden.open(QIODevice::ReadOnly));
    QVERIFY(!hidden.readAll().contains("Hidden"));
    hidden.close();

    // QFile::link does not replace an existing file, so the entry has to go before the link can
    // take its name.
    QVERIFY(QFile::remove(entry));
    const QString nowhere = dir.Path(QStringLiteral("elsewhere/kelpdock.desktop"));
    QVERIFY(QFile::link(nowhere, entry));
    Q_EMIT window.PopupMenu()->aboutToShow();
    QVERIFY(!item->isChecked());
    item->trigger();
    QCOMPARE(dir.Boxes.Texts, QStringList{QStringLiteral("Unable to write to ") + entry});
    QVERIFY(!item->isChecked());
    // Writing through the link would have made a file at its far end; the next line checks that
    // the link itself was not replaced either.
    QVERIFY(!QFileInfo::exists(nowhere));
    QVERIFY(QFileInfo(entry).isSymLink());
  }

  // Paths that need quoting in the Exec line still give a valid entry.
  void awkwardProgramPathsAreQuoted_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("settings");  // named on the command line
    QTest::addColumn<QByteArray>("exec");
    QTest::newRow("blank") << "/opt/my apps/kelpdock"
                           << "" << QByteArray("\"/opt/my apps/kelpdock\"");
    // The file itself holds two backslashes before the quote and two before the dollar sign.
    // Reading the value as a string turns each pair into one, and that one escapes the character
    // within the quoted argument.
    QTest::newRow("quote and dollar") << "/opt/a\"b$c/kelpdock"
                                      << "" << QByteArray("\"/opt/a\\\\\"b\\\\$c/kelpdock\"");
    // A single percent sign would start a field code, so it is doubled; the path needs no quotes
    // for that.
    QTest::newRow("percent") << "/opt/100%/kelpdock"
                             << "" << QByteArray("/opt/100%%/kelpdock");
    // An empty expectation means that no entry can be made for this path.
    QTest::newRow("line break") << "/opt/a\nb/kelpdock"
                                << "" << QByteArray();
    // Each argument is quoted by itself, and only where it needs it.
    QTest::newRow("a settings file") << "/opt/kd/kelpdock"
                                     << "/home/u/my list.ini"
                                     << QByteArray("/opt/kd/kelpdock --settings \"/home/u/my list.ini\"");
    QTest::newRow("a settings file with a line break") << "/opt/kd/kelpdock"
                                                       << "/home/u/a\nb.ini" << QByteArray();
  }
  void awkwardProgramPathsAreQuoted() {
    QFETCH(QString, program);
    QFETCH(QString, settings);
    QFETCH(QByteArray, exec);
    const QByteArray text = AutostartEntryText(program, settings);
    if (exec.isEmpty()) {
      // The whole text is empty, not just the Exec line, so there is no half-made entry to
      // validate.
      QVERIFY(text.isEmpty());
      return;
    }
    QVERIFY2(text.contains("\nExec=" + exec + "\n"), text.constData());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kelpdock.desktop"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closing writes the text out; the validator is another process and reads it from disk.
    file.close();
    Validate(path);
  }

 private:
  // A failed check in here returns only from this helper. The test is still marked as failed, but
  // the caller carries on.
  static void Validate(const QString& path) {
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    QVERIFY2(!validator.isEmpty(), "desktop-file-validate is missing (scripts/bootstrap.sh installs it)");
    QProcess check;
    check.start(validator, {path});
    QVERIFY(check.waitForFinished());
    const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
    // Output that mentions an error counts as a failure even if the exit code is 0; other remarks,
    // such as warnings, pass.
    QVERIFY2(check.exitCode() == 0 && !said.contains("error"), said.constData());
  }
};

KD_TEST(AutostartTest)
#include "AutostartTest.moc"
