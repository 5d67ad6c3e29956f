#include "ToolbarFixture.h"
#include "app/SharedState.h"
#include "platform/files/Icons.h"
#include "platform/forms/Bevel.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Image.h"
#include "platform/forms/Panel.h"
#include "platform/forms/SpeedButton.h"
#include "support/DialogDriver.h"
#include "support/TestRegistry.h"
#include "toolbar/Mainwin.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>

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

  // As many buttons as fit the screen, whatever count was stored: the width
  // search is bounded by the screen both ways, the whole window with its
  // 4-pixel frames fits, and the stored preference is left as the user chose.
  void allButtonsThatFitTheScreen_data() {
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("windowWidth");
    QTest::newRow("640, 20 entries") << 640 << 20 << 8 << 11 << 602;
    QTest::newRow("640, 5 entries") << 640 << 5 << 8 << 5 << 314;
    QTest::newRow("800, 20 entries") << 800 << 20 << 8 << 14 << 746;
    QTest::newRow("1024, 30 entries") << 1024 << 30 << 8 << 19 << 986;
    QTest::newRow("1280, 30 entries") << 1280 << 30 << 8 << 24 << 1226;
    QTest::newRow("640, no entries") << 640 << 0 << 8 << 0 << 74;
    QTest::newRow("640, 20 stored") << 640 << 30 << 20 << 11 << 602;
    QTest::newRow("640, 12 stored") << 640 << 30 << 12 << 11 << 602;
    QTest::newRow("640, huge count stored") << 640 << 30 << 32767 << 11 << 602;
    QTest::newRow("640, negative count stored") << 640 << 30 << -40 << 11 << 602;
    QTest::newRow("a 60-pixel screen") << 60 << 30 << 8 << 0 << 74;
  }
  void allButtonsThatFitTheScreen() {
    QFETCH(int, screenWidth);
    QFETCH(int, entries);
    QFETCH(int, stored);
    QFETCH(int, shown);
    QFETCH(int, windowWidth);
    TProgramDir dir(screenWidth, 480);
    dir.WriteIni(
        dir.Entries(entries, "AlwaysShowMaxIcons=1\nMaxIconsShown=" + QByteArray::number(stored) + "\n"));
    TMainWindowDlg window;
    QCOMPARE(int(window.IconsShown()), shown);
    QCOMPARE(int(LastVisibleEntry), shown);
    QCOMPARE(window.width(), windowWidth);
    QCOMPARE(int(MaxIconsShown), stored);
    if (shown > 0) {
      QVERIFY(window.width() + 8 <= screenWidth);
    }
  }

  // A stored count is held to what the list can hold before it becomes a
  // 16-bit width: no overflow, no negative width (on a screen wide enough
  // for the whole list).
  void absurdStoredCountsKeepASaneWidth_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("huge") << 32767 << 100;
    QTest::newRow("just past a 16-bit width") << 683 << 100;
    QTest::newRow("negative") << -5 << 0;
  }
  void absurdStoredCountsKeepASaneWidth() {
    QFETCH(int, stored);
    QFETCH(int, shown);
    TProgramDir dir(5000, 768);
    dir.WriteIni(dir.Entries(3, "MaxIconsShown=" + QByteArray::number(stored) + "\n"));
    TMainWindowDlg window;
    QCOMPARE(int(ToolBarWidth), shown * 48 + 2);
    QCOMPARE(window.width(), shown * 48 + 2 + 72);
    QCOMPARE(int(window.IconsShown()), shown);
  }

  // Without AlwaysShowMaxIcons the stored count is shown as stored, unless
  // the window would not fit the screen: then as many as fit. The stored
  // preference stays as the user set it.
  void aStoredCountIsHeldToTheScreen_data() {
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("640, 8 stored") << 640 << 8 << 8;
    QTest::newRow("640, 12 stored") << 640 << 12 << 11;
    QTest::newRow("1280, 30 stored") << 1280 << 30 << 24;
    QTest::newRow("1280, 25 stored") << 1280 << 25 << 24;
  }
  void aStoredCountIsHeldToTheScreen() {
    QFETCH(int, screenWidth);
    QFETCH(int, stored);
    QFETCH(int, shown);
    TProgramDir dir(screenWidth, 480);
    dir.WriteIni(dir.Entries(30, "MaxIconsShown=" + QByteArray::number(stored) + "\n"));
    TMainWindowDlg window;
    QCOMPARE(int(window.IconsShown()), shown);
    QCOMPARE(window.width(), shown * 48 + 2 + 72);
    QVERIFY(window.width() + 8 <= screenWidth);
    QCOMPARE(int(MaxIconsShown), stored);
  }

  // Activation reloads the preferences; the strip keeps scrolling by the
  // count it was built for, so a page never runs past the last entry.
  void pagingFollowsTheBuiltWidthAfterAReload_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("editedCount");
    QTest::addColumn<int>("shown");
    QTest::newRow("always show max icons")
        << QByteArray("AlwaysShowMaxIcons=1\nMaxIconsShown=8\n") << QByteArray() << 19;
    QTest::newRow("count edited by hand") << QByteArray("MaxIconsShown=8\n") << QByteArray("12") << 8;
  }
  void pagingFollowsTheBuiltWidthAfterAReload() {
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, editedCount);
    QFETCH(int, shown);
    TProgramDir dir(1024, 768);
    dir.WriteIni(dir.Entries(30, settings));
    TMainWindowDlg window;
    const int width = window.width();
    if (!editedCount.isEmpty()) {
      QByteArray text = dir.IniText();
      text.replace("MaxIconsShown=8", "MaxIconsShown=" + editedCount);
      dir.WriteIni(text);
    }
    window.show();
    QWidget other;
    other.show();
    FocusMovedTo(&other);
    FocusMovedTo(&window);  // activation: the preferences are read again
    int pages = 0;
    while (window.MoveRightSpeedButton()->isEnabled() && pages < 10) {
      window.FormKeyDown(Qt::Key_PageDown, Qt::NoModifier);
      ++pages;
    }
    QCOMPARE(window.width(), width);
    QCOMPARE(int(FirstVisibleEntry), 30 - shown + 1);
    QCOMPARE(int(LastVisibleEntry), 30);
    QCOMPARE(window.MainToolBarPanel()->x(), 2 - 48 * (30 - shown));
    SetFormActivation(&window, {}, {});
  }

  // The wheel over the strip steps it as the arrows do.
  void theWheelStepsTheStrip() {
    TProgramDir dir;
    dir.WriteIni(dir.Entries(10));
    TMainWindowDlg window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto wheel = [&](QWidget* over, int delta) {
      const QPointF at(over->width() / 2, over->height() / 2);
      QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(over, &event);
    };
    TEntryButton* third = window.EntryButtons().at(2);
    wheel(third, -120);  // towards the user: to the right
    QCOMPARE(FirstVisibleEntry, int16_t(2));
    wheel(third, -60);  // half a notch waits for the other half
    QCOMPARE(FirstVisibleEntry, int16_t(2));
    wheel(third, -60);
    QCOMPARE(FirstVisibleEntry, int16_t(3));
    wheel(window.MainToolBarPanel(), -120);  // at the end: nothing moves
    QCOMPARE(FirstVisibleEntry, int16_t(3));
    QVERIFY(!window.MoveRightSpeedButton()->isEnabled());
    wheel(window.MainToolBarPedestal(), 240);
    QCOMPARE(FirstVisibleEntry, int16_t(1));
    QVERIFY(!window.MoveLeftSpeedButton()->isEnabled());
    QCOMPARE(window.MainToolBarPanel()->x(), 2);
    wheel(window.AddNewSpeedButton(), -120);  // not over the strip
    QCOMPARE(FirstVisibleEntry, int16_t(1));
  }

  // Only the buttons in view read their pictures at once; the others read
  // theirs when they scroll into view. An entry out of view without an icon
  // is still reported while the strip is built.
  void iconsAreReadAsButtonsComeIntoView() {
    TProgramDir dir;
    QByteArray text = dir.Entries(12);
    text.replace("AppCaption=Entry 11\nAppFileName=" + dir.Path(QStringLiteral("PROG.EXE")).toUtf8() +
                     "\nAppFileIconIndex=11",
                 "AppCaption=Entry 11\nAppFileName=" + dir.Path(QStringLiteral("PROG.EXE")).toUtf8() +
                     "\nAppFileIconIndex=99");
    dir.WriteIni(text);
    QStringList messages;
    OnNextModal([&](QWidget* dialog) {
      messages << dialog->findChild<QLabel*>(QStringLiteral("ErrorMsgLabel2"))->text();
      ClickButton(dialog, QStringLiteral("Button1"));
    });
    TMainWindowDlg window;
    QCOMPARE(messages, QStringList{QStringLiteral("Entry 11 button, so no icon will be")});
    window.show();
    const QList<TEntryButton*> buttons = window.EntryButtons();
    QCOMPARE(buttons.size(), 12);
    for (int n = 1; n <= 8; ++n) {
      QVERIFY2(!buttons.at(n - 1)->EntryIcon->Picture().isNull(), qPrintable(QString::number(n)));
    }
    QVERIFY(buttons.at(8)->EntryIcon->Picture().isNull());
    window.MoveRightSpeedButtonClick(&window);
    QVERIFY(!buttons.at(8)->EntryIcon->Picture().isNull());
    QVERIFY(buttons.at(8)->isVisible());  // on screen once in view
    QVERIFY(buttons.at(9)->EntryIcon->Picture().isNull());
    window.FormKeyDown(Qt::Key_PageDown, Qt::NoModifier);
    QCOMPARE(LastVisibleEntry, int16_t(12));
    QVERIFY(!buttons.at(9)->EntryIcon->Picture().isNull());
    QVERIFY(buttons.at(10)->EntryIcon->Picture().isNull());  // it has none
    QVERIFY(buttons.at(10)->isVisible());
    QVERIFY(!buttons.at(11)->EntryIcon->Picture().isNull());
    // The picture is the one its entry names, as if read at once.
    QCOMPARE(buttons.at(11)->EntryIcon->Picture().toImage(),
             QPixmap::fromImage(ExtractIcon(dir.Path(QStringLiteral("PROG.EXE")), 12 % 16)).toImage());
  }

  // A button is made when it first comes into view, or when something asks
  // for the strip's buttons: made late, each still stands in its place, in
  // the focus order and the accessible tree as if made with the strip.
  void buttonsAreMadeAsTheyAreNeeded() {
    TProgramDir dir;
    dir.WriteIni(dir.Entries(30));
    TMainWindowDlg window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto made = [&] { return StripButtons(window.MainToolBarPanel()); };
    QCOMPARE(made().size(), 8);
    QCOMPARE(window.EntryCount(), 30);

    window.MoveRightSpeedButtonClick(&window);
    QCOMPARE(made().size(), 9);
    QVERIFY(made().at(8)->isVisible());
    window.activateWindow();
    made().at(8)->setFocus();
    QTest::keyClick(made().at(8), Qt::Key_Tab);  // onto a button not made yet
    QCOMPARE(made().size(), 10);
    QCOMPARE(QApplication::focusWidget(), made().at(9));
    QCOMPARE(FirstVisibleEntry, int16_t(3));
    window.FormKeyDown(Qt::Key_PageDown, Qt::NoModifier);
    QCOMPARE(made().size(), 18);

    const QList<TEntryButton*> buttons = window.EntryButtons();
    QCOMPARE(buttons.size(), 30);
    for (int n = 1; n <= 30; ++n) {
      const TEntryButton* button = buttons.at(n - 1);
      QCOMPARE(button->objectName(), QStringLiteral("AppSpeedButton%1").arg(n));
      QCOMPARE(button->geometry(), QRect(48 * (n - 1), 0, 48, 46));
      QCOMPARE(button->accessibleName(), QStringLiteral("Entry %1").arg(n));
      QCOMPARE(button->isHidden(), n > LastVisibleEntry);
    }
    QList<TEntryButton*> focusOrder;
    for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
      if (auto* button = qobject_cast<TEntryButton*>(w)) {
        focusOrder << button;
      }
    }
    QCOMPARE(focusOrder, buttons);

    // A rebuild starts again from the buttons in view; with a screen reader
    // about, every button is made at once.
    window.RebuildToolBar(4);
    QCOMPARE(made().size(), 8);
    QAccessible::setActive(true);
    QCOMPARE(made().size(), 30);
    window.RebuildToolBar(4);
    QCOMPARE(made().size(), 30);
    QAccessible::setActive(false);
    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(window.MainToolBarPanel());
    QVERIFY(strip != nullptr);
    QStringList names;
    for (int i = 0; i < strip->childCount(); ++i) {
      if (strip->child(i)->role() == QAccessible::Button) {
        names << strip->child(i)->text(QAccessible::Name);
      }
    }
    QCOMPARE(names.size(), 30);
    QCOMPARE(names.constLast(), QStringLiteral("Entry 30"));
  }

  // The dialogs an entry needs run before the strip is touched: while the
  // missing-program prompt is up, the strip still holds the previous build.
  void aRebuildAsksBeforeItTouchesTheStrip() {
    TProgramDir dir;
    dir.WriteIni(dir.Entries(3));
    TMainWindowDlg window;
    QByteArray text = dir.IniText();
    text.replace("[App2]\nAppCaption=Entry 2\nAppFileName=" + dir.Path(QStringLiteral("PROG.EXE")).toUtf8(),
                 "[App2]\nAppCaption=Entry 2\nAppFileName=" + dir.Path(QStringLiteral("GONE.EXE")).toUtf8());
    dir.WriteIni(text);
    QStringList duringPrompt;
    OnNextModal([&](QWidget* prompt) {
      for (const TEntryButton* button : window.EntryButtons()) {
        duringPrompt << button->toolTip();
      }
      ClickButton(prompt, QStringLiteral("Remove_Btn"));
    });
    window.RebuildToolBar(4);
    QCOMPARE(duringPrompt, QStringList({"Entry 1", "Entry 2", "Entry 3"}));
    QCOMPARE(window.EntryButtons().size(), 2);
    QCOMPARE(window.EntryButtons().at(1)->toolTip(), QStringLiteral("Entry 3"));
    QCOMPARE(window.EntryButtons().at(1)->objectName(), QStringLiteral("AppSpeedButton2"));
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
