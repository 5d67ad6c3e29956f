#include "TimerbarFakes.h"
#include "support/TestRegistry.h"
#include "timerbar/Chronog.h"

#include <QTest>

#include <limits>

namespace {

constexpr double kMsecPerDay = 86'400'000.0;

int32_t TotalMs(const TChrono& chrono) { return TChrono::DaysToMilliseconds(chrono.Total()); }

}  // namespace

class ChronogTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void pausedTimeDoesNotCountAndStopWhilePausedReadsNoClock() {
    TTestClock clock;
    TChrono chrono;
    chrono.Start();
    clock->Advance(1500);
    chrono.Pause();
    QCOMPARE(chrono.ElapsedMilliseconds(), 1500);
    clock->Advance(700);  // paused: not counted
    chrono.Resume();
    clock->Advance(250);
    chrono.Pause();
    QCOMPARE(chrono.ElapsedMilliseconds(), 1750);
    clock->Advance(10000);
    chrono.Stop();  // ends with the length it had when paused
    QCOMPARE(chrono.ElapsedMilliseconds(), 1750);
    QCOMPARE(TotalMs(chrono), 1750);
    QCOMPARE(chrono.Count(), int16_t(1));
    QCOMPARE(chrono.Average(), chrono.Total());
    QVERIFY(!chrono.Running());
    QVERIFY(!chrono.Paused());
  }

  // The wall clock may jump (daylight saving, a new time zone, an NTP step,
  // midnight); only the monotonic count measures.
  void wallClockJumpsNeitherAddNorLoseTime() {
    TTestClock clock;
    TChrono chrono;
    clock->SetNow(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 500)));
    chrono.Start();
    clock->Advance(1000);
    clock->SetNow(QDateTime(QDate(2026, 12, 31), QTime(23, 0, 0)));  // stepped back an hour
    chrono.Pause();
    QCOMPARE(chrono.ElapsedMilliseconds(), 1000);
    chrono.Resume();
    clock->Advance(1000);
    clock->SetNow(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0, 500)));  // past midnight
    chrono.Stop();
    QCOMPARE(chrono.ElapsedMilliseconds(), 2000);
  }

  // A run longer than a day, read only at its end, is measured in full.
  void aRunLongerThanADayIsMeasuredInFull() {
    TTestClock clock;
    TChrono chrono;
    chrono.Start();
    clock->Advance(30LL * 3600 * 1000);
    chrono.Stop();
    QCOMPARE(chrono.ElapsedMilliseconds(), 30 * 3600 * 1000);
  }

  void aStopAtTheStartInstantIsZero() {
    TTestClock clock;
    TChrono chrono;
    chrono.Start();
    chrono.Pause();
    QCOMPARE(chrono.Elapsed(), 0.0);
    chrono.Resume();
    chrono.Stop();
    QCOMPARE(chrono.Elapsed(), 0.0);
  }

  void callsOutOfTurnChangeNothing() {
    TTestClock clock;
    TChrono chrono;
    chrono.Reset();  // idle
    QCOMPARE(chrono.Count(), int16_t(0));
    chrono.Start();
    clock->Advance(400);
    chrono.Start();   // running: the run goes on from its first start
    chrono.Resume();  // running: nothing
    clock->Advance(600);
    chrono.Pause();
    clock->Advance(5000);
    chrono.Pause();  // paused: keeps the first pause's reading
    QCOMPARE(chrono.Count(), int16_t(1));
    QCOMPARE(chrono.ElapsedMilliseconds(), 1000);
  }

  void startKeepsTheLastReadingUntilTheNextAndResetClearsIt() {
    TTestClock clock;
    TChrono chrono;
    chrono.Start();
    clock->Advance(3000);
    chrono.Stop();
    chrono.Start();
    QCOMPARE(chrono.ElapsedMilliseconds(), 3000);  // still the previous run
    chrono.Reset();
    QCOMPARE(chrono.ElapsedMilliseconds(), 0);
    QCOMPARE(TotalMs(chrono), 3000);  // the total stays
    QCOMPARE(chrono.Count(), int16_t(1));
  }

  void resetTakesBackTheStart() {
    TTestClock clock;
    TChrono chrono;
    chrono.Start();
    chrono.Reset();
    chrono.Start();
    clock->Advance(800);
    chrono.Stop();
    QCOMPARE(chrono.Count(), int16_t(1));
    QCOMPARE(chrono.Average(), chrono.Total());
    QCOMPARE(TotalMs(chrono), 800);
  }

  void millisecondsRoundHalvesToEven_data() {
    QTest::addColumn<double>("msec");
    QTest::addColumn<int>("rounded");
    QTest::newRow("0.5") << 0.5 << 0;
    QTest::newRow("1.5") << 1.5 << 2;
    QTest::newRow("2.5") << 2.5 << 2;
    QTest::newRow("999.4") << 999.4 << 999;
    QTest::newRow("beyond 32 bits") << 3e12 << std::numeric_limits<int32_t>::max();
  }
  void millisecondsRoundHalvesToEven() {
    QFETCH(double, msec);
    QFETCH(int, rounded);
    QCOMPARE(TChrono::DaysToMilliseconds(msec / kMsecPerDay), rounded);
  }
};

KD_TEST(ChronogTest)
#include "ChronogTest.moc"
