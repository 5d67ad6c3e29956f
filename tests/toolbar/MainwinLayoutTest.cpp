#include "ToolbarFixture.h"
#include "app/SharedState.h"
#include "platform/forms/Bevel.h"
#include "platform/forms/Image.h"
#include "platform/forms/Panel.h"
#include "platform/forms/SpeedButton.h"
#include "support/TestRegistry.h"
#include "toolbar/Mainwin.h"

#include <QTest>

class MainwinLayoutTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The designed window with eight buttons, on both screens.
  void eightButtonsLayOutAsDesigned_data() {
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<int>("screenHeight");
    QTest::newRow("640 x 480") << 640 << 480;
    QTest::newRow("1024 x 768") << 1024 << 768;
  }
  void eightButtonsLayOutAsDesigned() {
    QFETCH(int, screenWidth);
    QFETCH(int, screenHeight);
    TProgramDir dir(screenWidth, screenHeight);
    dir.WriteIni(dir.Entries(8));
    TMainWindowDlg window;

    QCOMPARE(ToolBarWidth, int16_t(386));
    QCOMPARE(window.width(), 458);
    QCOMPARE(ToolBarWindowWidth, int16_t(458));
    QCOMPARE(window.AddNewSpeedButton()->geometry(), QRect(419, 1, 29, 22));
    QCOMPARE(window.RemoveSpeedButton()->geometry(), QRect(419, 23, 29, 17));
    QCOMPARE(window.HelpSpeedButton()->geometry(), QRect(419, 40, 29, 22));
    QCOMPARE(window.MoveLeftSpeedButton()->geometry(), QRect(392, 1, 28, 30));
    QCOMPARE(window.MoveRightSpeedButton()->geometry(), QRect(392, 31, 28, 31));
    QCOMPARE(window.Bevel1()->geometry(), QRect(391, 0, 58, 62));
    QCOMPARE(window.MainToolBarPedestal()->width(), 389);
    QCOMPARE(window.MainToolBarPedestal()->x(), 2);
    QCOMPARE(window.MainToolBarPanel()->width(), 390);
    QCOMPARE(window.MainToolBarPanel()->x(), 2);

    const QList<TEntryButton*> buttons = window.EntryButtons();
    QCOMPARE(buttons.size(), 8);
    for (int n = 1; n <= 8; ++n) {
      TEntryButton* button = buttons.at(n - 1);
      QCOMPARE(button->objectName(), QStringLiteral("AppSpeedButton%1").arg(n));
      QCOMPARE(button->geometry(), QRect(48 * (n - 1), 0, 48, 46));
      QCOMPARE(button->toolTip(), QStringLiteral("Entry %1").arg(n));
      QCOMPARE(button->EntryIcon->geometry(), QRect(5, 7, 32, 32));
      QVERIFY(!button->EntryIcon->Picture().isNull());
    }
    // Exactly as many entries as fit: neither arrow can move.
    QVERIFY(!window.MoveLeftSpeedButton()->isEnabled());
    QVERIFY(!window.MoveRightSpeedButton()->isEnabled());
  }

  void allButtonsThatFitTheScreen_data() {
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("windowWidth");
    QTest::newRow("640, 20 entries") << 640 << 20 << 12 << 650;
    QTest::newRow("640, 5 entries") << 640 << 5 << 5 << 314;
    QTest::newRow("800, 20 entries") << 800 << 20 << 15 << 794;
    QTest::newRow("1024, 30 entries") << 1024 << 30 << 20 << 1034;
    QTest::newRow("640, no entries") << 640 << 0 << 0 << 74;
  }
  void allButtonsThatFitTheScreen() {
    QFETCH(int, screenWidth);
    QFETCH(int, entries);
    QFETCH(int, shown);
    QFETCH(int, windowWidth);
    TProgramDir dir(screenWidth, 480);
    dir.WriteIni(dir.Entries(entries, "AlwaysShowMaxIcons=1\n"));
    TMainWindowDlg window;
    QCOMPARE(int(MaxIconsShown), shown);
    QCOMPARE(window.width(), windowWidth);
  }

  void stepsAndPages() {
    TProgramDir dir;
    dir.WriteIni(dir.Entries(10));
    TMainWindowDlg window;
    QVERIFY(window.MoveRightSpeedButton()->isEnabled());
    QVERIFY(!window.MoveLeftSpeedButton()->isEnabled());

    window.MoveRightSpeedButtonClick(&window);
    QCOMPARE(FirstVisibleEntry, int16_t(2));
    QCOMPARE(LastVisibleEntry, int16_t(9));
    QCOMPARE(window.MainToolBarPanel()->x(), 2 - 48);
    QCOMPARE(window.MainToolBarPanel()->width(), 390 + 48);
    window.MoveRightSpeedButtonClick(&window);
    QCOMPARE(LastVisibleEntry, int16_t(10));
    QVERIFY(!window.MoveRightSpeedButton()->isEnabled());
    QVERIFY(window.MoveLeftSpeedButton()->isEnabled());
    window.MoveRightSpeedButtonClick(&window);  // at the end: nothing moves
    QCOMPARE(FirstVisibleEntry, int16_t(3));
    window.MoveLeftSpeedButtonClick(&window);
    QCOMPARE(FirstVisibleEntry, int16_t(2));
    QVERIFY(window.MoveRightSpeedButton()->isEnabled());
    QCOMPARE(window.MainToolBarPanel()->x(), 2 - 48);
  }

  void aRightPressOnAnArrowPages() {
    TProgramDir dir;
    dir.WriteIni(dir.Entries(30));
    TMainWindowDlg window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TSpeedButton* right = window.MoveRightSpeedButton();
    QTest::mousePress(right, Qt::RightButton);
    QTest::mouseRelease(right, Qt::RightButton);
    QCOMPARE(FirstVisibleEntry, int16_t(9));
    QCOMPARE(LastVisibleEntry, int16_t(16));
    QTest::mousePress(right, Qt::RightButton);
    QCOMPARE(FirstVisibleEntry, int16_t(17));
    QTest::mousePress(right, Qt::RightButton);
    QCOMPARE(FirstVisibleEntry, int16_t(23));
    QCOMPARE(LastVisibleEntry, int16_t(30));
    // A left click is one step back.
    QTest::mouseClick(window.MoveLeftSpeedButton(), Qt::LeftButton);
    QCOMPARE(FirstVisibleEntry, int16_t(22));
  }

  void pagingKeysAndLetters() {
    TProgramDir dir;
    dir.WriteIni(dir.Entries(30));
    TMainWindowDlg window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    window.MainToolBarPedestal()->setFocus();
    QTest::keyClick(window.MainToolBarPedestal(), Qt::Key_R, Qt::NoModifier);
    QCOMPARE(FirstVisibleEntry, int16_t(9));
    QTest::keyClick(window.MainToolBarPedestal(), Qt::Key_L, Qt::NoModifier);
    QCOMPARE(FirstVisibleEntry, int16_t(1));
    TEntryButton* third = window.EntryButtons().at(2);
    third->setFocus();
    QTest::keyClick(third, Qt::Key_PageDown);
    QCOMPARE(FirstVisibleEntry, int16_t(9));
    QTest::keyClick(third, Qt::Key_PageUp);
    QCOMPARE(FirstVisibleEntry, int16_t(1));
  }

  void pageDownWithFewEntriesMovesNothing() {
    TProgramDir dir;
    dir.WriteIni(dir.Entries(3));
    TMainWindowDlg window;
    window.FormKeyDown(Qt::Key_PageDown, Qt::NoModifier);
    QCOMPARE(FirstVisibleEntry, int16_t(1));
    QCOMPARE(window.MainToolBarPanel()->x(), 2);
    // No entry lies behind the last one shown, yet the arrow comes on.
    QVERIFY(window.MoveRightSpeedButton()->isEnabled());
    window.MoveRightSpeedButtonClick(&window);
    QCOMPARE(FirstVisibleEntry, int16_t(1));
  }

  void theWindowKeepsItsSize() {
    TProgramDir dir;
    dir.WriteIni(dir.Entries(2));
    TMainWindowDlg window;
    const QSize size = window.size();
    window.resize(900, 300);
    QCOMPARE(window.size(), size);
    QCOMPARE(window.height(), ToolBarWindowHeight);
  }
};

KD_TEST(MainwinLayoutTest)
#include "MainwinLayoutTest.moc"
