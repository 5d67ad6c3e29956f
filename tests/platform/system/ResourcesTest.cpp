#include "platform/system/Resources.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTest>

namespace {

QByteArray Meminfo(const char* memTotal, const char* memAvailable) {
  return QByteArray("MemTotal:       ") + memTotal +
         " kB\nMemFree:          1000 kB\nMemAvailable:   " + memAvailable +
         " kB\nBuffers:           10 kB\nSwapTotal:      2000 kB\nSwapFree:       500 kB\n";
}

// A figure of /proc/meminfo's text in kB, -1 when absent.
long long MeminfoKb(const QByteArray& text, const QByteArray& key) {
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

  void freeSlots() {
    QCOMPARE(FreeSlotsPercent(0, 1000), 100);
    QCOMPARE(FreeSlotsPercent(250, 1000), 75);
    QCOMPARE(FreeSlotsPercent(999, 1000), 0);
    QCOMPARE(FreeSlotsPercent(1500, 1000), 0);
    QCOMPARE(FreeSlotsPercent(10, 0), 100);
  }

  void userSliceFromTheControlGroup() {
    QCOMPARE(UserSliceOf("0::/user.slice/user-1000.slice/session-2.scope\n"),
             QStringLiteral("/user.slice/user-1000.slice"));
    QCOMPARE(UserSliceOf("0::/user.slice/user-1000.slice/user@1000.service/app.slice/x.scope\n"),
             QStringLiteral("/user.slice/user-1000.slice"));
    QCOMPARE(UserSliceOf("0::/system.slice/docker-abc.scope\n"), QString());
    QCOMPARE(UserSliceOf("0::/\n"), QString());
    QCOMPARE(UserSliceOf("12:pids:/user.slice/user-1000.slice\n"), QString());
  }

  // The real figures: within range, and the memory and swap figures are the
  // ones /proc/meminfo gives.
  void realFigures() {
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
    const int swap = swapTotal == 0 ? 100 : int(MeminfoKb(text, "SwapFree") * 100 / swapTotal);
    QVERIFY(qAbs(GetFreeSystemResources(GFSR_GDIRESOURCES) - swap) <= 3);
  }
};

KD_TEST(ResourcesTest)
#include "ResourcesTest.moc"
