/*
 * Starts real programs through ShellExecute and checks what they received, or which error code
 * came back when nothing could start. The started program is a recorder that appends its
 * arguments, directory, show command and open descriptors to a file, which the tests read back
 * once GetModuleUsage says the instance has ended. Each test gets a new directory tree and its own
 * environment, and PATH, the XDG variables and small fixture files decide which helpers and
 * document types ShellExecute can find. Harmful-looking parameters such as $(touch pwned) double
 * as probes: had a shell read them, a file would appear or the canary would vanish.
 */
#include "app/SharedState.h"
#include "helpers/ProcessEnv.h"
#include "helpers/RecordedRun.h"
#include "platform/base/PlatformError.h"
#include "platform/system/ShellExecute.h"
#include "support/TestRegistry.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kdtest;

namespace {

// Polls until the instance has no usage left, for at most 20 seconds, and returns false on
// timeout. A value that names no instance also has usage 0, so an error code would pass as "ended"
// at once; callers therefore check against SE_FIRST_INSTANCE first.
bool WaitUntilEnded(uint16_t instance) {
  QDeadlineTimer deadline(20000);
  while (GetModuleUsage(instance) != 0) {
    if (deadline.hasExpired()) {
      return false;
    }
    // Waiting this way keeps the event loop running between polls, which a plain sleep would not.
    QTest::qWait(5);
  }
  return true;
}

// Succeeds only if opening, writing every byte and setting the mode all succeed. The mode is set
// explicitly so that the umask has no say in it; an existing file is truncated first.
bool WriteFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
         file.setPermissions(permissions);
}

// Mode 0600: the lack of an execute bit is what the "without execute bit" cases rest on.
// kExecutable below is 0700.
constexpr QFile::Permissions kReadWrite = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kExecutable = kReadWrite | QFile::ExeOwner;

// The start of a Windows program: an MZ stub pointing at a PE (or NE) header.
QByteArray WindowsExecutable(const char* signature) {
  // 128 zero bytes, so everything not set below reads as zero, including the two bytes that follow
  // the signature.
  QByteArray bytes(0x80, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  // An MZ header holds the offset of the newer header at 0x3C as a 32-bit little-endian number.
  // Low byte 0x40 and three zero bytes give 64, just where the signature goes.
  bytes[0x3C] = 0x40;
  // Replaces as many bytes as it inserts, so the size stays 128.
  bytes.replace(0x40, int(qstrlen(signature)), signature);
  return bytes;
}

}  // namespace

