/*
 * Tests where a window is put for each placement mode, on a pretended primary screen of 640 by
 * 480. The window starts elsewhere, is placed, placed again, and placed once more after the screen
 * has moved.
 */
#include "app/Placement.h"
#include "platform/base/Seam.h"
#include "platform/forms/Forms.h"
#include "platform/system/Metrics.h"
#include "support/Geometry.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <QWidget>

class PlacementTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void corners_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("width");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("top-left") << 0 << 458 << QPoint(1, 1);
    QTest::newRow("bottom-left") << 1 << 458 << QPoint(1, 390);
    // Half of the free space on each side: (640 - 458) / 2 = 91 and (480 - 90) / 2 = 195.
    QTest::newRow("centre") << 2 << 458 << QPoint(91, 195);
    QTest::newRow("top-right") << 3 << 458 << QPoint(182, 1);
    // Flush with the far edges, 640 - 458 = 182 and 480 - 90 = 390, while the near edges keep a
    // distance of 1.
    QTest::newRow("bottom-right") << 4 << 458 << QPoint(182, 390);
    // The right edge still meets the screen's, so the left one goes outside: 640 - 700 = -60.
    QTest::newRow("wider than the screen") << 3 << 700 << QPoint(-60, 1);
  }
  void corners() {
    QFETCH(int, mode);
    QFETCH(int, width);
    QFETCH(QPoint, expected);
    TFixedMetrics metrics(640, 480);
    // Declared after metrics, so the override ends before the object it refers to is destroyed.
    ScopedOverride<ISystemMetrics> seam(metrics);
    QWidget window;
    MoveWindow(&window, 10, 10, width, 90, false);
    const QSize size = OuterRect(&window).size();
    PlaceWindowInCorner(&window, static_cast<int16_t>(mode));
    QCOMPARE(OuterRect(&window).topLeft(), expected);
    QCOMPARE(OuterRect(&window).size(), size);
    // Placing it again changes nothing.
    PlaceWindowInCorner(&window, static_cast<int16_t>(mode));
    QCOMPARE(OuterRect(&window).topLeft(), expected);
    QCOMPARE(OuterRect(&window).size(), size);

    // A primary screen beside another monitor: the same places on it.
    metrics.Set(SM_XPRIMARYSCREEN, 1280).Set(SM_YPRIMARYSCREEN, -200);
    PlaceWindowInCorner(&window, static_cast<int16_t>(mode));
    // The top-right corner, for example, moves from (182, 1) to (1462, -199).
    QCOMPARE(OuterRect(&window).topLeft(), expected + QPoint(1280, -200));
    QCOMPARE(OuterRect(&window).size(), size);
  }
};

KD_TEST(PlacementTest)
#include "PlacementTest.moc"
