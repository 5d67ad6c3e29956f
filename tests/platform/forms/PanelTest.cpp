#include "platform/forms/Panel.h"
#include "platform/system/Metrics.h"
#include "support/TestRegistry.h"

#include <QFrame>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// Panels nested as on the toolbar: a raised panel with a single border, a
// lowered one with a single border inside it, and a plain one holding a
// button and a small opaque mark that moves over them.
struct TNestedPanels {
  TNestedPanels() {
    window.resize(200, 80);
    outer = new TPanel(&window);
    outer->setGeometry(0, 0, 200, 80);
    outer->setBevelOuter(TPanel::bvNone);
    outer->setBevelInner(TPanel::bvRaised);
    outer->setBevelWidth(2);
    outer->setBorderWidth(1);
    outer->setBorderStyle(TPanel::bsSingle);
    inner = new TPanel(outer);
    inner->setGeometry(10, 10, 150, 50);
    inner->setBevelOuter(TPanel::bvLowered);
    inner->setBorderStyle(TPanel::bsSingle);
    strip = new TPanel(inner);
    strip->setGeometry(2, 0, 152, 50);  // as wide as the frame and past it, as the strip is
    strip->setBevelOuter(TPanel::bvNone);
    button = new QPushButton(strip);
    button->setGeometry(0, 0, 48, 49);
    mark = new QFrame(strip);
    mark->setAutoFillBackground(true);
    QPalette palette = mark->palette();
    palette.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
    mark->setPalette(palette);
    mark->setGeometry(46, 0, 4, 50);
    mark->raise();
    window.show();
  }
  QWidget window;
  TPanel* outer = nullptr;
  TPanel* inner = nullptr;
  TPanel* strip = nullptr;
  QPushButton* button = nullptr;
  QFrame* mark = nullptr;
};

// What the window shows (its backing store, as the window system gets it).
QImage Shown(QWidget& window) {
  return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The window drawn whole from nothing.
QImage Fresh(QWidget& window) { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace

class PanelTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // A mark moved over panels and their borders, and taken away, leaves
  // nothing behind: each panel paints every pixel of what it is asked to, and
  // the single border stays drawn above the children.
  void whatMovesOverPanelsLeavesNothingBehind_data() {
    QTest::addColumn<QList<QRect>>("steps");
    QTest::addColumn<QPoint>("border");  // a pixel of the lowered panel's border, in the window
    QTest::newRow("between two places") << QList<QRect>{{94, 0, 4, 50}, {46, 0, 4, 50}} << QPoint(60, 10);
    QTest::newRow("over the border and back")
        << QList<QRect>{{146, 0, 4, 50}, {94, 0, 4, 50}, {146, 0, 4, 50}} << QPoint(159, 30);
    QTest::newRow("taken away") << QList<QRect>{{94, 0, 4, 50}, {}} << QPoint(106, 59);
  }
  void whatMovesOverPanelsLeavesNothingBehind() {
    QFETCH(QList<QRect>, steps);
    QFETCH(QPoint, border);
    TNestedPanels panels;
    QVERIFY(QTest::qWaitForWindowExposed(&panels.window));
    const QColor frame = ColorToQColor(clWindowFrame);
    for (const QRect& step : steps) {
      if (step.isNull()) {
        panels.mark->hide();
      } else {
        panels.mark->setGeometry(step);
        panels.mark->show();
      }
      QTRY_COMPARE(Shown(panels.window), Fresh(panels.window));
      QCOMPARE(Shown(panels.window).pixelColor(border), frame);
    }
  }
};

KD_TEST(PanelTest)

#include "PanelTest.moc"
