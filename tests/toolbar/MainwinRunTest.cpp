/*
 * Starts programs from the toolbar and checks what reached them. Each test builds a private
 * directory with an INI file and a copy of a recording helper, constructs TMainWindowDlg on it and
 * clicks an entry. The started process writes down its program path, arguments, working directory
 * and show command, which the test polls for and compares. Failing starts are checked through the
 * texts of the message boxes instead. The INI file has to be written before the window is
 * constructed, because the entry buttons exist as soon as the constructor returns.
 */
#include "ToolbarFixture.h"
#include "app/SharedState.h"
#include "helpers/ProcessEnv.h"
#include "helpers/RecordedRun.h"
#include "platform/forms/Image.h"
#include "support/TestRegistry.h"
#include "toolbar/Mainwin.h"

#include <QDir>
#include <QTest>

namespace {

// One entry whose program is the recording helper, copied into its own
// directory; what it records lands in `record`.
struct TRunFixture {
  // The order of these fields matters: appDir and record are computed from dir, and program from
  // appDir, and members are initialised in the order they are declared.
  TProgramDir dir;
  kdtest::TScopedEnv env;
  QString appDir = dir.Path(QStringLiteral("apps"));
  QString program = appDir + QStringLiteral("/recorder");
  QString record = dir.Path(QStringLiteral("runs.txt"));

  // QFile::copy takes the permissions along, so the copy can be executed like the helper itself.
  // It does not create directories, hence mkpath first. The record file lies outside appDir, so a
  // test can delete the whole of appDir and still read what was recorded.
  TRunFixture() {
    QDir().mkpath(appDir);
    QFile::copy(kdtest::RecordArgsProgram(), program);
    env.Set("KD_RECORD_FILE", record);
  }

  // Writes a new INI text with `count` sections that differ in their number alone, App1 to
  // App<count>. The command line goes directly behind the equals sign, so a caller that wants a
  // blank in front of the parameters has to pass it, as in " /max".
  void Entries(const QByteArray& commandLine, const QByteArray& style, int count = 1) const {
    QByteArray text = "[AppsInfo]\nTotalNumber=" + QByteArray::number(count) + "\n";
    for (int k = 1; k <= count; ++k) {
      text += "[App" + QByteArray::number(k) + "]\nAppCaption=Recorder\nAppFileName=" + program.toUtf8() +
              "\nAppCommandLine=" + commandLine + "\nAppWindowStyle=" + style +
              "\nAppFileDefaultLibName=" + QByteArray(KD_BIN_DIR "/KDICOLIB.DLL") + "\n";
    }
    dir.WriteIni(text);
  }

  // Polls the record file every 10 ms for at most 500 rounds, about five seconds, and keeps the
  // event loop running meanwhile. On a timeout it returns what it has, possibly nothing, so
  // callers compare the size before they index the result.
  std::vector<kdtest::TRecordedRun> WaitForRuns(size_t count) const {
    std::vector<kdtest::TRecordedRun> runs;
    for (int i = 0; i < 500 && runs.size() < count; ++i) {
      QTest::qWait(10);
      runs = kdtest::ReadRecordedRuns(record);
    }
    return runs;
  }
};

}  // namespace

