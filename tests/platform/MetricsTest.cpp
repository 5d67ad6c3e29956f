/*
 * Checks how stored colour numbers, plain or system colours, become a QColor, and that the screen
 * metrics can be replaced by fixed ones for the length of a scope.
 */
#include "platform/Metrics.h"
#include "platform/Seam.h"
#include "support/TestRegistry.h"

#include <QTest>

class MetricsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void storedColours_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("red is the low byte") << int(clRed) << QColor(255, 0, 0);
    QTest::newRow("blue is the high byte") << int(clBlue) << QColor(0, 0, 255);
    // Red sits in the low byte: of 0x00336699, 0x99 is red, 0x66 green and 0x33 blue.
    QTest::newRow("0x00BBGGRR") << 0x00336699 << QColor(0x99, 0x66, 0x33);
    QTest::newRow("button face") << int(clBtnFace) << QColor(0xC0, 0xC0, 0xC0);
    QTest::newRow("button shadow") << int(clBtnShadow) << QColor(0x80, 0x80, 0x80);
    QTest::newRow("highlight") << int(clHighlight) << QColor(0, 0, 0x80);
    QTest::newRow("window") << int(clWindow) << QColor(255, 255, 255);
    QTest::newRow("unknown system colour is black") << -99 << QColor(0, 0, 0);
  }
  void storedColours() {
    QFETCH(int, stored);
    QFETCH(QColor, expected);
    QCOMPARE(ColorToQColor(stored), expected);
  }

  void aTestCanFixTheScreen() {
    const int realWidth = GetSystemMetrics(SM_CXSCREEN);
    {
      // The inner block ends the override before the last check, and metrics is declared first so
      // that it is destroyed after seam.
      TFixedMetrics metrics(640, 480, 14);
      ScopedOverride<IScreenMetrics> seam(metrics);
      QCOMPARE(GetSystemMetrics(SM_CXSCREEN), 640);
      QCOMPARE(GetSystemMetrics(SM_CYSCREEN), 480);
      QCOMPARE(GetSystemMetrics(SM_CXVSCROLL), 14);
      // The icon height is not among the constructor's three values, yet it is 32 while the
      // override lasts.
      QCOMPARE(GetSystemMetrics(SM_CYICON), 32);
    }
    QCOMPARE(GetSystemMetrics(SM_CXSCREEN), realWidth);
  }
};

KD_TEST(MetricsTest)
#include "MetricsTest.moc"
