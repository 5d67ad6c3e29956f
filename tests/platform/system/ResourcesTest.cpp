/*
 * Checks the percentages behind GetFreeSystemResources, first the single calculations and then the
 * whole. The calculations get fixed text or numbers, so their results can be worked out by hand.
 * The last test compares the real figures with /proc/meminfo and sysinfo(2), which it reads on its
 * own; those can move between reads, so it allows a small margin or tries again.
 */
#include "platform/system/Resources.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTest>

#include <sys/sysinfo.h>

namespace {

// MemFree stays at 1000 kB, so a reader that took it for MemAvailable would miss the expected
// figures. The swap lines give 500 of 2000, or 25 percent.
QByteArray Meminfo(const char* memTotal, const char* memAvailable) {
  return QByteArray("MemTotal:       ") + memTotal +
         " kB\nMemFree:          1000 kB\nMemAvailable:   " + memAvailable +
         " kB\nBuffers:           10 kB\nSwapTotal:      2000 kB\nSwapFree:       500 kB\n";
}

// A figure of /proc/meminfo's text in kB, -1 when absent.
long long MeminfoKb(const QByteArray& text, const QByteArray& key) {
  // The newline before the key keeps it from matching inside a longer name, but also means that a
  // key on the very first line is not found. The two extra characters skipped below are this
  // newline and the colon.
  const qsizetype at = text.indexOf("\n" + key + ":");
  return at < 0 ? -1 : text.mid(at + key.size() + 2).trimmed().split(' ').value(0).toLongLong();
}

}  // namespace

class ResourcesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void memoryFromMeminfo_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("memory");
    QTest::newRow("half") << Meminfo("8000000", "4000000") << 50;
    // 2 of 3 is 66.7 percent, and the fraction is cut, not rounded to 67.
    QTest::newRow("rounded down") << Meminfo("3", "2") << 66;
    QTest::newRow("none available") << Meminfo("100", "0") << 0;
    QTest::newRow("all free") << Meminfo("100", "100") << 100;
    QTest::newRow("figures missing") << QByteArray("MemTotal: 100 kB\n") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
  }
  void memoryFromMeminfo() {
    QFETCH(QByteArray, text);
    QFETCH(int, memory);
    QCOMPARE(FreeMemoryPercent(text.constData(), text.size()), memory);
  }

  void freeSwap() {
    QCOMPARE(FreeSwapPercent(2000000, 500000), 25);
    QCOMPARE(FreeSwapPercent(3, 1), 33);
    QCOMPARE(FreeSwapPercent(0, 0), 100);  // no swap reads as all free
    QCOMPARE(FreeSwapPercent(7, 7), 100);
    // Byte counts of a large swap area do not overflow.
    QCOMPARE(FreeSwapPercent(64ULL << 40, 48ULL << 40), 75);
  }

  // The swap lines wherever the kernel puts them; -1 sends the caller to
  // sysinfo(2).
  void swapFromMeminfo_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("swap");
    QTest::newRow("usual layout") << Meminfo("8000000", "4000000") << 25;
    QTest::newRow("free before total, first line")
        << QByteArray("SwapFree:  300 kB\nMemTotal: 10 kB\nSwapTotal:  900 kB\n") << 33;
    QTest::newRow("no swap") << QByteArray("SwapCached: 0 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n") << 100;
    // SwapFree is there, but SwapTotalX does not count as SwapTotal, so one of the two figures is
    // missing.
    QTest::newRow("look-alike names only")
        << QByteArray("SwapTotalX: 10 kB\nXSwapFree: 5 kB\nSwapFree: 5 kB\n") << -1;
    QTest::newRow("no digits") << QByteArray("SwapTotal: kB\nSwapFree: 5 kB\n") << -1;
    QTest::newRow("last line without newline") << QByteArray("SwapTotal: 4 kB\nSwapFree: 1") << 25;
    QTest::newRow("empty") << QByteArray() << -1;
  }
  void swapFromMeminfo() {
    QFETCH(QByteArray, text);
    QFETCH(int, swap);
    QCOMPARE(FreeSwapPercentOf(text.constData(), text.size()), swap);
  }

  void freeSlots() {
    // The arguments are the used and the total count. 250 of 1000 used leaves 75; 999 leaves 0.1
    // percent, cut to 0. More used than there are stays at 0, and a total of 0 reads as all free.
    QCOMPARE(FreeSlotsPercent(0, 1000), 100);
    QCOMPARE(FreeSlotsPercent(250, 1000), 75);
    QCOMPARE(FreeSlotsPercent(999, 1000), 0);
    QCOMPARE(FreeSlotsPercent(1500, 1000), 0);
    QCOMPARE(FreeSlotsPercent(10, 0), 100);
  }

  void userSliceFromTheControlGroup() {
    // The path is cut after user-1000.slice, so a login session and a user service lead to the
    // same slice.
    QCOMPARE(UserSliceOf("0::/user.slice/user-1000.slice/session-2.scope\n"),
             QStringLiteral("/user.slice/user-1000.slice"));
    QCOMPARE(UserSliceOf("0::/user.slice/user-1000.slice/user@1000.service/app.slice/x.scope\n"),
             QStringLiteral("/user.slice/user-1000.slice"));
    QCOMPARE(UserSliceOf("0::/system.slice/docker-abc.scope\n"), QString());
    QCOMPARE(UserSliceOf("0::/\n"), QString());
    // The line of a named controller is passed over, though its path holds a user slice.
    QCOMPARE(UserSliceOf("12:pids:/user.slice/user-1000.slice\n"), QString());
  }

  // The real figures: within range, and the memory and swap figures are the
  // ones /proc/meminfo gives.
  void realFigures() {
    {
      // The very first figure already comes from a whole read.
      QFile meminfo("/proc/meminfo");
      QVERIFY(meminfo.open(QIODevice::ReadOnly));
      const QByteArray text = meminfo.readAll();
      // Memory use can change between the two reads, so a difference of up to 3 points passes.
      QVERIFY(qAbs(GetFreeSystemResources(GFSR_SYSTEMRESOURCES) -
                   FreeMemoryPercent(text.constData(), text.size())) <= 3);
    }
    // The swap figure is sysinfo(2)'s exactly, whatever unit either counts in.
    for (int tries = 0;; ++tries) {
      // The figure is taken between two sysinfo calls and compared only if both show the same
      // swap. Otherwise it could belong to either state, and the loop tries again.
      struct sysinfo before {};
      struct sysinfo after {};
      QCOMPARE(::sysinfo(&before), 0);
      QTest::qWait(60);  // past the shared read of one tick
      const uint16_t shown = GetFreeSystemResources(GFSR_GDIRESOURCES);
      QCOMPARE(::sysinfo(&after), 0);
      if (before.totalswap == after.totalswap && before.freeswap == after.freeswap) {
        QCOMPARE(int(shown), FreeSwapPercent(after.totalswap, after.freeswap));
        break;
      }
      // Reached only when the swap figures differed; the 51st such try fails the test.
      QVERIFY2(tries < 50, "swap kept moving");
    }
    for (const uint16_t kind : {GFSR_SYSTEMRESOURCES, GFSR_GDIRESOURCES, GFSR_USERRESOURCES}) {
      QVERIFY(GetFreeSystemResources(kind) <= 100);
    }
    QCOMPARE(GetFreeSystemResources(3), uint16_t(0));
    QFile meminfo("/proc/meminfo");
    QVERIFY(meminfo.open(QIODevice::ReadOnly));
    const QByteArray text = meminfo.readAll();
    const int expected = FreeMemoryPercent(text.constData(), text.size());
    QVERIFY(qAbs(GetFreeSystemResources(GFSR_SYSTEMRESOURCES) - expected) <= 3);
    const long long swapTotal = MeminfoKb(text, "SwapTotal");
    QVERIFY(swapTotal >= 0);
    // Without swap the division is left out and the figure is 100, the same answer FreeSwapPercent
    // gives for a total of 0.
    const int swap = swapTotal == 0 ? 100 : int(MeminfoKb(text, "SwapFree") * 100 / swapTotal);
    QVERIFY(qAbs(GetFreeSystemResources(GFSR_GDIRESOURCES) - swap) <= 3);
  }
};

KD_TEST(ResourcesTest)
#include "ResourcesTest.moc"
