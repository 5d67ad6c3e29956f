#include "helpers/ProcessEnv.h"
#include "platform/base/ExitProcs.h"
#include "platform/base/Seam.h"
#include "platform/system/ProgramPath.h"
#include "platform/system/SingleInstance.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using kdtest::TScopedEnv;

namespace {

// A program directory of its own with a copy of the real program in it, so the
// copies started here meet no other running Kelpdock.
QString CopyProgramInto(const QTemporaryDir& dir) {
  const QString target = dir.filePath(QStringLiteral("kelpdock"));
  if (!QFile::copy(QStringLiteral(KD_BIN_DIR "/kelpdock"), target)) {
    return {};
  }
  QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner);
  return target;
}

QProcessEnvironment Headless() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return env;
}

class TThrowingEnd final : public IProgramEnd {
 public:
  [[noreturn]] void End(int code) override { throw TProgramEnded{code}; }
};

mode_t ModeOf(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// Every name below `dir`, for checking where nothing may appear.
QStringList Contents(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}  // namespace

class SingleInstanceTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void twoCopiesStartedTogetherLeaveOneRunning() {
    QTemporaryDir dir;
    const QString program = CopyProgramInto(dir);
    QVERIFY(!program.isEmpty());

    QProcess first;
    QProcess second;
    for (QProcess* p : {&first, &second}) {
      p->setProcessEnvironment(Headless());
      p->setProgram(program);
    }
    first.start();
    second.start();
    QVERIFY(first.waitForStarted() && second.waitForStarted());

    // One of them must give way, with exit code 0; the other keeps running.
    QElapsedTimer waited;
    waited.start();
    while (first.state() == QProcess::Running && second.state() == QProcess::Running &&
           waited.elapsed() < 10000) {
      QTest::qWait(50);
    }
    QTest::qWait(500);  // the survivor must still run a while later
    QProcess* ended = first.state() == QProcess::NotRunning ? &first : &second;
    QProcess* survivor = ended == &first ? &second : &first;
    QCOMPARE(ended->state(), QProcess::NotRunning);
    QCOMPARE(ended->exitStatus(), QProcess::NormalExit);
    QCOMPARE(ended->exitCode(), 0);
    QCOMPARE(survivor->state(), QProcess::Running);
    survivor->kill();
    survivor->waitForFinished();
    // Neither touched the preferences file.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("kelpdock.ini"))));
  }

  void secondStartBringsTheRunningCopyForward() {
    QTemporaryDir dir;
    const QString program = CopyProgramInto(dir);
    QVERIFY(!program.isEmpty());
    // This test process is the running copy that uses the file that program
    // finds for itself.
    QVERIFY(!PreviousInstanceRunning(LocateSettings(dir.path(), QString()).File));
    QWidget window;
    window.setWindowTitle(QStringLiteral("running copy"));
    window.showMinimized();
    QVERIFY(window.isMinimized());
    SetInstanceMainWindow(&window);

    QProcess second;
    second.setProcessEnvironment(Headless());
    second.start(program, {});
    QVERIFY(second.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (second.state() == QProcess::Running && waited.elapsed() < 10000) {
      QTest::qWait(20);  // our loop must run for the request to be served
    }
    QCOMPARE(second.state(), QProcess::NotRunning);
    QCOMPARE(second.exitCode(), 0);
    QTRY_VERIFY(!window.isMinimized());
    QVERIFY(window.isVisible());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("kelpdock.ini"))));

    SetInstanceMainWindow(nullptr);
    ReleaseInstanceLock();
  }

  // Copies give way to each other exactly when they use the same settings
  // file, wherever the programs stand.
  void copiesOfOneSettingsFileRunOnce() {
    QTemporaryDir dir, otherDir, files;
    const QString program = CopyProgramInto(dir);
    const QString other = CopyProgramInto(otherDir);
    QVERIFY(!program.isEmpty() && !other.isEmpty());
    const QString first = files.filePath(QStringLiteral("first.ini"));
    const QString second = files.filePath(QStringLiteral("second.ini"));
    QProcess running, alsoRunning, same;
    for (QProcess* p : {&running, &alsoRunning, &same}) p->setProcessEnvironment(Headless());
    running.start(program, {QStringLiteral("--settings"), first});
    alsoRunning.start(program, {QStringLiteral("--settings=") + second});
    QVERIFY(running.waitForStarted() && alsoRunning.waitForStarted());
    // The first copy holds its lock by the time it listens.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(InstanceDirectory() + QLatin1Char('/') + InstanceKey(first) +
                                               QStringLiteral(".socket")),
                             10000);
    same.start(other, {QStringLiteral("-settings"), first});
    QVERIFY(same.waitForFinished(10000));
    QCOMPARE(same.exitStatus(), QProcess::NormalExit);
    QCOMPARE(same.exitCode(), 0);
    QCOMPARE(running.state(), QProcess::Running);
    QCOMPARE(alsoRunning.state(), QProcess::Running);
    for (QProcess* p : {&running, &alsoRunning}) {
      p->kill();
      p->waitForFinished();
    }
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("kelpdock.ini"))));
  }

  // The lock and the socket stand together in the private runtime directory,
  // nothing lands in the shared temporary folder, and the socket goes with us.
  void lockAndSocketLiveInTheRuntimeDirectoryAndGoWithUs() {
    QTemporaryDir runtime, shared, programDir;
    TScopedEnv env;
    env.Set("XDG_RUNTIME_DIR", runtime.path());
    env.Set("TMPDIR", shared.path());
    const QString settings = programDir.filePath(QStringLiteral("kelpdock.ini"));

    QVERIFY(!PreviousInstanceRunning(settings));
    QVERIFY(HoldsInstanceLock());
    QCOMPARE(InstanceListenError(), QString());
    QCOMPARE(InstanceDirectory(), runtime.path());
    const QString socket = runtime.filePath(InstanceKey(settings) + QStringLiteral(".socket"));
    QVERIFY(S_ISREG(ModeOf(runtime.filePath(InstanceKey(settings) + QStringLiteral(".lock")))));
    QVERIFY(S_ISSOCK(ModeOf(socket)));
    QCOMPARE(Contents(shared.path()), QStringList());

    // Leaving through the exit procedures removes the socket.
    TThrowingEnd end;
    ScopedOverride<IProgramEnd> catchEnd(end);
    QVERIFY_THROWS_EXCEPTION(TProgramEnded, EndProgram(0));
    QVERIFY(!HoldsInstanceLock());
    QCOMPARE(ModeOf(socket), mode_t(0));

    // A socket left by a copy that crashed is replaced by the next one.
    QVERIFY(!PreviousInstanceRunning(settings));
    QVERIFY(S_ISSOCK(ModeOf(socket)));
    ReleaseInstanceLock();
    QCOMPARE(ModeOf(socket), mode_t(0));
  }

  // Something in the socket's place that is no socket of ours: the copy runs,
  // holds the lock, and says why later copies cannot reach it.
  void aFailedListenIsReported() {
    QTemporaryDir runtime, programDir;
    TScopedEnv env;
    env.Set("XDG_RUNTIME_DIR", runtime.path());
    const QString settings = programDir.filePath(QStringLiteral("kelpdock.ini"));
    const QString socket = runtime.filePath(InstanceKey(settings) + QStringLiteral(".socket"));
    QVERIFY(QDir().mkdir(socket));

    QVERIFY(!PreviousInstanceRunning(settings));
    QVERIFY(HoldsInstanceLock());
    QVERIFY2(InstanceListenError().startsWith(socket + QStringLiteral(": ")),
             qPrintable(InstanceListenError()));
    ReleaseInstanceLock();
    QVERIFY(QFileInfo(socket).isDir());
  }

  // Without a usable runtime directory the lock goes to a folder of ours in
  // the temporary directory, made private; a folder of that name that
  // another user could change is not used, and the program still starts.
  void theTemporaryFallbackMustBePrivate_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("used");
    QTest::newRow("missing: made private") << "missing" << true;
    QTest::newRow("ours and private") << "private" << true;
    QTest::newRow("writable by others") << "0777" << false;
    QTest::newRow("writable by the group") << "0770" << false;
    QTest::newRow("a link to a private folder") << "link" << false;
    QTest::newRow("another user's") << "foreign" << false;
  }
  void theTemporaryFallbackMustBePrivate() {
    QFETCH(QString, fixture);
    QFETCH(bool, used);
    QTemporaryDir shared, programDir;
    TScopedEnv env;
    // Neither XDG_RUNTIME_DIR nor the runtime folder Qt would make instead.
    env.Set("XDG_RUNTIME_DIR", programDir.filePath(QStringLiteral("not-a-dir")));
    QFile(programDir.filePath(QStringLiteral("not-a-dir"))).open(QIODevice::WriteOnly);
    env.Set("TMPDIR", shared.path());
    const QString qtRuntime =
        shared.filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name));
    QVERIFY(QDir().mkdir(qtRuntime));
    QVERIFY(::chmod(QFile::encodeName(qtRuntime).constData(), 0777) == 0);
    const QString settings = programDir.filePath(QStringLiteral("kelpdock.ini"));

    const QString fallback = shared.filePath(QStringLiteral("kelpdock-") + QString::number(::getuid()));
    const QByteArray native = QFile::encodeName(fallback);
    if (fixture == QLatin1String("private")) {
      QCOMPARE(::mkdir(native.constData(), 0700), 0);
    } else if (fixture == QLatin1String("0777") || fixture == QLatin1String("0770")) {
      QCOMPARE(::mkdir(native.constData(), 0700), 0);
      QCOMPARE(::chmod(native.constData(), fixture == QLatin1String("0777") ? 0777 : 0770), 0);
    } else if (fixture == QLatin1String("link")) {
      QVERIFY(QDir().mkdir(shared.filePath(QStringLiteral("mine"))));
      QCOMPARE(::chmod(QFile::encodeName(shared.filePath(QStringLiteral("mine"))).constData(), 0700), 0);
      QVERIFY(QFile::link(shared.filePath(QStringLiteral("mine")), fallback));
    } else if (fixture == QLatin1String("foreign")) {
      if (::geteuid() != 0) QSKIP("needs root to make a folder of another user");
      QCOMPARE(::mkdir(native.constData(), 0700), 0);
      QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
    }

    QVERIFY(!PreviousInstanceRunning(settings));
    QCOMPARE(HoldsInstanceLock(), used);
    if (used) {
      QCOMPARE(InstanceDirectory(), fallback);
      QCOMPARE(int(ModeOf(fallback) & 07777), 0700);
      QVERIFY(S_ISREG(ModeOf(fallback + QLatin1Char('/') + InstanceKey(settings) + QStringLiteral(".lock"))));
    } else {
      QCOMPARE(InstanceDirectory(), QString());
      const QString real =
          fixture == QLatin1String("link") ? shared.filePath(QStringLiteral("mine")) : fallback;
      QCOMPARE(Contents(real), QStringList());
    }
    ReleaseInstanceLock();
  }
};

KD_TEST(SingleInstanceTest)
#include "SingleInstanceTest.moc"
