/*
 * Checks the toolbar window's commands: the popup menu, saving and reloading preferences as the
 * focus moves, help, the About box and the window view setting. Tests that need settings write the
 * ini file before they create the window, because building it reads them; results show in the
 * window and in shared variables such as MaxIconsShown and FirstVisibleEntry. Answers to a modal
 * dialog are queued before the command that opens it, since that command returns only after the
 * dialog has closed.
 */
#include "ToolbarFixture.h"
#include "app/SharedState.h"
#include "platform/forms/Forms.h"
#include "platform/forms/SpeedButton.h"
#include "platform/forms/WinHelp.h"
#include "support/DialogDriver.h"
#include "support/TestRegistry.h"
#include "toolbar/Mainwin.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>

class MainwinCommandsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void theMenuHoldsItsItemsInOrder() {
    TProgramDir dir;
    TMainWindowDlg window;
    QStringList items;
    for (const QAction* action : window.PopupMenu()->actions()) {
      // Pairs each object name with its caption, so a swapped name fails as well as a changed
      // order. ChangeEntry1 and RemoveEntry1 have no caption here; a right-click on an entry's
      // button fills them in.
      items << action->objectName() + QLatin1Char('=') +
                   (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    QCOMPARE(items,
             QStringList({"Options=Options", "Options1=Add an icon", "Add1=Remove an icon",
                          "RemoveAll1=Remove All icons", "ChangeOrder=Change Order", "N1=-",
                          "ShowTimerBar1=Show Timer Bar", "CloseTimerBar1=Close Timer Bar", "N3=-",
                          "AboutKelpdock1=Help", "N2=-", "About1=About", "N4=-", "Exit1=Exit", "N5=-",
                          "ChangeEntry1=", "RemoveEntry1=", "AddFromApplications1=Add from Applications...",
                          "StartWithDesktop1=Start with the desktop"}));
  }

  // The toolbar reloads its preferences when it gets the focus back from a
  // window of the program, and saves them when the focus goes to one.
  void activationSavesAndReloads() {
    TProgramDir dir;
    dir.WriteIni(dir.Entries(3));
    TMainWindowDlg window;
    window.show();
    QWidget other;
    other.show();
    FocusMovedTo(&window);

    FocusMovedTo(&other);  // e.g. a dialog the toolbar opened
    const QByteArray saved = dir.IniText();
    QVERIFY(saved.contains("MaxIconsShown=8"));
    QVERIFY(saved.contains("[Timer Bar Settings]"));

    QByteArray edited = saved;
    edited.replace("MaxIconsShown=8", "MaxIconsShown=12");
    dir.WriteIni(edited);
    FocusMovedTo(&window);
    QCOMPARE(MaxIconsShown, int16_t(12));
    // Twelve buttons would need 12 * 48 + 2 + 72 = 650 pixels; the window keeps the 8 * 48 + 2 +
    // 72 = 458 it was built with.
    QCOMPARE(window.width(), 458);  // taken up, not rebuilt

    // Another program in between does not count.
    edited.replace("MaxIconsShown=12", "MaxIconsShown=20");
    dir.WriteIni(edited);
    // A null widget means the focus left the program altogether. Coming back from there reads
    // nothing, so the 20 in the file is not taken up.
    FocusMovedTo(nullptr);
    FocusMovedTo(&window);
    QCOMPARE(MaxIconsShown, int16_t(12));
    // Empty handlers replace the window's own, so focus changes while the widgets are torn down no
    // longer save or reload.
    SetFormActivation(&window, {}, {});
  }

  void helpOpensTheIndex() {
    TProgramDir dir;
    TRecordingHelpViewer viewer;
    ScopedOverride<IHelpViewer> seam(viewer);
    TMainWindowDlg window;
    window.show();
    QTest::mouseClick(window.HelpSpeedButton(), Qt::LeftButton);
    QCOMPARE(viewer.Calls.size(), size_t(1));
    QCOMPARE(viewer.Calls[0].HelpFile, dir.Path(QStringLiteral("KELPDOK.HLP")));
    QCOMPARE(viewer.Calls[0].Command, HELP_INDEX);
    QCOMPARE(viewer.Calls[0].Data, 1u);
  }

  void theAboutBoxLeavesTheScrollPosition() {
    TProgramDir dir;
    dir.WriteIni(dir.Entries(20));
    TMainWindowDlg window;
    window.show();
    // Two steps take the first visible entry from 1 to 3, a position that differs from the start
    // and so would show a reset.
    window.MoveRightSpeedButtonClick(&window);
    window.MoveRightSpeedButtonClick(&window);
    QString version;
    OnNextModal([&](QWidget* about) {
      // Read inside the handler, while the dialog is still open.
      version = about->findChild<QLabel*>(QStringLiteral("Version"))->text();
      ClickButton(about, QStringLiteral("OK_BTN"));
    });
    window.findChild<QAction*>(QStringLiteral("About1"))->trigger();
    QCOMPARE(version, QStringLiteral("Version 1.2.0"));
    QCOMPARE(FirstVisibleEntry, int16_t(3));
    // One more step, from 3 to 2, shows that scrolling carries on from the kept position.
    window.MoveLeftSpeedButtonClick(&window);
    QCOMPARE(FirstVisibleEntry, int16_t(2));
  }

  void stayOnTopAndStartMinimised_data() {
    QTest::addColumn<int>("view");
    QTest::addColumn<bool>("onTop");
    QTest::addColumn<bool>("minimised");
    QTest::newRow("yield to others") << 0 << false << false;
    QTest::newRow("always on top") << 1 << true << false;
    // The value 2 does both: the window starts minimised and is on top as well.
    QTest::newRow("minimize at start") << 2 << true << true;
  }
  void stayOnTopAndStartMinimised() {
    QFETCH(int, view);
    QFETCH(bool, onTop);
    QFETCH(bool, minimised);
    TProgramDir dir;
    dir.WriteIni("[Settings]\nWindowViewSettings=" + QByteArray::number(view) + "\n");
    TMainWindowDlg window;
    window.ShowAtStart();
    QCOMPARE(IsStayOnTop(window), onTop);
    QCOMPARE(window.isMinimized(), minimised);
  }
};

KD_TEST(MainwinCommandsTest)
#include "MainwinCommandsTest.moc"
