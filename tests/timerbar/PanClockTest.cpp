/*
 * Drives the panel with a fixed clock, resource figures and lock keys, then checks what it draws,
 * pixel by pixel, and how much of itself it paints again. Values reach the panel when it switches
 * to resource mode, on UpdateStep() or on its own timer, and the tests use all three routes.
 * Shot() renders the panel afresh, while OnScreen() reads what earlier paints left in the window;
 * when both agree, a partial repaint has left nothing stale. Paint counters and region recorders
 * are attached only after the first paints are done, since they would count those too.
 */
#include "TimerbarFakes.h"
#include "platform/system/LockKeys.h"
#include "platform/system/Metrics.h"
#include "support/PaintCounter.h"
#include "support/TestRegistry.h"
#include "timerbar/PanClock.h"

#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

namespace {

// Replaces the lock-key source for as long as the object lives, so the keyboard's real state
// cannot affect a test.
class TTestLockKeys {
 public:
  TTestLockKeys() : seam_(keys_) {}
  void Set(int virtKey, bool on) { keys_.Set(virtKey, on); }

 private:
  // Must be declared before seam_, which is built from it. Members are destroyed in reverse order,
  // so the override ends while the keys still exist.
  TFixedLockKeys keys_;
  ScopedOverride<ILockKeys> seam_;
};

constexpr QRgb kHighlight = 0xFFFFFFFF;
constexpr QRgb kShadow = 0xFF808080;
// Green is the middle byte, so the value is the same colour whichever end holds red.
constexpr int32_t kGapColour = 0x00FF00;  // lime: unlike any frame or text
constexpr QRgb kGap = 0xFF00FF00;

// RGB32 makes every pixel opaque, so pixel() returns values with alpha FF that compare directly
// with the constants above. The grab itself sends the panel a paint event for its whole area.
QImage Shot(TPanelClock& panel) { return panel.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Pixels of a colour inside a column range (the whole height).
int CountColour(const QImage& image, int x0, int x1, QRgb colour) {
  int n = 0;
  for (int x = x0; x <= x1; ++x) {
    for (int y = 0; y < image.height(); ++y) {
      n += image.pixel(x, y) == colour ? 1 : 0;
    }
  }
  return n;
}

// Pixels that are text-dark (neither frame, gap nor field colour).
int CountDark(const QImage& image, int x0, int x1) {
  // Both column limits are included. The two top and bottom rows are left out to keep the frame
  // from counting, and kShadow, at 128 a channel, is above the limit of 90 anyway.
  int n = 0;
  for (int x = x0; x <= x1; ++x) {
    for (int y = 2; y < image.height() - 2; ++y) {
      const QColor c(image.pixel(x, y));
      n += (c.red() < 90 && c.green() < 90 && c.blue() < 90) ? 1 : 0;
    }
  }
  return n;
}

// Counts like CountDark(), but for the alert font: strong red with little green or blue, which
// black text cannot match.
int CountRedText(const QImage& image, int x0, int x1) {
  int n = 0;
  for (int x = x0; x <= x1; ++x) {
    for (int y = 2; y < image.height() - 2; ++y) {
      const QColor c(image.pixel(x, y));
      n += (c.red() > 150 && c.green() < 90 && c.blue() < 90) ? 1 : 0;
    }
  }
  return n;
}

// The regions of the paints a widget gets.
class TPaintRegions final : public QObject {
 public:
  explicit TPaintRegions(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      // Regions are united and never cleared, so this tells which area was painted since the
      // filter was installed, not how often.
      Painted += static_cast<QPaintEvent*>(event)->region();
    }
    // Returning false passes the event on, so the widget still paints.
    return false;
  }
  QRegion Painted;
};

// What the panel's window shows now, as the screen holds it.
QImage OnScreen(TPanelClock& panel) {
  // Reads the window's contents without asking the panel to paint, so remains of an earlier paint
  // stay visible here where Shot() would cover them.
  return panel.screen()->grabWindow(panel.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

TFont Arial() {
  TFont font;
  font.Name = QStringLiteral("Arial");
  font.Size = 9;
  font.Color = clBlack;
  return font;
}

}  // namespace

// Each test creates its fakes before the panel: the panel then reads them from the start, and is
// destroyed before they are.
class PanClockTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // 188 wide with one-pixel gaps: fields 0..60, 62..122 and 124..186, gaps
  // at 61, 123 and 187; each field framed raised (light top-left).
  void resourcesFieldsAndGaps_data() {
    QTest::addColumn<int>("space");
    QTest::addColumn<QList<int>>("fieldLefts");
    QTest::addColumn<QList<int>>("fieldRights");
    QTest::newRow("space 1") << 1 << QList<int>{0, 62, 124} << QList<int>{60, 122, 186};
    // 188 does not divide by three: the fields start 62 pixels apart, and the last takes the two
    // left over, 124..187.
    QTest::newRow("space 0") << 0 << QList<int>{0, 62, 124} << QList<int>{61, 123, 187};
  }
  void resourcesFieldsAndGaps() {
    QFETCH(int, space);
    QFETCH(QList<int>, fieldLefts);
    QFETCH(QList<int>, fieldRights);
    TTestResources resources;
    TTestClock clock;
    TPanelClock panel;
    panel.setSpace(space);
    panel.setColor(kGapColour);
    panel.setBevel(TPanelClock::bvRaised);
    panel.SetFont(Arial());
    panel.setGeometry(0, 0, 188, 19);
    panel.setPanelMode(TPanelClock::pmResources);
    const QImage image = Shot(panel);
    for (int i = 0; i < 3; ++i) {
      // Four samples for each frame: the left and right edges at mid-height, and the top and
      // bottom rows five pixels in, clear of the corners.
      QCOMPARE(image.pixel(fieldLefts[i], 9), kHighlight);
      QCOMPARE(image.pixel(fieldLefts[i] + 5, 0), kHighlight);
      QCOMPARE(image.pixel(fieldRights[i], 9), kShadow);
      QCOMPARE(image.pixel(fieldLefts[i] + 5, 18), kShadow);
      if (space > 0) {
        // The last field has a gap after it too, at 187, the panel's last column.
        QCOMPARE(image.pixel(fieldRights[i] + 1, 9), kGap);
      }
      QVERIFY(CountDark(image, fieldLefts[i] + 1, fieldRights[i] - 1) > 20);  // "GDI:60%" ...
    }
    if (space == 0) {
      // No gaps: nothing of the gap colour outside the fields' insides.
      for (int i = 0; i < 3; ++i) {
        QCOMPARE(CountColour(image, fieldRights[i], fieldRights[i], kGap), 0);
      }
    }
  }

  void valuesBelowTheLevelAreDrawnInTheAlertFont() {
    TTestResources resources;
    TTestClock clock;
    // One figure at the level, one just below and one far above, because only values strictly
    // below it count as an alert.
    resources.Values.Set(GFSR_SYSTEMRESOURCES, 20);
    resources.Values.Set(GFSR_GDIRESOURCES, 19);
    resources.Values.Set(GFSR_USERRESOURCES, 100);
    TPanelClock panel;
    panel.SetFont(Arial());
    panel.setAlertLevel(20);
    panel.setGeometry(0, 0, 188, 19);
    panel.setPanelMode(TPanelClock::pmResources);
    // The order is GDI, SYS, USR, not the order in which they were set. Switching the mode has
    // read them already, with no UpdateStep().
    QCOMPARE(panel.ResourceValues(), (std::array<int16_t, 3>{19, 20, 100}));
    const QImage image = Shot(panel);
    QVERIFY(CountRedText(image, 1, 59) > 20);   // GDI:19% below the level
    QCOMPARE(CountRedText(image, 63, 121), 0);  // SYS:20% at the level
    QVERIFY(CountDark(image, 63, 121) > 20);
  }

  void alertLevelIsKeptWithinAPercentAndUnchangedAsksNoRepaint() {
    TTestResources resources;
    TTestClock clock;
    TPanelClock panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.setAlertLevel(150);
    QCOMPARE(panel.AlertLevel(), int16_t(100));
    panel.setAlertLevel(-5);
    QCOMPARE(panel.AlertLevel(), int16_t(0));
    QCoreApplication::processEvents();
    TPaintCounter counter(&panel);
    panel.setAlertLevel(0);
    // The value is clamped before it is compared with the stored one; otherwise -7 would differ
    // from 0 and cause a paint.
    panel.setAlertLevel(-7);  // stored as 0 again
    QCoreApplication::processEvents();
    QCOMPARE(counter.Paints, 0);
    panel.setAlertLevel(30);
    QCoreApplication::processEvents();
    QCOMPARE(counter.Paints, 1);
  }

  void aModeSwitchSwapsTheHintsAndSameModeClearsWhatWasShown() {
    TTestResources resources;
    TTestClock clock;
    TPanelClock panel;
    // Hint holds the text for the mode now shown and Hint2 the one for the other; a real switch
    // exchanges them.
    QCOMPARE(panel.Hint(), QStringLiteral("Click to see system resources"));
    panel.setPanelMode(TPanelClock::pmResources);
    QCOMPARE(panel.Hint(), QStringLiteral("Click to see clock"));
    QCOMPARE(panel.Hint2(), QStringLiteral("Click to see system resources"));
    QCOMPARE(panel.ResourceValues(), (std::array<int16_t, 3>{60, 50, 70}));

    panel.setPanelMode(TPanelClock::pmResources);
    // Setting the same mode again drops the figures to zero, and they stay so until the next step
    // reads them.
    QCOMPARE(panel.ResourceValues(), (std::array<int16_t, 3>{0, 0, 0}));
    QCOMPARE(panel.Hint(), QStringLiteral("Click to see clock"));  // no switch, no swap
    panel.UpdateStep();
    QCOMPARE(panel.ResourceValues(), (std::array<int16_t, 3>{60, 50, 70}));

    panel.setPanelMode(TPanelClock::pmClock);
    QCOMPARE(panel.Hint(), QStringLiteral("Click to see system resources"));
  }

  void aClickSwitchesOnlyWhenAllowed() {
    TTestResources resources;
    TTestClock clock;
    TPanelClock panel;
    panel.show();
    int clicks = 0;
    panel.OnClick = [&](QObject*) { ++clicks; };
    panel.setAllowClick(false);
    QTest::mouseClick(&panel, Qt::LeftButton);
    // OnClick fires even when clicking may not switch the mode; setAllowClick() governs the switch
    // alone.
    QCOMPARE(clicks, 1);
    QCOMPARE(panel.PanelMode(), TPanelClock::pmClock);
    panel.setAllowClick(true);
    QTest::mouseClick(&panel, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    QCOMPARE(panel.PanelMode(), TPanelClock::pmResources);
  }

  void theWidthIsNeverBelowTheClockField() {
    TTestClock clock;
    TPanelClock panel;
    // Qt holds back a hidden widget's resize event until it is shown; for a visible one it has
    // arrived before width() is read.
    panel.show();
    panel.SetBounds(0, 0, 50, 16);
    QCOMPARE(panel.width(), 96);
    panel.resize(40, 16);
    QCOMPARE(panel.width(), 96);
    panel.setClockWidth(120);  // does not resize
    QCOMPARE(panel.width(), 96);
  }

  // The timer checks five times a second and paints only what changed.
  void theTimerRepaintsOnlyOnChange() {
    TTestResources resources;
    TTestClock clock;
    TPanelClock panel;
    panel.setPanelMode(TPanelClock::pmResources);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    TPaintCounter counter(&panel);
    // The switch to resource mode has read the figures already, so ticks are counted from here.
    const int reads = resources.Reads;
    QTRY_VERIFY(resources.Reads - reads >= 6);  // three per tick: two ticks
    QCOMPARE(counter.Paints, 0);
    resources.Values.Set(GFSR_USERRESOURCES, 12);
    // Runs the event loop until the panel's own timer picks the new figure up; nothing here calls
    // UpdateStep().
    QTRY_COMPARE(panel.ResourceValues()[2], int16_t(12));
    QCOMPARE(counter.Paints, 1);
  }

  // A figure that moves has only its field (and the space after it) drawn
  // again; the panel then shows exactly what a whole paint draws.
  void aMovedFigureRepaintsOnlyItsField_data() {
    QTest::addColumn<QList<int>>("values");  // GDI, SYS, USR
    QTest::addColumn<QRegion>("painted");
    // Each rectangle is a field with the gap after it: 0..61, 62..123 and 124..187. The rows start
    // from the fake's 60, 50 and 70, so in "two at once" SYS stays at 50 and must not be painted.
    const QRect gdi(0, 0, 62, 19);
    const QRect sys(62, 0, 62, 19);
    const QRect usr(124, 0, 64, 19);
    QTest::newRow("memory") << QList<int>{60, 51, 70} << QRegion(sys);
    QTest::newRow("swap, into the alert font") << QList<int>{19, 50, 70} << QRegion(gdi);
    QTest::newRow("tasks, wider text") << QList<int>{60, 50, 100} << QRegion(usr);
    QTest::newRow("two at once") << QList<int>{5, 50, 9} << (QRegion(gdi) + usr);
    QTest::newRow("all three") << QList<int>{1, 2, 3} << QRegion(0, 0, 188, 19);
  }
  void aMovedFigureRepaintsOnlyItsField() {
    QFETCH(QList<int>, values);
    QFETCH(QRegion, painted);
    TTestResources resources;
    TTestClock clock;
    TPanelClock panel;
    panel.SetFont(Arial());
    panel.setColor(kGapColour);
    panel.setAlertLevel(20);
    panel.setGeometry(0, 0, 188, 19);
    panel.setPanelMode(TPanelClock::pmResources);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCoreApplication::processEvents();
    const QImage first = OnScreen(panel);
    // Shot() paints the whole panel, so it must come before the recorder is installed and, further
    // down, after its region has been compared.
    QCOMPARE(first, Shot(panel));
    TPaintRegions regions(&panel);
    resources.Values.Set(GFSR_GDIRESOURCES, uint16_t(values[0]));
    resources.Values.Set(GFSR_SYSTEMRESOURCES, uint16_t(values[1]));
    resources.Values.Set(GFSR_USERRESOURCES, uint16_t(values[2]));
    panel.UpdateStep();
    // No events are processed after UpdateStep(), so the painting must be done when it returns.
    QCOMPARE(regions.Painted, painted);
    const QImage now = OnScreen(panel);
    // Without this, a panel that painted the region but kept the old figures on screen could go
    // unnoticed.
    QVERIFY(now != first);
    QCOMPARE(now, Shot(panel));
  }

  // Fields with no room of their own: the whole panel is drawn again.
  void aPanelTooNarrowForItsFieldsRepaintsWhole() {
    TTestResources resources;
    TTestClock clock;
    TPanelClock panel;
    // A space follows each of the three fields, so the spaces alone need 120 pixels of the 100
    // there are.
    panel.setSpace(40);
    panel.setGeometry(0, 0, 100, 19);
    panel.setPanelMode(TPanelClock::pmResources);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCoreApplication::processEvents();
    TPaintRegions regions(&panel);
    resources.Values.Set(GFSR_SYSTEMRESOURCES, 51);
    panel.UpdateStep();
    QCOMPARE(regions.Painted, QRegion(panel.rect()));
    QCOMPARE(OnScreen(panel), Shot(panel));
  }

  void clockModeShowsTheTimeAndTheLockKeys() {
    TTestLockKeys keys;
    TTestClock clock;
    clock->SetNow(QDateTime(QDate(2026, 3, 29), QTime(13, 5, 9)));
    TPanelClock panel;
    panel.SetFont(Arial());
    // Set after the panel was built, so the change shows only once UpdateStep() has read the keys.
    keys.Set(VK_NUMLOCK, true);
    keys.Set(VK_SCROLL, true);
    panel.UpdateStep();
    // One bit for each key that is on: 1 + 4 = 5, with the bit for 2 clear.
    QCOMPARE(panel.LockKeys(), uint16_t(5));
    const QImage image = Shot(panel);
    // ClockText() is the text last drawn, so the grab has to come first.
    QCOMPARE(panel.ClockText(), LongTimeText(QTime(13, 5, 9)));
    QVERIFY(panel.ClockText().contains(QStringLiteral("05")));
    QVERIFY(CountDark(image, 1, 94) > 30);  // the time
    // 219 wide: lock-key fields 97..135, 137..175 and 177..217.
    QVERIFY(CountDark(image, 98, 134) > 10);   // NUM
    QCOMPARE(CountDark(image, 138, 174), 0);   // no CAPS
    QVERIFY(CountDark(image, 178, 216) > 10);  // SCRL
  }

  void narrowLockKeyFieldsAreNotDrawn() {
    TTestLockKeys keys;
    TTestClock clock;
    TPanelClock panel;
    panel.setColor(kGapColour);
    // The clock field and its gap take 0..96, which leaves 8 pixels: fields of 1, 1 and 3, each
    // with a gap of one after it.
    panel.setGeometry(0, 0, 105, 16);
    // Fields of 1, 1 and 3 pixels at 97, 99 and 101: only the last exceeds
    // two bevel widths. Lowered frames start in the shadow colour.
    const QImage image = Shot(panel);
    QCOMPARE(image.pixel(0, 5), kShadow);
    QVERIFY(image.pixel(97, 5) != kShadow);
    QVERIFY(image.pixel(99, 5) != kShadow);
    QCOMPARE(image.pixel(101, 5), kShadow);
  }
};

KD_TEST(PanClockTest)
#include "PanClockTest.moc"
