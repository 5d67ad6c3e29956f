/*
 * Checks the figures of GetSystemMetrics and the change between stored colour numbers and QColor.
 * The metrics are read first from the running screen and style, then from a TFixedMetrics that
 * ScopedOverride puts in place for one block. Stored colours come as table rows that go through
 * ColorToQColor one by one, and the last test looks at the system colours and the way back.
 */
#include "platform/base/Seam.h"
#include "platform/system/Metrics.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include <limits>

class MetricsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void realMetricsFollowTheScreenAndStyle() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(GetSystemMetrics(SM_CXSCREEN), screen.width());
    QCOMPARE(GetSystemMetrics(SM_CYSCREEN), screen.height());
    QCOMPARE(GetSystemMetrics(SM_XPRIMARYSCREEN), screen.x());
    QCOMPARE(GetSystemMetrics(SM_YPRIMARYSCREEN), screen.y());
    QCOMPARE(GetSystemMetrics(SM_CXICON), 32);
    QCOMPARE(GetSystemMetrics(SM_CYICON), 32);
    QCOMPARE(GetSystemMetrics(SM_CXVSCROLL), QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Both scroll bars follow the style's single extent.
    QCOMPARE(GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CXVSCROLL));
    QVERIFY(GetSystemMetrics(SM_CYCAPTION) > 0);
    QVERIFY(GetSystemMetrics(SM_CYMENU) > 0);
    QCOMPARE(GetSystemMetrics(SM_CXBORDER), 1);
    // An index with no figure gives 0, whether negative, 25 or far too large.
    QCOMPARE(GetSystemMetrics(-1), 0);
    QCOMPARE(GetSystemMetrics(25), 0);
    QCOMPARE(GetSystemMetrics(1000), 0);
  }

  void aTestChoosesItsScreen() {
    TFixedMetrics metrics(640, 480);
    // Set returns the object, so calls chain. Figures not set here keep fixed defaults: 20 for the
    // caption, 18 for the menu, 32 for the icon.
    metrics.Set(SM_CXVSCROLL, 14).Set(SM_CYHSCROLL, 14);
    {
      ScopedOverride<ISystemMetrics> use(metrics);
      QCOMPARE(GetSystemMetrics(SM_CXSCREEN), 640);
      QCOMPARE(GetSystemMetrics(SM_CYSCREEN), 480);
      QCOMPARE(GetSystemMetrics(SM_CXVSCROLL), 14);
      QCOMPARE(GetSystemMetrics(SM_CYHSCROLL), 14);
      QCOMPARE(GetSystemMetrics(SM_CYCAPTION), 20);  // the designed caption: no height correction
      QCOMPARE(GetSystemMetrics(SM_CYMENU), 18);
      QCOMPARE(GetSystemMetrics(SM_CYICON), 32);
    }
    // The override ended with the block, so the width is the real screen's again.
    QCOMPARE(GetSystemMetrics(SM_CXSCREEN), QGuiApplication::primaryScreen()->geometry().width());
  }

  void storedColours_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("clRed is the low byte") << int(clRed) << QColor(255, 0, 0);
    QTest::newRow("clBlue") << int(clBlue) << QColor(0, 0, 255);
    // 8454143 is 0x80FFFF, with blue in the top byte, then green, then red: red and green are
    // 0xFF, blue is 0x80, or 128.
    QTest::newRow("hint colour 8454143") << 8454143 << QColor(255, 255, 128);
    QTest::newRow("black") << 0 << QColor(0, 0, 0);
    // For a positive number only the low 24 bits count, here C0 three times.
    QTest::newRow("high byte ignored") << 0x02C0C0C0 << QColor(192, 192, 192);
    QTest::newRow("clScrollBar") << int(clScrollBar) << QColor(192, 192, 192);
    QTest::newRow("clBackground") << int(clBackground) << QColor(0, 128, 128);
    QTest::newRow("clActiveCaption") << int(clActiveCaption) << QColor(0, 0, 128);
    QTest::newRow("clInactiveCaption") << int(clInactiveCaption) << QColor(128, 128, 128);
    QTest::newRow("clMenu") << int(clMenu) << QColor(192, 192, 192);
    QTest::newRow("clWindow") << int(clWindow) << QColor(255, 255, 255);
    QTest::newRow("clWindowFrame") << int(clWindowFrame) << QColor(0, 0, 0);
    QTest::newRow("clWindowText") << int(clWindowText) << QColor(0, 0, 0);
    QTest::newRow("clCaptionText") << int(clCaptionText) << QColor(255, 255, 255);
    QTest::newRow("clAppWorkSpace") << int(clAppWorkSpace) << QColor(128, 128, 128);
    QTest::newRow("clHighlight") << int(clHighlight) << QColor(0, 0, 128);
    QTest::newRow("clHighlightText") << int(clHighlightText) << QColor(255, 255, 255);
    QTest::newRow("clBtnFace") << int(clBtnFace) << QColor(192, 192, 192);
    QTest::newRow("clBtnShadow") << int(clBtnShadow) << QColor(128, 128, 128);
    QTest::newRow("clGrayText") << int(clGrayText) << QColor(128, 128, 128);
    QTest::newRow("clBtnText") << int(clBtnText) << QColor(0, 0, 0);
    QTest::newRow("clBtnHighlight (last)") << int(clBtnHighlight) << QColor(255, 255, 255);
    // Negative numbers pick a system colour. Read as a plain colour, -22 would be (234, 255, 255);
    // black shows that it was taken as an index past the table.
    QTest::newRow("one past the last system colour") << -22 << QColor(0, 0, 0);
    // Negating this value overflows an int, so it is an edge case for any index worked out from
    // the number.
    QTest::newRow("most negative value") << std::numeric_limits<int>::min() << QColor(0, 0, 0);
  }

  void storedColours() {
    QFETCH(int, stored);
    QFETCH(QColor, expected);
    QCOMPARE(ColorToQColor(stored), expected);
  }

  void systemColoursAreBgr() {
    // 0x800000 has its 128 in the top of the three bytes, so it is blue, the same colour as
    // clHighlight in the table.
    QCOMPARE(GetSysColor(COLOR_HIGHLIGHT), 0x800000u);
    QCOMPARE(GetSysColor(COLOR_BTNFACE), 0xC0C0C0u);
    QCOMPARE(GetSysColor(COLOR_BACKGROUND), 0x808000u);
    QCOMPARE(GetSysColor(-1), 0u);
    QCOMPARE(GetSysColor(21), 0u);
    QCOMPARE(QColorToColor(QColor(255, 255, 128)), 8454143);
    QCOMPARE(QColorToColor(ColorToQColor(clTeal)), clTeal);
  }
};

KD_TEST(MetricsTest)
#include "MetricsTest.moc"
