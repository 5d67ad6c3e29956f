/*
 * Drives the toolbar's remove, remove-all and change-order dialogs with simulated keys and clicks,
 * then checks the entry list, the INI text and the toolbar buttons. The INI is written before the
 * TMainWindowDlg is built, since the window takes its entries from it. An answer is queued with
 * OnNextModal before the action that opens its dialog, because that action returns only once the
 * dialog has closed. A confirmation on top of a dialog is answered by a second lambda, queued from
 * inside the first. PendingModalAnswers() at zero proves that no queued answer was left unused.
 */
#include "EntryList.h"
#include "ToolbarFixture.h"
#include "app/AppEntries.h"
#include "app/SharedState.h"
#include "platform/forms/Application.h"
#include "platform/forms/Forms.h"
#include "platform/forms/SpeedButton.h"
#include "platform/forms/WinHelp.h"
#include "support/DialogDriver.h"
#include "support/FileHelpers.h"
#include "support/ModalHelper.h"
#include "support/TestRegistry.h"
#include "toolbar/Chgorder.h"
#include "toolbar/Mainwin.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// The dialog must own a QListWidget of this name, because the lookup result is used directly. Rows
// come back in display order, which the order tests depend on.
QStringList Rows(QWidget* dialog, const char* list) {
  QStringList rows;
  auto* box = dialog->findChild<QListWidget*>(QString::fromLatin1(list));
  for (int i = 0; i < box->count(); ++i) {
    rows << box->item(i)->text();
  }
  return rows;
}

bool Enabled(QWidget* dialog, const char* name) {
  return FindControl(dialog, QString::fromLatin1(name))->isEnabled();
}

// Fires the menu command without opening the menu. A disabled QAction ignores trigger(), so a test
// that gets its dialog this way also shows that the command was enabled.
void Trigger(TMainWindowDlg& window, const char* item) {
  window.findChild<QAction*>(QString::fromLatin1(item))->trigger();
}

}  // namespace

class ChangeEntriesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // QtTest runs this after each test function and data row, when the test's own window and
  // directory are already destroyed, so whatever is reported has outlived its test.
  void cleanup() {
    const QString left = CheckNoLeftovers();
    QVERIFY2(left.isEmpty(), qPrintable(left));
  }

  // Enter, Enter on the second row removes it; the rest keep their order.
  void theRedButtonRemovesTheChosenEntry_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
  }
  void theRedButtonRemovesTheChosenEntry() {
    QFETCH(bool, yes);
    TProgramDir dir;
    dir.WriteIni(dir.Entries(3));
    TMainWindowDlg window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // A QPointer turns null when its button is destroyed, which is how a rebuild of the toolbar is
    // detected below.
    const QPointer<TEntryButton> before = window.EntryButtons().constFirst();
    QStringList rows;
    QString asked;
    QString title;
    OnNextModal([&](QWidget* remove) {
      // Keys typed before the dialog is active and laid out may miss the list.
      QVERIFY(QTest::qWaitForWindowActive(remove));
      title = remove->windowTitle();
      rows = Rows(remove, "AppsListBox");
      PressKey(remove, Qt::Key_Down);
      // Queued before Return is pressed: that key opens the confirmation and does not come back
      // until it is closed.
      OnNextModal([&](QWidget* confirm) {
        QVERIFY(QTest::qWaitForWindowActive(confirm));
        asked = FindControl(confirm, QStringLiteral("RemoveAppLabel"))->property("text").toString();
        PressKey(confirm, yes ? Qt::Key_Return : Qt::Key_Escape);
      });
      PressKey(remove, Qt::Key_Return);
    });
    QTest::mouseClick(window.RemoveSpeedButton(), Qt::LeftButton);
    QCOMPARE(PendingModalAnswers(), 0);
    QCOMPARE(title, QStringLiteral("Kelpdock v1.2"));
    QCOMPARE(rows, QStringList({"Entry 1", "Entry 2", "Entry 3"}));
    QCOMPARE(asked, QStringLiteral("Entry 2"));
    // The number after # belongs to the entry, not to its position: Entry 3 keeps #3 after moving
    // up to second place.
    QCOMPARE(EntryList(), yes ? QStringList({"Entry 1#1", "Entry 3#3"})
                              : QStringList({"Entry 1#1", "Entry 2#2", "Entry 3#3"}));
    // After Yes, three sections shrink to two, so a remaining [App3] would be a stale copy of the
    // last entry. After No, three must not have grown to four.
    QVERIFY(!dir.IniText().contains(yes ? "[App3]" : "[App4]"));
    QVERIFY(before.isNull());  // rebuilt either way
    QCOMPARE(window.EntryButtons().size(), yes ? 2 : 3);
    QVERIFY(window.RemoveSpeedButton()->isEnabled());
  }

  void removingTheLastEntryDisablesTheButton() {
    TProgramDir dir;
    dir.WriteIni(dir.Entries(1));
    TMainWindowDlg window;
    window.show();
    OnNextModal([](QWidget* remove) {
      OnNextModal([](QWidget* confirm) { ClickButton(confirm, QStringLiteral("Yes_Btn")); });
      // A double click on a row is the Remove button.
      auto* list = remove->findChild<QListWidget*>(QStringLiteral("AppsListBox"));
      Q_EMIT list->itemDoubleClicked(list->item(0));
    });
    QTest::mouseClick(window.RemoveSpeedButton(), Qt::LeftButton);
    QCOMPARE(PendingModalAnswers(), 0);
    QCOMPARE(TotalNumber, int16_t(0));
    QVERIFY(!dir.IniText().contains("[App1]"));
    QVERIFY(dir.IniText().contains("TotalNumber=0"));
    QVERIFY(window.EntryButtons().isEmpty());
    QVERIFY(!window.RemoveSpeedButton()->isEnabled());

    // The menu still offers the command: with nothing listed, Remove does nothing.
    bool stayed = false;
    // Opened through the menu, since the speed button is disabled by now and would swallow a
    // click.
    OnNextModal([&](QWidget* remove) {
      QVERIFY(Rows(remove, "AppsListBox").isEmpty());
      ClickButton(remove, QStringLiteral("Remove_Btn"));
      // Read before Cancel closes the dialog; afterwards it would be false whatever Remove had
      // done.
      stayed = remove->isVisible();
      ClickButton(remove, QStringLiteral("Cancel_Btn"));
    });
    Trigger(window, "Add1");
    QVERIFY(stayed);
    QCOMPARE(PendingModalAnswers(), 0);
  }

  void theConfirmationShowsTheCaptionCutTo35() {
    TProgramDir dir;
    QByteArray text = dir.Entries(2);
    const QByteArray caption = "A caption of fifty characters, every one of them!!";
    // The caption is plain ASCII, so bytes equal characters and left(35) gives "A caption of fifty
    // characters, ever". The length check keeps the text longer than the cut if someone edits it.
    QCOMPARE(caption.size(), 50);
    text.replace("AppCaption=Entry 2", "AppCaption=" + caption);
    dir.WriteIni(text);
    TMainWindowDlg window;
    window.show();
    QString asked;
    OnNextModal([&](QWidget* remove) {
      // Rows count from zero, so this picks the second entry, the one with the long caption.
      remove->findChild<QListWidget*>(QStringLiteral("AppsListBox"))->setCurrentRow(1);
      OnNextModal([&](QWidget* confirm) {
        asked = FindControl(confirm, QStringLiteral("RemoveAppLabel"))->property("text").toString();
        ClickButton(confirm, QStringLiteral("No_Btn"));
      });
      ClickButton(remove, QStringLiteral("Remove_Btn"));
    });
    Trigger(window, "Add1");
    QCOMPARE(asked, QString::fromUtf8(caption.left(35)));
    QCOMPARE(EntryList().size(), 2);
  }

  void helpAndCancelLeaveTheList() {
    TProgramDir dir;
    dir.WriteIni(dir.Entries(2));
    TRecordingHelpViewer viewer;
    // Declared after the viewer and before the window, so destruction runs in reverse: the window
    // goes first, then the override, then the viewer it refers to.
    ScopedOverride<IHelpViewer> seam(viewer);
    TMainWindowDlg window;
    window.show();
    const QPointer<TEntryButton> before = window.EntryButtons().constFirst();
    OnNextModal([](QWidget* remove) {
      ClickButton(remove, QStringLiteral("Help_Btn"));
      // Escape goes to the same dialog, so Help must have left it open.
      PressKey(remove, Qt::Key_Escape);
    });
    QTest::mouseClick(window.RemoveSpeedButton(), Qt::LeftButton);
    QCOMPARE(viewer.Calls.size(), size_t(1));
    QCOMPARE(viewer.Calls[0].Command, HELP_INDEX);
    QCOMPARE(viewer.Calls[0].Data, 2u);
    QCOMPARE(EntryList().size(), 2);
    QVERIFY(!before.isNull());  // no rebuild after Cancel
  }

  void removeAllAsksFirst_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("Yes") << "Yes_Btn";
    QTest::newRow("No") << "No_Btn";
    QTest::newRow("Escape") << "";
  }
  void removeAllAsksFirst() {
    QFETCH(QString, answer);
    TProgramDir dir;
    dir.WriteIni(dir.Entries(4));
    TMainWindowDlg window;
    window.show();
    QString title;
    OnNextModal([&](QWidget* ask) {
      title = ask->windowTitle();
      // The Escape row names no button, so the key is pressed instead.
      if (answer.isEmpty()) {
        PressKey(ask, Qt::Key_Escape);
      } else {
        ClickButton(ask, answer);
      }
    });
    Trigger(window, "RemoveAll1");
    QCOMPARE(PendingModalAnswers(), 0);
    QCOMPARE(title, QStringLiteral("Kelpdock v1.2"));
    // Only Yes_Btn removes anything; Escape has to count as No.
    const bool yes = answer == QLatin1String("Yes_Btn");
    QCOMPARE(EntryList().size(), yes ? 0 : 4);
    QCOMPARE(dir.IniText().contains("[App1]"), !yes);
    QCOMPARE(window.EntryButtons().size(), yes ? 0 : 4);
    QCOMPARE(window.RemoveSpeedButton()->isEnabled(), !yes);
  }

  // Rows carry their entries' old positions: equal captions keep their own
  // programs and icons.
  void changeOrderMovesRowsNotCaptions() {
    TProgramDir dir;
    QByteArray text = dir.Entries(3);
    // With two captions alike, only the # number can tell which entry ended up where.
    text.replace("AppCaption=Entry 1", "AppCaption=Same").replace("AppCaption=Entry 2", "AppCaption=Same");
    dir.WriteIni(text);
    TMainWindowDlg window;
    window.show();
    // Takes two snapshots of the rows, one before any move and one just before Return.
    QStringList seen;
    OnNextModal([&](QWidget* order) {
      QCOMPARE(order->windowTitle(), QStringLiteral("Change Order"));
      seen << Rows(order, "AppListBox").join(QLatin1Char(','));
      QVERIFY(!Enabled(order, "Up_Btn"));
      QVERIFY(Enabled(order, "Down_Btn"));
      // Called directly because a click on the disabled button would never reach the handler.
      qobject_cast<TChangeOrderDlg*>(order)->Up_BtnClick();  // the first row cannot go up
      QCOMPARE(Rows(order, "AppListBox").join(QLatin1Char(',')), seen.constFirst());
      // The selection has to follow the moved row: 1 2 3 becomes 2 1 3, then 2 3 1. If it stayed
      // on the first row, the second click would restore 1 2 3.
      ClickButton(order, QStringLiteral("Down_Btn"));
      ClickButton(order, QStringLiteral("Down_Btn"));
      QVERIFY(!Enabled(order, "Down_Btn"));
      QVERIFY(Enabled(order, "Up_Btn"));
      // The button clicks must not keep the focus, or the keys below would miss the list.
      QCOMPARE(order->focusWidget()->objectName(), QStringLiteral("AppListBox"));
      // The arrow keys walk the list; the buttons follow the row.
      PressKey(order, Qt::Key_Home);
      QVERIFY(!Enabled(order, "Up_Btn"));
      PressKey(order, Qt::Key_Down);
      // Home and Down selected the middle row, entry 3, so Up turns 2 3 1 into 3 2 1 and the
      // selection is at the top again.
      ClickButton(order, QStringLiteral("Up_Btn"));
      QVERIFY(!Enabled(order, "Up_Btn"));
      seen << Rows(order, "AppListBox").join(QLatin1Char(','));
      PressKey(order, Qt::Key_Return);
    });
    Trigger(window, "ChangeOrder");
    QCOMPARE(PendingModalAnswers(), 0);
    QCOMPARE(seen, QStringList({"Same,Same,Entry 3", "Entry 3,Same,Same"}));
    // 1 2 3 -> 2 3 1 -> 3 2 1
    QCOMPARE(EntryList(), QStringList({"Entry 3#3", "Same#2", "Same#1"}));
    QCOMPARE(window.EntryButtons().size(), 3);
    QCOMPARE(window.EntryButtons()[0]->toolTip(), QStringLiteral("Entry 3"));
  }

  void changeOrderEnterRewritesTheSameOrderAndCancelWritesNothing() {
    TProgramDir dir;
    dir.WriteIni(dir.Entries(3));
    TMainWindowDlg window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QByteArray before;
    OnNextModal([&](QWidget* order) {
      QVERIFY(QTest::qWaitForWindowActive(order));
      FocusMovedTo(order);  // the toolbar saves its preferences now, not at some later point
      // Taken after the preferences are saved; otherwise that save would show up as a difference
      // and be blamed on Escape.
      before = dir.IniText();
      ClickButton(order, QStringLiteral("Down_Btn"));
      PressKey(order, Qt::Key_Escape);
    });
    Trigger(window, "ChangeOrder");
    QCOMPARE(dir.IniText(), before);
    // DialogChoice holds how the dialog ended: 0 after Escape here, 1 after Return below.
    QCOMPARE(DialogChoice, int16_t(0));

    // A last row that moves down stays where it is.
    OnNextModal([](QWidget* order) {
      QVERIFY(QTest::qWaitForWindowActive(order));
      PressKey(order, Qt::Key_End);
      qobject_cast<TChangeOrderDlg*>(order)->Down_BtnClick();
      PressKey(order, Qt::Key_Return);
    });
    Trigger(window, "ChangeOrder");
    QCOMPARE(DialogChoice, int16_t(1));
    QCOMPARE(EntryList(), QStringList({"Entry 1#1", "Entry 2#2", "Entry 3#3"}));
    QCOMPARE(window.EntryButtons().size(), 3);
  }

  // A write that fails leaves the file and the toolbar as they were and shows
  // the platform's message.
  void aFailedWriteChangesNothing() {
    TProgramDir dir;
    dir.WriteIni(dir.Entries(3));
    TMainWindowDlg window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QStringList errors;
    // The handler captures a local by reference, so it must be removed before this test returns.
    Application().OnException = [&](QObject*, const QString& message) { errors << message; };
    QByteArray before;
    // An optional lets the limit begin and end at chosen moments instead of lasting for the whole
    // scope.
    std::optional<testfiles::FileSizeLimit> full;
    OnNextModal([&](QWidget* remove) {
      FocusMovedTo(remove);  // the toolbar saves its preferences now, not while the disk is full
      OnNextModal([&](QWidget* confirm) {
        before = dir.IniText();
        // Set only after the INI has been read and just before Yes, so that the removal's write is
        // the one that fails.
        full.emplace(16);
        ClickButton(confirm, QStringLiteral("Yes_Btn"));
      });
      ClickButton(remove, QStringLiteral("Remove_Btn"));
    });
    QTest::mouseClick(window.RemoveSpeedButton(), Qt::LeftButton);
    // Limit and handler are both undone before the first check, because a failing QCOMPARE returns
    // at once and would skip the clean-up.
    full.reset();
    Application().OnException = nullptr;
    QCOMPARE(errors, QStringList({QStringLiteral("Unable to write to ") + dir.IniPath()}));
    QCOMPARE(dir.IniText(), before);
    // The count in memory must agree with the untouched file, so the removal may not be half
    // applied.
    QCOMPARE(TotalNumber, int16_t(3));
    QCOMPARE(window.EntryButtons().size(), 3);
  }
};

// The .moc include has to follow the class, since Q_OBJECT is used in a .cpp file.
KD_TEST(ChangeEntriesTest)
#include "ChangeEntriesTest.moc"
