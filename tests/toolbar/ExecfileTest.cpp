/*
 * Runs TExecFile against a recording program and checks what that program saw: its show command,
 * arguments and working directory. Each test gets a fresh temporary directory; the record and gate
 * paths inside it reach the program through environment variables, and the record is read back
 * once the instance has ended. With a gate set, an instance keeps running until the gate file
 * appears, so a test can look at it while it runs. The wait and quit tests act from timers,
 * because a waiting Execute does not return to the test until the program ends or a quit unwinds
 * it.
 */
#include "app/SharedState.h"
#include "helpers/ProcessEnv.h"
#include "helpers/RecordedRun.h"
#include "platform/base/ExitProcs.h"
#include "platform/base/Seam.h"
#include "platform/system/ShellExecute.h"
#include "support/TestRegistry.h"
#include "toolbar/Execfile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

using namespace kdtest;

namespace {

// Ends "the program" by unwinding to the test instead of leaving the process.
class TThrowingProgramEnd final : public IProgramEnd {
 public:
  // The exception carries the exit code out through Execute to the test's catch block.
  [[noreturn]] void End(int code) override { throw TProgramEnded{code}; }
};

// A window that refuses to close and counts how often it was asked.
class TStubbornWindow final : public QWidget {
 public:
  int CloseRequests = 0;

 protected:
  void closeEvent(QCloseEvent* event) override {
    ++CloseRequests;
    // Ignoring the event keeps the window open, so a quit that depended on closing windows would
    // be held up here.
    event->ignore();
  }
};

// Polls up to 4000 times with 5 ms between, so it gives up after some 20 seconds. qWait keeps
// events going meanwhile, and the last check turns a timeout into false instead of a hang.
bool WaitUntilEnded(uint16_t instance) {
  for (int i = 0; i < 4000 && GetModuleUsage(instance) != 0; ++i) {
    QTest::qWait(5);
  }
  return GetModuleUsage(instance) == 0;
}

// Opening for writing is enough to create the file; it closes when the QFile goes out of scope.
void Touch(const QString& path) {
  QFile file(path);
  file.open(QIODevice::WriteOnly);
}

}  // namespace

class ExecfileTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> tmp_;
  std::unique_ptr<TScopedEnv> env_;
  QString work_;
  QString record_;
  QString gate_;

  // Sets up a start that succeeds; tests of failures replace the file name or the path afterwards.
  void MakeRecorder(TExecFile& exec, const QString& parameters = QString()) {
    exec.setFileName(RecordArgsProgram());
    exec.setFilePath(work_);
    exec.setParameters(parameters);
  }

 private Q_SLOTS:
  void init() {
    InitSharedState();
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    work_ = tmp_->path() + QStringLiteral("/work");
    record_ = tmp_->path() + QStringLiteral("/record");
    gate_ = tmp_->path() + QStringLiteral("/gate");
    QVERIFY(QDir().mkpath(work_));
    env_ = std::make_unique<TScopedEnv>();
    env_->Set("KD_RECORD_FILE", record_);
    // Without a gate the recorder ends by itself. One inherited from the surroundings would leave
    // the tests that open none waiting.
    env_->Unset("KD_RECORD_GATE");
  }

  void cleanup() {
    // Has to come before tmp_.reset(), which removes the directory the gate lies in.
    Touch(gate_);  // whatever still waits may end now
    env_.reset();
    tmp_.reset();
  }

  void windowStyleBecomesTheShowCommand_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("show");
    QTest::newRow("normal") << int(wsNormal) << "1";
    QTest::newRow("minimize") << int(wsMinimize) << "2";
    QTest::newRow("maximize") << int(wsMaximize) << "3";
    QTest::newRow("hide") << int(wsHide) << "0";
    QTest::newRow("minimized, not active") << int(wsMinNoActivate) << "7";
    QTest::newRow("shown, not active") << int(wsShowNoActivate) << "8";
  }

  void windowStyleBecomesTheShowCommand() {
    QFETCH(int, style);
    QFETCH(QString, show);
    TExecFile exec;
    MakeRecorder(exec);
    exec.setWindowStyle(TWindowStyle(style));
    exec.Execute();
    // Results below SE_FIRST_INSTANCE are error codes, such as the 2 and 3 of the failed starts;
    // only from there on is the value an instance to wait for.
    QVERIFY(exec.ExecResult() >= SE_FIRST_INSTANCE);
    QVERIFY(WaitUntilEnded(exec.ExecResult()));
    const auto runs = ReadRecordedRuns(record_);
    QCOMPARE(runs.size(), size_t(1));
    QCOMPARE(runs[0].ShowCommand, show);
  }

  void everyExecuteStartsAnInstanceAndReturnsAtOnce() {
    // The gate holds both instances open, so the checks on them do not race with their end.
    env_->Set("KD_RECORD_GATE", gate_);
    TExecFile exec;
    int failures = 0;
    exec.setOnFail([&failures](QObject*) { ++failures; });
    // A parameter text with a leading blank is kept as it is; the program gets the switch.
    MakeRecorder(exec, QStringLiteral(" -x \"a b\""));
    QCOMPARE(exec.Parameters(), QStringLiteral(" -x \"a b\""));
    exec.Execute();
    const uint16_t first = exec.ExecResult();
    exec.Execute();
    const uint16_t second = exec.ExecResult();
    // Both still run (the gate is shut), so neither Execute waited.
    QVERIFY(first >= SE_FIRST_INSTANCE && second >= SE_FIRST_INSTANCE && first != second);
    QCOMPARE(GetModuleUsage(first), 1);
    QCOMPARE(GetModuleUsage(second), 1);
    // Running() tells of a wait in progress, not of live instances: it is false here although both
    // are still up.
    QVERIFY(!exec.Running());
    QCOMPARE(failures, 0);

    Touch(gate_);
    QVERIFY(WaitUntilEnded(first) && WaitUntilEnded(second));
    const auto runs = ReadRecordedRuns(record_);
    QCOMPARE(runs.size(), size_t(2));
    for (const TRecordedRun& run : runs) {
      // The leading blank separates nothing and the quotes group, so the text arrives as two
      // arguments, -x and a b.
      QCOMPARE(run.Args, (QStringList{"-x", "a b"}));
      // Canonical paths are compared because the temporary directory may be reached through a
      // symbolic link and then differ in text only.
      QCOMPARE(QFileInfo(run.WorkingDir).canonicalFilePath(), QFileInfo(work_).canonicalFilePath());
    }
  }

  void failedStartRaisesOnFail_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<int>("code");
    // An empty column keeps MakeRecorder's value: this row has a good directory and a missing
    // program, the next one the reverse.
    QTest::newRow("deleted program") << "gone"
                                     << "" << 2;
    QTest::newRow("missing directory") << QString() << "nodir" << 3;
  }

  void failedStartRaisesOnFail() {
    QFETCH(QString, file);
    QFETCH(QString, dir);
    QFETCH(int, code);
    TExecFile exec;
    exec.setWait(true);  // a failed start never waits
    MakeRecorder(exec);
    if (!file.isEmpty()) {
      exec.setFileName(work_ + QLatin1Char('/') + file);
    }
    if (!dir.isEmpty()) {
      exec.setFilePath(work_ + QLatin1Char('/') + dir);
    }
    QList<QObject*> senders;
    exec.setOnFail([&senders](QObject* sender) { senders << sender; });
    exec.Execute();
    QCOMPARE(int(exec.ExecResult()), code);
    // One call per failed Execute, with the TExecFile itself as sender.
    QCOMPARE(senders, QList<QObject*>{&exec});
    QVERIFY(!exec.Running());

    // Without a handler a failure is silent.
    exec.setOnFail(nullptr);
    exec.Execute();
    QCOMPARE(int(exec.ExecResult()), code);
    // Covers both attempts: neither of them got as far as running the recorder.
    QVERIFY(ReadRecordedRuns(record_).empty());
  }

  void waitKeepsEventsGoingUntilTheProgramEnds() {
    env_->Set("KD_RECORD_GATE", gate_);
    TExecFile exec;
    MakeRecorder(exec);
    exec.setWait(true);
    // A timer of the program keeps running during the wait and finally lets
    // the started program end.
    int ticks = 0;
    bool runningSeen = false;
    int usageDuringWait = -1;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      ++ticks;
      // Kept once seen, since Running() is false again by the time Execute returns.
      runningSeen = runningSeen || exec.Running();
      // Opens the gate at the fifth tick, about 50 ms into the wait. If Execute held up events,
      // the timer would not fire and the program would never be let go.
      if (ticks == 5) {
        usageDuringWait = GetModuleUsage(exec.ExecResult());
        Touch(gate_);
      }
    });
    timer.start();
    exec.Execute();
    timer.stop();

    QVERIFY(ticks >= 5);
    QVERIFY(runningSeen);
    QCOMPARE(usageDuringWait, 1);
    QVERIFY(!exec.Running());
    QCOMPARE(GetModuleUsage(exec.ExecResult()), 0);
    // The wait must also have collected the ended child, not just noticed its end.
    QCOMPARE(ZombieChildren(), QStringList());
  }

  void quitDuringTheWaitEndsTheProgram_data() {
    QTest::addColumn<int>("exitCode");  // -1: a quit request, else QCoreApplication::exit(code)
    QTest::addColumn<int>("endCode");
    QTest::newRow("quit request") << -1 << 0;
    QTest::newRow("exit with a code") << 4 << 4;
  }

  void quitDuringTheWaitEndsTheProgram() {
    QFETCH(int, exitCode);
    QFETCH(int, endCode);
    env_->Set("KD_RECORD_GATE", gate_);
    TThrowingProgramEnd end;
    ScopedOverride<IProgramEnd> endOverride(end);
    // Shared and captured by value, so the flag lives as long as the registered procedure, even
    // past the end of this test.
    auto exitProcRan = std::make_shared<bool>(false);
    AddExitProc([exitProcRan] { *exitProcRan = true; });

    // The program ends at once: no window is asked to close, none can refuse.
    TStubbornWindow window;
    window.show();
    TExecFile exec;
    MakeRecorder(exec);
    exec.setWait(true);
    // Nothing processes events between here and Execute, so the timer fires inside its wait.
    QTimer::singleShot(30, [exitCode] {
      if (exitCode < 0) {
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
      } else {
        QCoreApplication::exit(exitCode);
      }
    });
    // Matches neither expected code, so an Execute that returns normally fails the comparison
    // below.
    int ended = -100;
    try {
      exec.Execute();
    } catch (const TProgramEnded& e) {
      ended = e.Code;
    }
    if (exitCode >= 0) {
      // exit() leaves every later event loop of this process quitting at
      // once; a round of the application's own loop takes that back.
      QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
      QCoreApplication::exec();
    }
    QCOMPARE(ended, endCode);
    QVERIFY(*exitProcRan);
    QCOMPARE(window.CloseRequests, 0);
    // The program was still running: the quit did not wait for it.
    QCOMPARE(GetModuleUsage(exec.ExecResult()), 1);
    Touch(gate_);
    QVERIFY(WaitUntilEnded(exec.ExecResult()));
  }
};

KD_TEST(ExecfileTest)
#include "ExecfileTest.moc"