// Qt Test calls init() before and cleanup() after each test function, and for each row of a
// data-driven one, so no row sees files, records or variables of another. A slot named like a test
// with _data appended supplies that test's rows.
class ShellExecuteTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> tmpDir_;
  QTemporaryDir& tmp() { return *tmpDir_; }
  QString work_;    // the start directory: a wrong start leaves traces here
  QString record_;  // where kd_recordargs writes
  // Held by pointer, like the directory, so that init() can make it anew and cleanup() can drop it
  // at a chosen moment.
  std::unique_ptr<TScopedEnv> env_;

  // Reads the file again on each call, so a test can poll it while programs are still starting.
  std::vector<TRecordedRun> Runs() const { return ReadRecordedRuns(record_); }

 private Q_SLOTS:
  void init() {
    InitSharedState();
    tmpDir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp().isValid());
    QVERIFY(QDir().mkpath(tmp().path() + QStringLiteral("/work")));
    QVERIFY(QDir().mkpath(tmp().path() + QStringLiteral("/home")));
    QVERIFY(QDir().mkpath(tmp().path() + QStringLiteral("/bin")));
    QVERIFY(QDir().mkpath(tmp().path() + QStringLiteral("/empty")));
    work_ = tmp().path() + QStringLiteral("/work");
    record_ = tmp().path() + QStringLiteral("/record");
    // A shell would expand ~ to this home; its canary must survive everything.
    QVERIFY(WriteFile(tmp().path() + QStringLiteral("/home/canary"), "alive", kReadWrite));
    env_ = std::make_unique<TScopedEnv>();
    env_->Set("HOME", tmp().path() + QStringLiteral("/home"));
    env_->Set("KD_RECORD_FILE", record_);
    // With a gate set, a recorder stays alive after writing its record until the gate file exists.
    // Only moduleUsageFollowsTheInstance wants that; elsewhere an inherited value would make the
    // waits time out.
    env_->Unset("KD_RECORD_GATE");
    // Without the recorder, the tests would fail later with codes that point at the wrong cause.
    QVERIFY(QFile::exists(RecordArgsProgram()));
  }

  void cleanup() {
    // The environment goes before the directory, because HOME and often PATH point into it.
    env_.reset();
    tmpDir_.reset();
    // A child that has ended but was not waited for stays a zombie of this process. Checking here
    // covers every test, including those that expect no start.
    QCOMPARE(ZombieChildren(), QStringList());
  }

  void wordsReachTheProgramLiterally_data() {
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("empty") << QString() << QStringList();
    // Blanks only separate words: leading, repeated or trailing ones make no empty word.
    QTest::newRow("leading blank") << QStringLiteral(" -x") << QStringList{"-x"};
    QTest::newRow("blanks, tabs, newlines")
        << QStringLiteral("a  b\tc\nd ") << QStringList{"a", "b", "c", "d"};
    QTest::newRow("double quotes") << QStringLiteral(
                                          "\"two words\" \"say \\\"hi\\\"\" \"a\\\\b\" \"\\$x\" \"c:\\dos\"")
                                   << QStringList{"two words", "say \"hi\"", "a\\b", "$x", "c:\\dos"};
    // Adjacent quoted pieces join: 'it' and 's' make the one word its. In single quotes a
    // backslash is an ordinary character, so \n stays two characters.
    QTest::newRow("single quotes") << QStringLiteral("'it''s' 'a \"b\"' '\\n'")
                                   << QStringList{"its", "a \"b\"", "\\n"};
    QTest::newRow("backslashes") << QStringLiteral("a\\ b \\\"q\\\" c\\\\d e\\")
                                 << QStringList{"a b", "\"q\"", "c\\d", "e\\"};
    // A pair of quotes makes a word even with nothing in it, unlike blanks alone.
    QTest::newRow("empty words") << QStringLiteral("'' \"\"") << QStringList{"", ""};
    // A missing closing quote is no error: the word runs to the end of the text and keeps both its
    // blanks.
    QTest::newRow("unclosed quote") << QStringLiteral("\"abc  def") << QStringList{"abc  def"};
    // From here on the rows hold shell syntax. It is split at blanks like other text, so
    // operators, variables, ~ and globs arrive as they were typed.
    QTest::newRow("command list") << QStringLiteral("; rm -rf ~") << QStringList{";", "rm", "-rf", "~"};
    QTest::newRow("substitution") << QStringLiteral("$(touch pwned) ${HOME} $HOME ~/x")
                                  << QStringList{"$(touch", "pwned)", "${HOME}", "$HOME", "~/x"};
    QTest::newRow("backquotes") << QStringLiteral("`touch pwned`;`rm -rf ~`")
                                << QStringList{"`touch", "pwned`;`rm", "-rf", "~`"};
    QTest::newRow("pipes and redirections")
        << QStringLiteral("| touch pwned && touch pwned2 > out <in 2>&1 & touch bg")
        << QStringList{"|",   "touch", "pwned", "&&", "touch", "pwned2", ">",
                       "out", "<in",   "2>&1",  "&",  "touch", "bg"};
    QTest::newRow("globs and comments") << QStringLiteral("* ?.txt [a] # not a comment")
                                        << QStringList{"*", "?.txt", "[a]", "#", "not", "a", "comment"};
    // A QString can hold a NUL in its middle; the text counts only up to there, so " c" is
    // dropped.
    QTest::newRow("NUL ends the text")
        << (QStringLiteral("a b") + QChar(0) + QStringLiteral(" c")) << QStringList{"a", "b"};
    QTest::newRow("non-ASCII") << QStringLiteral("grüße 'ça va'") << QStringList{"grüße", "ça va"};
  }

  void wordsReachTheProgramLiterally() {
    QFETCH(QString, parameters);
    QFETCH(QStringList, words);
    const uint16_t instance =
        ShellExecute(nullptr, QString(), RecordArgsProgram(), parameters, work_, SW_SHOWNORMAL);
    // Smaller values are error codes; the message shows which one came back.
    QVERIFY2(instance >= SE_FIRST_INSTANCE, qPrintable(QString::number(instance)));
    QVERIFY(WaitUntilEnded(instance));
    const auto runs = Runs();
    QCOMPARE(runs.size(), size_t(1));
    QCOMPARE(runs[0].Args, words);
    // Nothing but the program ran: no file made, nothing removed.
    QCOMPARE(QDir(work_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QVERIFY(QFile::exists(tmp().path() + QStringLiteral("/home/canary")));
    // The current directory is looked at as well, since a command run by mistake might have
    // ignored the start directory.
    QVERIFY(!QFile::exists(QDir::currentPath() + QStringLiteral("/pwned")));
  }

  // Starts two programs, one found in the start directory and one on the PATH, and checks the
  // surroundings both were given.
  void startsDetachedInItsDirectoryWithTheShowCommand() {
    // A descriptor of ours without close-on-exec must not reach the program.
    const int leaked = ::open("/dev/null", O_RDONLY);
    // Descriptors 0 to 2 are the standard streams, which a program has anyway, so a leak could not
    // be told apart there.
    QVERIFY(leaked >= 3);
    // A name without a directory is found in the start directory first...
    QVERIFY(QFile::copy(RecordArgsProgram(), work_ + QStringLiteral("/rec")));
    QVERIFY(QFile::setPermissions(work_ + QStringLiteral("/rec"), kExecutable));
    const uint16_t first = ShellExecute(nullptr, QStringLiteral("open"), QStringLiteral("rec"),
                                        QStringLiteral("one"), work_, SW_SHOWMINNOACTIVE);
    // Each program appends its record when it gets to run; two started at once
    // may write in either order, so the second starts once the first has ended.
    QVERIFY(first >= SE_FIRST_INSTANCE);
    QVERIFY(WaitUntilEnded(first));
    // ... and then on the PATH.
    QVERIFY(QFile::link(RecordArgsProgram(), tmp().path() + QStringLiteral("/bin/kdrec")));
    // PATH now holds only this directory, and the start directory has no kdrec, so the PATH search
    // alone can find it.
    env_->Set("PATH", tmp().path() + QStringLiteral("/bin"));
    const uint16_t second =
        ShellExecute(nullptr, QString(), QStringLiteral("kdrec"), QStringLiteral("two"), work_, SW_HIDE);
    ::close(leaked);
    QVERIFY(second >= SE_FIRST_INSTANCE);
    QVERIFY(WaitUntilEnded(second));

    const auto runs = Runs();
    QCOMPARE(runs.size(), size_t(2));
    QCOMPARE(runs[0].Program, work_ + QStringLiteral("/rec"));
    QCOMPARE(runs[0].Args, QStringList{"one"});
    // Show commands arrive as their decimal values: SW_SHOWMINNOACTIVE is 7, SW_HIDE is 0.
    QCOMPARE(runs[0].ShowCommand, QStringLiteral("7"));
    // The path is that of the link, not of the program it leads to.
    QCOMPARE(runs[1].Program, tmp().path() + QStringLiteral("/bin/kdrec"));
    QCOMPARE(runs[1].ShowCommand, QStringLiteral("0"));
    for (const TRecordedRun& run : runs) {
      // Both sides are made canonical because the temporary directory may itself be reached
      // through a symbolic link.
      QCOMPARE(QFileInfo(run.WorkingDir).canonicalFilePath(), QFileInfo(work_).canonicalFilePath());
      // Leading its own session detaches the program from the test's terminal and its signals.
      QVERIFY(run.SessionLeader);
      QCOMPARE(run.OpenFds, QString());
    }
  }

  // The codes group by cause: 2 for a file not found, 3 for a directory that is missing or is
  // none, 5 for a program that may not be executed, 11 for a file that is no valid program, 12 for
  // Windows code without wine, and 31 where no program or verb handles the file.
  void failuresGiveTheirCodes_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("code");
    QTest::newRow("empty file name") << "empty name" << 2;
    QTest::newRow("missing program") << "missing" << 2;
    QTest::newRow("missing program and directory") << "missing dir in name" << 3;
    QTest::newRow("missing start directory") << "missing start dir" << 3;
    QTest::newRow("start directory is a file") << "start dir is file" << 3;
    QTest::newRow("program without execute bit") << "program 0644" << 5;
    QTest::newRow("script without execute bit") << "script 0644" << 5;
    QTest::newRow("garbage marked executable") << "garbage 0755" << 11;
    QTest::newRow("empty file marked executable") << "empty 0755" << 11;
    QTest::newRow(".exe that is no program") << "text exe" << 11;
    QTest::newRow("PE program, no wine") << "pe" << 12;
    QTest::newRow("NE program, no wine") << "ne" << 12;
    QTest::newRow("batch file, no wine") << "bat" << 12;
    QTest::newRow("document of a type without program") << "no association" << 31;
    QTest::newRow("document, desktop tools missing") << "no xdg" << 31;
    QTest::newRow("named pipe") << "fifo" << 31;
    QTest::newRow("verb other than open") << "print" << 31;
  }

  void failuresGiveTheirCodes() {
    QFETCH(QString, fixture);
    QFETCH(int, code);
    QString file = work_ + QStringLiteral("/file");
    QString dir = work_;
    QString verb;
    // Only directories without the programs we look for: no wine, no xdg-utils
    // unless a case wants them, and no desktop configuration at all.
    const QString empty = tmp().path() + QStringLiteral("/empty");
    env_->Set("PATH", tmp().path() + QStringLiteral("/bin:/usr/bin:/bin"));
    // With all four aimed at an empty directory, no desktop entry or default program of this
    // machine can turn an expected 31 into a start.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
      env_->Set(name, empty);
    }
    // Searches the PATH as set just above, so it has to come after that. With a real wine present
    // the "no wine" rows could not give 12.
    if (!FindPathWithout("wine")) {
      QSKIP("wine is on /usr/bin or /bin here");
    }

    if (fixture == QLatin1String("empty name")) {
      file.clear();
    } else if (fixture == QLatin1String("missing")) {
      file = work_ + QStringLiteral("/gone");
    } else if (fixture == QLatin1String("missing dir in name")) {
      file = work_ + QStringLiteral("/nodir/gone");
      // Without a start directory, the 3 can only come from the directory inside the file name.
      dir.clear();
    } else if (fixture == QLatin1String("missing start dir")) {
      file = RecordArgsProgram();
      dir = work_ + QStringLiteral("/nodir");
    } else if (fixture == QLatin1String("start dir is file")) {
      QVERIFY(WriteFile(work_ + QStringLiteral("/plain"), "x", kReadWrite));
      file = RecordArgsProgram();
      dir = work_ + QStringLiteral("/plain");
    } else if (fixture == QLatin1String("program 0644")) {
      QVERIFY(QFile::copy(RecordArgsProgram(), file));
      QVERIFY(QFile::setPermissions(file, kReadWrite));
    } else if (fixture == QLatin1String("script 0644")) {
      QVERIFY(WriteFile(file, "#!/bin/sh\ntouch pwned\n", kReadWrite));
    } else if (fixture == QLatin1String("garbage 0755")) {
      // The length is given because the bytes are no text: 2 + 7 + 2 = 11. The file may be
      // executed but has no format the system knows, and it must not be tried as a shell script
      // instead.
      QVERIFY(WriteFile(file, QByteArray("\x01\x02garbage\xff\xfe", 11), kExecutable));
    } else if (fixture == QLatin1String("empty 0755")) {
      QVERIFY(WriteFile(file, QByteArray(), kExecutable));
    } else if (fixture == QLatin1String("text exe")) {
      file = work_ + QStringLiteral("/SETUP.EXE");
      // The extension alone makes this a would-be program: it has no execute bit, yet the answer
      // is 11 for its contents, not 5 or 31.
      QVERIFY(WriteFile(file, "not a program", kReadWrite));
    } else if (fixture == QLatin1String("pe")) {
      file = work_ + QStringLiteral("/app.exe");
      QVERIFY(WriteFile(file, WindowsExecutable("PE"), kReadWrite));
    } else if (fixture == QLatin1String("ne")) {
      file = work_ + QStringLiteral("/APP16");
      // The reverse of the .exe case: no extension, so only the contents can show that this is a
      // Windows program.
      QVERIFY(WriteFile(file, WindowsExecutable("NE"), kExecutable));
    } else if (fixture == QLatin1String("bat")) {
      file = work_ + QStringLiteral("/RUN.BAT");
      QVERIFY(WriteFile(file, "@echo off\r\n", kReadWrite));
    } else if (fixture == QLatin1String("no association")) {
      file = work_ + QStringLiteral("/notes.txt");
      QVERIFY(WriteFile(file, "hello\n", kReadWrite));
    } else if (fixture == QLatin1String("no xdg")) {
      file = work_ + QStringLiteral("/notes.txt");
      QVERIFY(WriteFile(file, "hello\n", kReadWrite));
      // The same document as in the row before; only /usr/bin and /bin are gone, and the desktop
      // tools with them.
      env_->Set("PATH", tmp().path() + QStringLiteral("/bin"));
    } else if (fixture == QLatin1String("fifo")) {
      // Opening a pipe for reading blocks until somebody writes. A ShellExecute that opened it to
      // look at its contents would hang here.
      QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0644), 0);
    } else if (fixture == QLatin1String("print")) {
      // This program would start under the default verb, so the 31 is due to the verb alone.
      file = RecordArgsProgram();
      verb = QStringLiteral("print");
    } else {
      QFAIL("unknown fixture");
    }

    // The parameters would create "pwned" in the start directory if a shell ever saw them, which
    // is checked below.
    QCOMPARE(int(ShellExecute(nullptr, verb, file, QStringLiteral("$(touch pwned)"), dir, SW_SHOWNORMAL)),
             code);
    QVERIFY(Runs().empty());
    QVERIFY(!QFile::exists(work_ + QStringLiteral("/pwned")));
  }

  void windowsProgramsGoThroughWine() {
    // A stand-in wine that records what it was asked to run.
    QVERIFY(QFile::link(RecordArgsProgram(), tmp().path() + QStringLiteral("/bin/wine")));
    env_->Set("PATH", tmp().path() + QStringLiteral("/bin"));
    const QString exe = work_ + QStringLiteral("/app.exe");
    const QString bat = work_ + QStringLiteral("/RUN.BAT");
    QVERIFY(WriteFile(exe, WindowsExecutable("PE"), kReadWrite));
    QVERIFY(WriteFile(bat, "@echo off\r\n", kReadWrite));

    const uint16_t first =
        ShellExecute(nullptr, QString(), exe, QStringLiteral("/s 'a b'"), work_, SW_SHOWMAXIMIZED);
    // One after the other, so that their records come in order.
    QVERIFY(first >= SE_FIRST_INSTANCE);
    QVERIFY(WaitUntilEnded(first));
    const uint16_t second =
        ShellExecute(nullptr, QString(), QStringLiteral("RUN.BAT"), QString(), work_, SW_SHOWNORMAL);
    QVERIFY(second >= SE_FIRST_INSTANCE);
    QVERIFY(WaitUntilEnded(second));
    const auto runs = Runs();
    QCOMPARE(runs.size(), size_t(2));
    QCOMPARE(runs[0].Program, tmp().path() + QStringLiteral("/bin/wine"));
    // Wine gets the program's full path first, then the split parameters. The parentheses keep the
    // commas in the braces from separating macro arguments.
    QCOMPARE(runs[0].Args, (QStringList{exe, "/s", "a b"}));
    QCOMPARE(runs[0].ShowCommand, QStringLiteral("3"));
    // RUN.BAT was given without a directory; it is found in the start directory and handed over
    // with its full path.
    QCOMPARE(runs[1].Args, QStringList{bat});
  }

  // Wine's command interpreter reads a batch file's command line again; what it
  // would act on never reaches it. Programs still get such words literally.
  void batchParametersTheInterpreterWouldReadAreRefused_data() {
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("reason");
    QTest::newRow("command list") << QStringLiteral("a&b") << QStringLiteral("\"&\"");
    QTest::newRow("pipe") << QStringLiteral("x | del") << QStringLiteral("\"|\"");
    QTest::newRow("escape") << QStringLiteral("^") << QStringLiteral("\"^\"");
    QTest::newRow("variable") << QStringLiteral("%PATH%") << QStringLiteral("\"%\"");
    // Quoting does not help: the quotes are gone once the text is split, and the word >out is what
    // gets checked.
    QTest::newRow("redirection") << QStringLiteral("'>out'") << QStringLiteral("\">\"");
    QTest::newRow("quote inside a word") << QStringLiteral("'say \"hi\"'") << QStringLiteral("\"\"\"");
    QTest::newRow("line break") << QStringLiteral("'a\nb'") << QStringLiteral("a line break");
  }
  void batchParametersTheInterpreterWouldReadAreRefused() {
    QFETCH(QString, parameters);
    QFETCH(QString, reason);
    QVERIFY(QFile::link(RecordArgsProgram(), tmp().path() + QStringLiteral("/bin/wine")));
    env_->Set("PATH", tmp().path() + QStringLiteral("/bin"));
    const QString bat = work_ + QStringLiteral("/Run.Bat");
    const QString exe = work_ + QStringLiteral("/app.exe");
    QVERIFY(WriteFile(bat, "@echo off\r\n", kReadWrite));
    QVERIFY(WriteFile(exe, WindowsExecutable("PE"), kReadWrite));
    QString message;
    // This refusal is an exception, not an error code. If nothing is thrown, the message stays
    // empty and the comparison below fails.
    try {
      ShellExecute(nullptr, QString(), bat, parameters, work_, SW_SHOWNORMAL);
    } catch (const EPlatformError& e) {
      message = e.Message();
    }
    QCOMPARE(message, QStringLiteral("Unable to run Run.Bat: its parameters hold ") + reason +
                          QStringLiteral(", which the batch file's command interpreter would act on"));
    QVERIFY(Runs().empty());

    // Quoted blanks are fine for a batch file; a program takes anything. One
    // after the other, so that their records come in order.
    const uint16_t batch =
        ShellExecute(nullptr, QString(), bat, QStringLiteral("/q 'two words'"), work_, SW_SHOWNORMAL);
    QVERIFY(batch >= SE_FIRST_INSTANCE);
    QVERIFY(WaitUntilEnded(batch));
    const uint16_t program = ShellExecute(nullptr, QString(), exe, parameters, work_, SW_SHOWNORMAL);
    QVERIFY(program >= SE_FIRST_INSTANCE);
    QVERIFY(WaitUntilEnded(program));
    const auto runs = Runs();
    QCOMPARE(runs.size(), size_t(2));
    QCOMPARE(runs[0].Args, (QStringList{bat, "/q", "two words"}));
    // The same parameters that were refused for the batch file reach the program word for word: "x
    // | del" arrives as x, | and del.
    QCOMPARE(runs[1].Args, QStringList{exe} + SplitParameters(parameters));
  }

  // A relative PATH entry names whatever directory we are in: a helper or a
  // program lying there is never taken for the real one.
  void relativePathEntriesAreNotSearched_data() {
    // Each code is the one for "helper not found": 12 without wine, 31 without the desktop tools,
    // 2 for an unknown command.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("code");
    QTest::newRow("wine in .") << "."
                               << "app.exe" << 12;
    QTest::newRow("wine in bin") << "bin"
                                 << "app.exe" << 12;
    QTest::newRow("xdg-mime in ./bin") << "./bin"
                                       << "notes.txt" << 31;
    QTest::newRow("xdg-open and xdg-mime in .") << "."
                                                << "notes.txt" << 31;
    QTest::newRow("a command in bin") << "bin"
                                      << "kdrec" << 2;
  }
  void relativePathEntriesAreNotSearched() {
    QFETCH(QString, entry);
    QFETCH(QString, file);
    QFETCH(int, code);
    // Links stand both in the directory itself and in its bin, so every entry tried would lead to
    // a recorder. Searching one would then show up as a start and a record.
    for (const QString& dir : {tmp().path(), tmp().path() + QStringLiteral("/bin")}) {
      for (const char* helper : {"wine", "xdg-mime", "xdg-open", "kdrec"}) {
        QVERIFY(QFile::link(RecordArgsProgram(), dir + QLatin1Char('/') + QLatin1String(helper)));
      }
    }
    QVERIFY(WriteFile(work_ + QStringLiteral("/app.exe"), WindowsExecutable("PE"), kReadWrite));
    QVERIFY(WriteFile(work_ + QStringLiteral("/notes.txt"), "hello\n", kReadWrite));
    const QString empty = tmp().path() + QStringLiteral("/empty");
    env_->Set("PATH", entry + QLatin1Char(':') + empty);
    const QString before = QDir::currentPath();
    // The current directory belongs to the whole process. It is put back before the result is
    // compared, because a failing check returns at once and would leave later tests in a directory
    // that is about to be removed.
    QVERIFY(QDir::setCurrent(tmp().path()));
    const int result = ShellExecute(nullptr, QString(), file, QString(), work_, SW_SHOWNORMAL);
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(result, code);
    QVERIFY(Runs().empty());
  }

  void documentOpensWithTheProgramForItsType() {
    if (FindOnPathForTest("xdg-mime").isEmpty()) {
      QSKIP("xdg-utils is not installed");
    }
    const QString data = tmp().path() + QStringLiteral("/data");
    const QString config = tmp().path() + QStringLiteral("/config");
    QVERIFY(QDir().mkpath(data + QStringLiteral("/applications")));
    QVERIFY(QDir().mkpath(config));
    // The four backslashes written to the file shrink twice: the desktop entry's string escapes
    // leave two, the quoting rules of Exec leave one, hence back\slash below. %f stands for the
    // document's path.
    QVERIFY(WriteFile(
        data + QStringLiteral("/applications/kdtest-recorder.desktop"),
        "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + QFile::encodeName(RecordArgsProgram()) +
            " --open \"two words\" \"back\\\\\\\\slash\" %f\n",
        kReadWrite));
    QVERIFY(WriteFile(config + QStringLiteral("/mimeapps.list"),
                      "[Default Applications]\ntext/plain=kdtest-recorder.desktop\n", kReadWrite));
    env_->Set("XDG_DATA_HOME", data);
    env_->Set("XDG_CONFIG_HOME", config);
    // The system-wide directories are empty, so only the association written above can answer.
    env_->Set("XDG_DATA_DIRS", tmp().path() + QStringLiteral("/empty"));
    env_->Set("XDG_CONFIG_DIRS", tmp().path() + QStringLiteral("/empty"));
    // These variables tell xdg-mime which desktop is running. Without them it uses its generic
    // lookup, which reads the files made here.
    for (const char* name :
         {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"}) {
      env_->Unset(name);
    }
    // The document's name goes to the program as one word, whatever it holds.
    const QString document = work_ + QStringLiteral("/notes; $(touch pwned) 'x'.txt");
    QVERIFY(WriteFile(document, "hello\n", kReadWrite));

    const uint16_t instance =
        ShellExecute(nullptr, QString(), document, QStringLiteral("--ignored"), work_, SW_SHOWMAXIMIZED);
    QVERIFY2(instance >= SE_FIRST_INSTANCE, qPrintable(QString::number(instance)));
    QVERIFY(WaitUntilEnded(instance));
    const auto runs = Runs();
    QCOMPARE(runs.size(), size_t(1));
    // The caller's --ignored is missing on purpose: parameters are for programs, and a document's
    // program gets only what its Exec line says.
    QCOMPARE(runs[0].Args, (QStringList{"--open", "two words", "back\\slash", document}));
    QCOMPARE(runs[0].ShowCommand, QStringLiteral("3"));
    QCOMPARE(QFileInfo(runs[0].WorkingDir).canonicalFilePath(), QFileInfo(work_).canonicalFilePath());
    // The document is still the only file, so the command in its name was not run.
    QCOMPARE(QDir(work_).entryList(QDir::Files), QStringList{QFileInfo(document).fileName()});
  }

  // The desktop's type lookup may take as long as its configuration makes
  // it: the program's events go on meanwhile. This lookup waits for an event
  // of ours before it answers (that it knows no type).
  void theTypeLookupLetsTheProgramGoOn() {
    const QString bin = tmp().path() + QStringLiteral("/bin");
    const QString gate = tmp().path() + QStringLiteral("/gate");
    QVERIFY(QDir().mkpath(bin));
    // The script looks for the gate 200 times, 0.05 seconds apart, so it gives up after about 10
    // seconds. It calls sleep by its full path because PATH holds only the test's bin.
    QVERIFY(WriteFile(bin + QStringLiteral("/xdg-mime"),
                      "#!/bin/sh\nn=0\nwhile [ ! -e '" + QFile::encodeName(gate) +
                          "' ] && [ $n -lt 200 ]; do /bin/sleep 0.05; n=$((n+1)); done\nexit 1\n",
                      kExecutable));
    QVERIFY(WriteFile(work_ + QStringLiteral("/notes.txt"), "hello\n", kReadWrite));
    env_->Set("PATH", bin);
    bool served = false;
    QObject scope;  // the event goes with the test
    // A timer of 0 ms fires only when an event loop runs, and nothing before ShellExecute runs
    // one. The gate can therefore open in time only if the call itself serves events.
    QTimer::singleShot(0, &scope, [&] { served = WriteFile(gate, "", kReadWrite); });
    QElapsedTimer clock;
    clock.start();
    const uint16_t result =
        ShellExecute(nullptr, QString(), QStringLiteral("notes.txt"), QString(), work_, SW_SHOWNORMAL);
    QVERIFY(served);
    QCOMPARE(result, uint16_t(SE_ERR_NOASSOC));
    // Well below the script's 10 seconds, so a lookup that merely ran out of patience does not
    // pass.
    QVERIFY(clock.elapsed() < 5000);
  }

  void moduleUsageFollowsTheInstance() {
    const QString gate = tmp().path() + QStringLiteral("/gate");
    env_->Set("KD_RECORD_GATE", gate);
    // A second start of the same program is a second instance.
    const uint16_t first =
        ShellExecute(nullptr, QString(), RecordArgsProgram(), QString(), work_, SW_SHOWNORMAL);
    const uint16_t second =
        ShellExecute(nullptr, QString(), RecordArgsProgram(), QString(), work_, SW_SHOWNORMAL);
    QVERIFY(first >= SE_FIRST_INSTANCE && second >= SE_FIRST_INSTANCE);
    QVERIFY(first != second);
    // Two records mean both programs got as far as running, and the gate still holds them. Their
    // order is left unchecked, as they started together.
    QTRY_COMPARE_WITH_TIMEOUT(Runs().size(), size_t(2), 20000);
    // Usage is counted per instance: two copies of one program give 1 each, not 2.
    QCOMPARE(GetModuleUsage(first), 1);
    QCOMPARE(GetModuleUsage(second), 1);

    // Both programs wait for the same file, so one write releases them.
    QVERIFY(WriteFile(gate, "", kReadWrite));
    QVERIFY(WaitUntilEnded(first));
    QVERIFY(WaitUntilEnded(second));
    QCOMPARE(ZombieChildren(), QStringList());
    // Handles that name no instance.
    for (uint16_t other : {uint16_t(0), uint16_t(2), uint16_t(31), uint16_t(second + 500)}) {
      QCOMPARE(GetModuleUsage(other), 0);
    }
  }

 private:
  // Returns the first executable of this name on the PATH as it is at the time of the call, or an
  // empty string. Tests that change PATH must do so before asking.
  static QString FindOnPathForTest(const char* name) {
    for (const QString& dir :
         QString::fromLocal8Bit(qgetenv("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
      const QString candidate = dir + QLatin1Char('/') + QLatin1String(name);
      if (QFileInfo(candidate).isExecutable()) {
        return candidate;
      }
    }
    return {};
  }
  static bool FindPathWithout(const char* name) { return FindOnPathForTest(name).isEmpty(); }
};

// The class is declared in a .cpp file, so the .moc include after this line has to bring in its
// meta-object code, through which Qt Test finds the slots.
KD_TEST(ShellExecuteTest)
#include "ShellExecuteTest.moc"