// A slot whose name ends in _data fills the table for the slot of the same name without that
// ending; QtTest then runs that slot once for each row, with init() and cleanup() around every
// run.
class MainwinRunTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // A start must leave our directory alone; should it not, the next test
  // still starts where it was.
  void init() { before_ = QDir::currentPath(); }
  void cleanup() { QDir::setCurrent(before_); }

  // The show column holds the command the program is started with: "1" for Normal, "3" for
  // Maximized and "2" for the rest. The match is case sensitive, so "maximized" gives "2" and not
  // "3".
  void aClickStartsTheEntry_data() {
    QTest::addColumn<QByteArray>("commandLine");
    QTest::addColumn<QByteArray>("style");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("show");
    QTest::newRow("normal, no parameters") << QByteArray() << QByteArray("Normal") << QStringList() << "1";
    QTest::newRow("maximized") << QByteArray(" /max") << QByteArray("Maximized") << QStringList{"/max"}
                               << "3";
    QTest::newRow("lower-case word is minimized")
        << QByteArray() << QByteArray("maximized") << QStringList() << "2";
    QTest::newRow("unknown style is minimized")
        << QByteArray() << QByteArray("Hidden") << QStringList() << "2";
    // Parameters are split at blanks, with either kind of quote holding words together: "two
    // words" and 'and more' arrive as one argument each, without their quotes.
    QTest::newRow("leading blank and a switch")
        << QByteArray(" /switch") << QByteArray("Normal") << QStringList{"/switch"} << "1";
    QTest::newRow("quoted words") << QByteArray(" \"two words\" 'and more' plain") << QByteArray("Normal")
                                  << QStringList{"two words", "and more", "plain"} << "1";
    // No shell sees the line, so $(touch pwned2) is cut at its blank into the two arguments
    // "$(touch" and "pwned2)".
    QTest::newRow("shell syntax stays words")
        << QByteArray(" ; touch pwned | $(touch pwned2) `touch pwned3`") << QByteArray("Normal")
        << QStringList{";", "touch", "pwned", "|", "$(touch", "pwned2)", "`touch", "pwned3`"} << "1";
  }
  void aClickStartsTheEntry() {
    QFETCH(QByteArray, commandLine);
    QFETCH(QByteArray, style);
    QFETCH(QStringList, args);
    QFETCH(QString, show);
    TRunFixture fixture;
    fixture.Entries(commandLine, style);
    TMainWindowDlg window;
    window.show();
    QTest::mouseClick(window.EntryButtons().at(0), Qt::LeftButton, {}, QPoint(44, 40));
    const auto runs = fixture.WaitForRuns(1);
    // QCOMPARE leaves the function when it fails, so a start that recorded nothing ends here and
    // runs[0] is not read from an empty vector.
    QCOMPARE(runs.size(), size_t(1));
    QCOMPARE(runs[0].Args, args);
    QCOMPARE(runs[0].ShowCommand, show);
    // Started in the program's own directory; ours stays where it was.
    QCOMPARE(runs[0].WorkingDir, fixture.appDir);
    QCOMPARE(QDir::currentPath(), before_);
    // A shell would have run touch in the program's working directory, which is appDir, so that is
    // where its files would show up.
    QVERIFY(!QFile::exists(fixture.appDir + QStringLiteral("/pwned")));
    QVERIFY(!QFile::exists(fixture.appDir + QStringLiteral("/pwned2")));
    QVERIFY(fixture.dir.Boxes.Texts.isEmpty());
  }

  // Where a program starts and what reaches it: programs of the PATH's
  // directories and desktop entries start at home unless the entry names its
  // directory; a desktop entry's Exec line takes the parameters at its first
  // file code only, and a terminal entry runs in the desktop's terminal.
  void whereAndHowAnEntryStarts_data() {
    QTest::addColumn<QString>("kind");  // "path", "entry"
    QTest::addColumn<QByteArray>("entryText");
    QTest::addColumn<QByteArray>("commandLine");
    QTest::addColumn<QString>("program");  // "recorder" or "terminal"
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("cwd");  // "home", "apps" or "work"
    QTest::newRow("program in a PATH directory")
        << "path" << QByteArray() << QByteArray(" -v") << "recorder" << QStringList{"-v"} << "home";
    // With the parameters a.txt and 'b c', %f is replaced by two arguments, the later %U by none,
    // and 100%% becomes 100%.
    QTest::newRow("entry: files at the first file code only")
        << "entry" << QByteArray("Exec=@ --open %f --all %U 100%%") << QByteArray(" a.txt 'b c'")
        << "recorder" << QStringList{"--open", "a.txt", "b c", "--all", "100%"} << "home";
    // %c gives the entry's Name and stays one argument although it contains a blank, %k gives the
    // path of the entry file, and %d disappears. As none of them is a file code, -x is added
    // behind the rest.
    QTest::newRow("entry: no file code takes them at the end")
        << "entry" << QByteArray(R"(Exec="@" -name "%c" %k-ignored %d)") << QByteArray(" -x") << "recorder"
        << QStringList{"-name", "Recorder Deluxe", "@entry-ignored", "-x"} << "home";
    QTest::newRow("entry: its Path") << "entry" << QByteArray("Exec=@ %F\nPath=@work") << QByteArray()
                                     << "recorder" << QStringList() << "work";
    // Exec has a bare name here, which is looked up in the PATH. The terminal receives the full
    // path that was found, after its -e.
    QTest::newRow("entry: in the terminal")
        << "entry" << QByteArray("Exec=recorder %u\nTerminal=true") << QByteArray(" x") << "terminal"
        << QStringList{"-e", "@", "x"} << "home";
  }
  void whereAndHowAnEntryStarts() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, entryText);
    QFETCH(QByteArray, commandLine);
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(QString, cwd);
    TRunFixture fixture;
    const QString home = fixture.dir.Path(QStringLiteral("home"));
    const QString work = fixture.dir.Path(QStringLiteral("work"));
    const QString bin = fixture.dir.Path(QStringLiteral("bin"));
    for (const QString& d : {home, work, bin}) {
      QDir().mkpath(d);
    }
    // The terminal is another copy of the recorder. It writes down its own arguments and does not
    // run the command in them, so one run is recorded for this row too.
    QFile::copy(kdtest::RecordArgsProgram(), bin + QStringLiteral("/x-terminal-emulator"));
    fixture.env.Set("HOME", home);
    // Having appDir in the PATH is what moves the start to the home directory; the same program
    // starts in appDir in aClickStartsTheEntry, where the PATH is not set.
    fixture.env.Set("PATH", fixture.appDir + QLatin1Char(':') + bin + QStringLiteral(":/usr/bin:/bin"));
    QString fileName = fixture.program;
    const QString entryFile = fixture.dir.Path(QStringLiteral("recorder.desktop"));
    if (kind == QLatin1String("entry")) {
      QByteArray text = "[Desktop Entry]\nType=Application\nName=Recorder Deluxe\n" + entryText + "\n";
      // The longer placeholders go first. Replacing "@" first would turn "@entry" into the
      // recorder's path followed by "entry".
      text.replace("@entry", entryFile.toUtf8()).replace("@work", work.toUtf8());
      text.replace("@", fixture.program.toUtf8());
      QFile file(entryFile);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(text);
      file.close();
      fileName = entryFile;
    }
    fixture.dir.WriteIni(
        "[AppsInfo]\nTotalNumber=1\n[App1]\nAppCaption=Recorder\nAppFileName=" + fileName.toUtf8() +
        "\nAppCommandLine=" + commandLine + "\nAppFileDefaultLibName=" KD_BIN_DIR "/KDICOLIB.DLL\n");
    TMainWindowDlg window;
    window.show();
    QTest::mouseClick(window.EntryButtons().at(0), Qt::LeftButton);
    const auto runs = fixture.WaitForRuns(1);
    // Compared ahead of the run count, so that when a start is refused the failure shows the text
    // of the message box and not just a missing run.
    QCOMPARE(fixture.dir.Boxes.Texts, QStringList());
    QCOMPARE(runs.size(), size_t(1));
    QCOMPARE(runs[0].Program, program == QLatin1String("terminal")
                                  ? bin + QStringLiteral("/x-terminal-emulator")
                                  : fixture.program);
    // Same order as for the entry text, and for the same reason. replaceInStrings changes the list
    // in place and returns it, so the second call works on the result of the first.
    args.replaceInStrings(QStringLiteral("@entry"), entryFile)
        .replaceInStrings(QStringLiteral("@"), fixture.program);
    QCOMPARE(runs[0].Args, args);
    QCOMPARE(runs[0].WorkingDir, cwd == QLatin1String("home")   ? home
                                 : cwd == QLatin1String("work") ? work
                                                                : fixture.appDir);
    QCOMPARE(QDir::currentPath(), before_);
  }

  // Both entries start the same program, so their arguments are what tells them apart: the first
  // keeps "one", the second gets "two". Should the replacement match nothing, both clicks would
  // record "one" and the comparisons fail.
  void theIconStartsTheSameEntryAsItsButton() {
    TRunFixture fixture;
    fixture.Entries(" one", "Normal", 2);
    QByteArray text = fixture.dir.IniText();
    text.replace(
        "[App2]\nAppCaption=Recorder\nAppFileName=" + fixture.program.toUtf8() + "\nAppCommandLine= one",
        "[App2]\nAppCaption=Recorder\nAppFileName=" + fixture.program.toUtf8() + "\nAppCommandLine= two");
    fixture.dir.WriteIni(text);
    TMainWindowDlg window;
    window.show();
    TEntryButton* second = window.EntryButtons().at(1);
    // One click lands on the icon, a widget of its own inside the button, the other on the
    // button's face near its top edge. Both runs have to look alike, so it does not matter which
    // process records first.
    QTest::mouseClick(second->EntryIcon, Qt::LeftButton, {}, QPoint(16, 16));
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(44, 2));
    const auto runs = fixture.WaitForRuns(2);
    QCOMPARE(runs.size(), size_t(2));
    QCOMPARE(runs[0].Args, QStringList{"two"});
    QCOMPARE(runs[1].Args, QStringList{"two"});
  }

  void aFailedStartSaysWhy() {
    TRunFixture fixture;
    fixture.Entries({}, "Normal");
    TMainWindowDlg window;
    window.show();
    // Removing the file any earlier would bring up the missing program dialog while the window is
    // being constructed, and the click would not be reached.
    QFile::remove(fixture.program);  // gone after the toolbar was built
    QTest::mouseClick(window.EntryButtons().at(0), Qt::LeftButton);
    QCOMPARE(fixture.dir.Boxes.Texts,
             QStringList{"Kelpdock is unable to run this application because File was not found."});
  }

  void aDocumentWithoutProgramEndsAfterBecause() {
    // The four XDG variables name a directory that is not created, so no desktop entries or type
    // associations are found there. With no reason to report, the message stops behind "because "
    // and its blank.
    TRunFixture fixture;
    // No desktop program knows this type.
    fixture.env.Set("XDG_DATA_HOME", fixture.dir.Path(QStringLiteral("xdg")));
    fixture.env.Set("XDG_DATA_DIRS", fixture.dir.Path(QStringLiteral("xdg")));
    fixture.env.Set("XDG_CONFIG_HOME", fixture.dir.Path(QStringLiteral("xdg")));
    fixture.env.Set("XDG_CONFIG_DIRS", fixture.dir.Path(QStringLiteral("xdg")));
    const QString document = fixture.appDir + QStringLiteral("/notes.kdunknown");
    QFile file(document);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\x01\x02\x03 not a known type");
    file.close();
    fixture.dir.WriteIni("[AppsInfo]\nTotalNumber=1\n[App1]\nAppCaption=Notes\nAppFileName=" +
                         document.toUtf8() + "\nAppFileDefaultLibName=" KD_BIN_DIR "/KDICOLIB.DLL\n");
    TMainWindowDlg window;
    window.show();
    QTest::mouseClick(window.EntryButtons().at(0), Qt::LeftButton);
    QCOMPARE(fixture.dir.Boxes.Texts, QStringList{"Kelpdock is unable to run this application because "});
  }

  void aDirectoryThatCannotBeEnteredStopsTheStart() {
    TRunFixture fixture;
    fixture.Entries({}, "Normal");
    TMainWindowDlg window;
    window.show();
    // The directory goes together with the program in it, and the message has to name the
    // directory, unlike the one for a missing file.
    QDir(fixture.appDir).removeRecursively();
    QTest::mouseClick(window.EntryButtons().at(0), Qt::LeftButton);
    QCOMPARE(fixture.dir.Boxes.Texts.size(), 1);
    QVERIFY(fixture.dir.Boxes.Texts[0].contains(fixture.appDir));
    // Gives a process that was started after all 100 ms to write its record, so that the empty
    // result means something.
    QTest::qWait(100);
    QVERIFY(kdtest::ReadRecordedRuns(fixture.record).empty());
  }

 private:
  // The working directory at the start of the current run, set again by init() for every data row.
  QString before_;
};

KD_TEST(MainwinRunTest)
#include "MainwinRunTest.moc"
