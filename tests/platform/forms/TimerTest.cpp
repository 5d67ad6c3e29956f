/*
 * Checks when a TTimer runs, when its count starts again and what its handler may do. Ticks are
 * delivered by the event loop, so the tests that need them wait with QTRY_VERIFY or qWait, which
 * keep it turning.
 */
#include "WindowFixtures.h"
#include "platform/base/PlatformError.h"
#include "platform/base/Seam.h"
#include "platform/forms/Application.h"
#include "platform/forms/Timer.h"
#include "support/TestRegistry.h"

#include <QPointer>
#include <QTest>

class TimerTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { Application().Reset(); }

  // The three conditions are broken and restored in turn; each setter must start or stop the timer
  // at once, as no event loop runs between the checks.
  void runsOnlyWithIntervalEnabledAndHandler() {
    TTimer timer;
    QCOMPARE(timer.Interval(), 1000u);
    QVERIFY(timer.Enabled());
    QVERIFY(!timer.IsRunning());  // no handler yet
    timer.SetOnTimer([](QObject*) {});
    QVERIFY(timer.IsRunning());
    timer.SetInterval(0);
    QVERIFY(!timer.IsRunning());
    timer.SetInterval(1500);
    QVERIFY(timer.IsRunning());
    timer.SetEnabled(false);
    QVERIFY(!timer.IsRunning());
    timer.SetEnabled(true);
    QVERIFY(timer.IsRunning());
    timer.SetOnTimer(nullptr);
    QVERIFY(!timer.IsRunning());
  }

  void settingTheSameValueDoesNotRestart() {
    TTimer timer;
    timer.SetOnTimer([](QObject*) {});
    timer.SetInterval(1500);
    // Waiting until at least 150 ms of the 1500 are used up makes a restart visible: it would lift
    // the remaining time back to about 1500, well above before.
    QTRY_VERIFY(timer.RemainingTime() < 1350);
    const int before = timer.RemainingTime();
    timer.SetInterval(1500);
    timer.SetEnabled(true);
    QVERIFY(timer.RemainingTime() <= before);
    // A real change starts the count again.
    timer.SetInterval(1499);
    QVERIFY(timer.RemainingTime() > before);
  }

  void ticksRunGuardedAndGoOn() {
    TRecordingMessageBox box;
    ScopedOverride<IMessageBoxService> use(box);
    TTimer timer;
    timer.SetInterval(5);
    int ticks = 0;
    QObject* sender = nullptr;
    timer.SetOnTimer([&](QObject* s) {
      sender = s;
      // Only the first tick throws, so three ticks with a single recorded box show that an error
      // neither stops the timer nor repeats.
      if (++ticks == 1) {
        throw EPlatformError(QStringLiteral("Unable to write to k.ini"));
      }
    });
    QTRY_VERIFY(ticks >= 3);
    QCOMPARE(sender, &timer);
    QCOMPARE(box.Shown.size(), std::size_t(1));
    QCOMPARE(box.Shown[0].Text, QStringLiteral("Unable to write to k.ini"));
  }

  void aHandlerMayDestroyItsTimer() {
    auto* owner = new QObject;
    // The QPointer turns null when the timer is destroyed, which lets the test watch an object
    // that owner deletes.
    QPointer<TTimer> timer = new TTimer(owner);
    timer->SetInterval(1);
    int ticks = 0;
    timer->SetOnTimer([&](QObject*) {
      ++ticks;
      // The timer is a child of owner, so it dies while its own handler is still running; nothing
      // may use it once the handler returns.
      delete owner;  // the form that owns the timer closes
    });
    QTRY_VERIFY(timer == nullptr);
    // Twenty times the 1 ms interval leaves room for a stray second tick to be counted.
    QTest::qWait(20);
    QCOMPARE(ticks, 1);
  }
};

KD_TEST(TimerTest)
#include "TimerTest.moc"
