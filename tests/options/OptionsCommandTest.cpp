/*
 * Opens the options dialog from a shown toolbar window, through its menu item or its options
 * button, and checks what reaches the window and the ini file. Each test writes the ini file
 * before it creates the window, then queues the dialog's answer with OnNextModal before the click
 * or trigger, because that call comes back only after the modal dialog has closed. What was
 * applied is then compared in the live window and in the text of the file.
 */
#include "app/SharedState.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Panel.h"
#include "platform/forms/RadioGroup.h"
#include "platform/forms/SpeedButton.h"
#include "support/DialogDriver.h"
#include "support/ModalHelper.h"
#include "support/TestRegistry.h"
#include "toolbar/Mainwin.h"
#include "toolbar/ToolbarFixture.h"

#include <QAction>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

// Gives null when no action of the popup menu bears this object name.
QAction* Item(TMainWindowDlg& window, const char* name) {
  for (QAction* action : window.PopupMenu()->actions())
    if (action->objectName() == QLatin1String(name)) return action;
  return nullptr;
}

}  // namespace

class OptionsCommandTest final : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() {
    // Qt Test runs cleanup after each test function, failed ones included, so a leftover is
    // charged to the test that made it.
    const QString left = CheckNoLeftovers();
    QVERIFY2(left.isEmpty(), qPrintable(left));
  }

  // The toolbar takes what was applied at once, and the file holds it.
  void TheMenusOptionsChangeTheToolbarAtOnce() {
    TProgramDir dir;
    dir.Program(QStringLiteral("kdicolib.dll"));  // the default icon library beside the program
    dir.WriteIni(dir.Entries(12, "WindowPlacement=0\n"));
    TMainWindowDlg window;
    window.show();
    QCOMPARE(window.width(), 458);  // 8 buttons
    QAction* options = Item(window, "Options");
    QVERIFY(options != nullptr && options->isEnabled());
    OnNextModal([](QWidget* dialog) {
      TypeInto(dialog, QStringLiteral("ToolBarCaptionEdit"), QStringLiteral("Dial-up tools"));
      qobject_cast<QSpinBox*>(FindControl(dialog, QStringLiteral("VisibleIconsOnToolBarSpinEdit")))
          ->setValue(10);
      qobject_cast<TRadioGroup*>(FindControl(dialog, QStringLiteral("WindowViewRadioGroup")))
          ->Button(1)
          ->click();
      PressKey(dialog, Qt::Key_Return);
    });
    options->trigger();
    // Zero proves that the queued answer was used, so the dialog did open.
    QCOMPARE(PendingModalAnswers(), 0);
    QCOMPARE(window.windowTitle(), QStringLiteral("Dial-up tools"));
    // Ten visible buttons are two more than eight, and each adds 48: 458 becomes 554. The two
    // entries beyond the ten still have buttons, as the next check shows.
    QCOMPARE(window.width(), 458 + 2 * 48);
    QCOMPARE(window.EntryButtons().size(), 12);
    QVERIFY(IsStayOnTop(window));
    const QByteArray file = dir.IniText();
    QVERIFY(file.contains("ToolBarCaption=Dial-up tools"));
    QVERIFY(file.contains("MaxIconsShown=10"));
    QVERIFY(file.contains("WindowViewSettings=1"));
  }

  // Cancel leaves the toolbar as it was; a custom placement applied keeps
  // the window where it is and stores that position.
  void CancelChangesNothingAndCustomPlacementStoresThePosition() {
    TProgramDir dir;
    dir.Program(QStringLiteral("kdicolib.dll"));  // the default icon library beside the program
    dir.WriteIni(dir.Entries(3, "WindowPlacement=0\nToolBarCaption=Mine\n"));
    TMainWindowDlg window;
    window.show();
    OnNextModal([](QWidget* dialog) {
      TypeInto(dialog, QStringLiteral("ToolBarCaptionEdit"), QStringLiteral("Other"));
      PressKey(dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(window.OptionsSpeedButton(), Qt::LeftButton);
    QCOMPARE(window.windowTitle(), QStringLiteral("Mine"));
    QVERIFY(!dir.IniText().contains("Other"));

    MoveWindow(&window, 120, 90, window.width(), window.height(), true);
    // Read back after the move, so the checks compare with where the window really is.
    const TRect at = GetWindowRect(&window);
    OnNextModal([](QWidget* dialog) {
      // Item 4 is stored as 5, because stored placement 2 has no item in this group.
      qobject_cast<TRadioGroup*>(FindControl(dialog, QStringLiteral("ToolBarPlacementRadioGroup")))
          ->Button(4)
          ->click();
      PressKey(dialog, Qt::Key_Return);
    });
    Item(window, "Options")->trigger();
    QCOMPARE(GetWindowRect(&window).Left, at.Left);
    QVERIFY(dir.IniText().contains("WindowPlacement=5"));
    QVERIFY(dir.IniText().contains("WindowPlacementX=" + QByteArray::number(at.Left)));
    QVERIFY(dir.IniText().contains("WindowPlacementY=" + QByteArray::number(at.Top)));
  }
};

KD_TEST(OptionsCommandTest)
#include "OptionsCommandTest.moc"
