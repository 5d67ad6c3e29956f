/*
 * Checks the command line at two levels: first the parser alone, called in-process on a list of
 * strings, then the built kelpdock binary run as a child process. Each data method fills a table,
 * and Qt Test runs the method of the same name without the suffix once per row, with the columns
 * fetched by name. The second test gives the child a fresh home folder and a trimmed environment
 * for each row, then judges exit code, both output streams and what is left in that home.
 */
#include "app/ProgramArguments.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The command line is read before any window exists: what it accepts, and
// what the real program prints and ends with when it is not to run.
class ProgramArgumentsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void argumentsAreRead_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");    // -1: the program runs
    QTest::addColumn<QString>("output");  // a part of what is printed
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("display");
    const QString cwd = QDir::currentPath();
    QTest::newRow("nothing") << QStringList{} << -1 << QString() << QString() << QString();
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "--settings <FILE>" << QString() << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "Usage: " << QString() << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "Kelpdock " KD_VERSION "\n"
                               << QString() << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2
                                    << "kelpdock: Unknown option 'bogus'.\nUsage: " << QString() << QString();
    QTest::newRow("a stray argument")
        << QStringList{"list.ini"} << 2 << "Unexpected argument 'list.ini'" << QString() << QString();
    QTest::newRow("--settings without a file")
        << QStringList{"--settings"} << 2 << "Missing value after" << QString() << QString();
    QTest::newRow("--settings empty")
        << QStringList{"--settings="} << 2 << "must not be empty" << QString() << QString();
    QTest::newRow("--settings FILE") << QStringList{"--settings", "/x/a.ini"} << -1 << QString() << "/x/a.ini"
                                     << QString();
    // A relative name comes back absolute, resolved against the current directory: run from /tmp,
    // b.ini is read as /tmp/b.ini.
    QTest::newRow("--settings=relative")
        << QStringList{"--settings=b.ini"} << -1 << QString() << cwd + "/b.ini" << QString();
    // Options meant for Qt must not be refused as unknown. Of these, the display name is also
    // handed back in Display.
    QTest::newRow("Qt's own options") << QStringList{"-display", ":7", "-style", "fusion", "-reverse"} << -1
                                      << QString() << QString() << ":7";
  }
  void argumentsAreRead() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, settings);
    QFETCH(QString, display);
    // The parser expects the program name as element 0, as in argv, so it is put in front of the
    // row's arguments.
    const TProgramArguments read = ParseProgramArguments(QStringList{"kelpdock"} + arguments);
    QCOMPARE(read.Run, exitCode < 0);
    if (exitCode >= 0) QCOMPARE(read.ExitCode, exitCode);
    // Every string contains the empty one, so rows with no expected output check nothing here.
    QVERIFY2(read.Output.contains(output), qPrintable(read.Output));
    QCOMPARE(read.SettingsFile, settings);
    QCOMPARE(read.Display, display);
  }

  // The real program, with no display to be had: what it prints where, and
  // its exit code. Nothing is written anywhere.
  void theProgramEndsBeforeAnyWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("display");  // "" unset; "unused" a display no server has
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");  // the start of standard output
    QTest::addColumn<QString>("err");  // the start of standard error
    QTest::newRow("--help") << QStringList{"--help"} << "" << 0 << "Usage: "
                            << "";
    QTest::newRow("--version") << QStringList{"--version"} << "" << 0 << "Kelpdock " KD_VERSION "\n"
                               << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "" << 2 << ""
                                    << "kelpdock: Unknown option 'bogus'.\nUsage: ";
    QTest::newRow("no DISPLAY") << QStringList{} << "" << 1 << ""
                                << "Kelpdock needs an X11 display: DISPLAY is not set\n";
    QTest::newRow("no server") << QStringList{} << "unused" << 1 << ""
                               << "Kelpdock needs an X11 display: cannot connect to the X server at :";
    QTest::newRow("a display name that is none")
        << QStringList{} << "nonsense" << 1 << ""
        << "Kelpdock needs an X11 display: \"nonsense\" is no X display name\n";
  }
  void theProgramEndsBeforeAnyWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Inherited values would decide the outcome: a real display or another Qt platform could let
    // the program start, and XDG_CONFIG_HOME could send its files outside the home checked below.
    for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME"}) {
      env.remove(QLatin1String(name));
    }
    env.insert(QStringLiteral("HOME"), home.path());
    if (display == QLatin1String("unused")) {
      // A display number whose socket does not exist.
      int n = 4000;
      while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) ++n;
      // With sockets X4000 and X4001 present, the search stops at 4002 and the child gets
      // DISPLAY=:4002.
      env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(n));
    } else if (!display.isEmpty()) {
      // Other names are passed on as they stand. An empty one inserts nothing, so DISPLAY stays
      // unset.
      env.insert(QStringLiteral("DISPLAY"), display);
    }
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KD_BIN_DIR "/kelpdock"), arguments);
    // Also fails when the program could not be started, or still runs after 30 seconds, as it
    // would if it opened a window.
    QVERIFY(program.waitForFinished(30000));
    const QString said = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString complained = QString::fromLocal8Bit(program.readAllStandardError());
    // Comes before the exit code, which means nothing after a crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    // Every string starts with the empty one, so an empty expectation has to be tested as silence
    // on that stream.
    QVERIFY2(out.isEmpty() ? said.isEmpty() : said.startsWith(out), qPrintable(said));
    QVERIFY2(err.isEmpty() ? complained.isEmpty() : complained.startsWith(err), qPrintable(complained));
    // The prefix check above would let further lines pass. Exit code 2 is left out because its
    // message goes on with the usage text.
    if (exitCode == 1) QCOMPARE(complained.count(QLatin1Char('\n')), 1);  // one line
    // Hidden entries are listed too, since a .config folder would otherwise go unnoticed.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
  }
};

KD_TEST(ProgramArgumentsTest)
#include "ProgramArgumentsTest.moc"
