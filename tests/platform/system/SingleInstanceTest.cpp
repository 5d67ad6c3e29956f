#include "platform/base/Seam.h"
#include "platform/system/ProgramPath.h"
#include "platform/system/SingleInstance.h"
#include "support/TestRegistry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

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
    TFixedProgramPath path(program);
    ScopedOverride<IProgramPath> seam(path);

    // This test process is the running copy of that program directory.
    QVERIFY(!PreviousInstanceRunning());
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
};

KD_TEST(SingleInstanceTest)
#include "SingleInstanceTest.moc"
