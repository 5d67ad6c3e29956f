#include "controls/Form3d.h"
#include "platform/base/ExitProcs.h"
#include "platform/base/Seam.h"
#include "platform/system/Metrics.h"
#include "support/TestRegistry.h"

#include <QTest>

namespace {

// A form as the program builds one: its description gives it its size, then
// its window is created.
class TTestForm final : public TForm3D {
 public:
  explicit TTestForm(bool menu, bool allowResize = false) : menu_(menu) {
    AllowResize = allowResize;
    resize(200, 66);
    CreateWnd();
  }

 protected:
  bool HasMainMenu() const override { return menu_; }

 private:
  bool menu_;
};

}  // namespace

class Form3dTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void theSnapshotHoldsTheMetricsOfStartUp() {
    TFixedMetrics metrics;
    metrics.Set(SM_CXBORDER, 2).Set(SM_CYCAPTION, 23).Set(SM_CXVSCROLL, 15).Set(SM_CYICONSPACING, 75);
    metrics.Set(SM_CXFULLSCREEN, 70000);  // kept in 16 bits, as the platform gave it
    {
      ScopedOverride<ISystemMetrics> use(metrics);
      CreateSystemMetrics();
      SystemMetrics->CyMenu();  // measured when first asked, then kept
    }
    QVERIFY(SystemMetrics != nullptr);
    QCOMPARE(SystemMetrics->CxBorder, int16_t(2));
    QCOMPARE(SystemMetrics->CyCaption, int16_t(23));
    QCOMPARE(SystemMetrics->CxVScroll, int16_t(15));
    QCOMPARE(SystemMetrics->CyHScroll, int16_t(17));
    QCOMPARE(SystemMetrics->CyMenu(), int16_t(18));
    QCOMPARE(SystemMetrics->CyIconSpacing, int16_t(75));
    QCOMPARE(SystemMetrics->CxFullScreen, int16_t(70000 - 65536));
    // The values are those of start-up, whatever the system says later.
    TFixedMetrics later;
    later.Set(SM_CYCAPTION, 30);
    ScopedOverride<ISystemMetrics> use(later);
    QCOMPARE(TTestForm(false).HeightDelta(), 3);
    // Released by the exit procedures, however the program ends.
    RunExitProcs();
    QVERIFY(SystemMetrics == nullptr);
    QCOMPARE(TTestForm(false).HeightDelta(), 10);
  }

  void theHeightIsCorrectedForCaptionAndMenu_data() {
    QTest::addColumn<int>("caption");
    QTest::addColumn<int>("menuBar");
    QTest::addColumn<bool>("menu");
    QTest::addColumn<int>("height");
    QTest::newRow("designed caption: no correction") << 20 << 25 << false << 66;
    QTest::newRow("designed caption and menu bar") << 20 << 18 << true << 66;
    QTest::newRow("taller caption") << 24 << 18 << false << 70;
    QTest::newRow("lower caption") << 18 << 18 << false << 64;
    QTest::newRow("menu bar counts only with a menu") << 20 << 22 << true << 70;
    QTest::newRow("both") << 23 << 20 << true << 71;
  }
  void theHeightIsCorrectedForCaptionAndMenu() {
    QFETCH(int, caption);
    QFETCH(int, menuBar);
    QFETCH(bool, menu);
    QFETCH(int, height);
    TFixedMetrics metrics;
    metrics.Set(SM_CYCAPTION, caption).Set(SM_CYMENU, menuBar);
    ScopedOverride<ISystemMetrics> use(metrics);
    const TTestForm form(menu);
    QCOMPARE(form.height(), height);
    QCOMPARE(form.width(), 200);
    QVERIFY(!form.CustomFrame);  // the window manager's frame stays
    QCOMPARE(form.SysMenuWidth, int16_t(0));
    QCOMPARE(form.CaptionButtonsWidth, int16_t(0));
  }

  // The window manager offers no resize handles or maximise for a window
  // whose size hints hold it at one size.
  void theSizeIsHeldAgainstTheMouse() {
    TFixedMetrics metrics;
    ScopedOverride<ISystemMetrics> use(metrics);
    TTestForm form(false);
    QVERIFY(!form.AllowResize);
    QCOMPARE(form.minimumSize(), QSize(200, 66));
    QCOMPARE(form.maximumSize(), QSize(200, 66));
    TTestForm resizable(false, true);
    QVERIFY(resizable.minimumSize() != resizable.maximumSize());
  }
};

KD_TEST(Form3dTest)
#include "Form3dTest.moc"
