#include "platform/system/Resources.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTest>

namespace {

QByteArray Meminfo(const char* memTotal, const char* memAvailable, const char* swapTotal,
                   const char* swapFree) {
  return QByteArray("MemTotal:       ") + memTotal +
         " kB\nMemFree:          1000 kB\nMemAvailable:   " + memAvailable +
         " kB\nBuffers:           10 kB\nSwapTotal:      " + swapTotal + " kB\nSwapFree:       " + swapFree +
         " kB\n";
}

}  // namespace

class ResourcesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void percentagesFromMeminfo_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("memory");
    QTest::addColumn<int>("swap");
    QTest::newRow("half and a quarter") << Meminfo("8000000", "4000000", "2000000", "500000") << 50 << 25;
    QTest::newRow("rounded down") << Meminfo("3", "2", "3", "1") << 66 << 33;
    QTest::newRow("no swap reads as all free") << Meminfo("100", "0", "0", "0") << 0 << 100;
    QTest::newRow("all free") << Meminfo("100", "100", "7", "7") << 100 << 100;
    QTest::newRow("figures missing") << QByteArray("MemTotal: 100 kB\n") << -1 << -1;
    QTest::newRow("empty") << QByteArray() << -1 << -1;
  }
  void percentagesFromMeminfo() {
    QFETCH(QByteArray, text);
    QFETCH(int, memory);
    QFETCH(int, swap);
    QCOMPARE(FreeMemoryPercent(text.constData(), text.size()), memory);
    QCOMPARE(FreeSwapPercent(text.constData(), text.size()), swap);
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

  // The real figures: within range, and the memory figure is the system's.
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
  }
};

KD_TEST(ResourcesTest)
#include "ResourcesTest.moc"
