/*
 * Drives the real modify dialog and checks what it hands back. Each test fills the EditApp
 * globals, registers a handler with OnNextModal and then calls ModifyApplication, which returns
 * once the handler has closed the dialog; the answer is read from DialogChoice and the NewApp
 * globals. The handler must therefore be registered before the call. Values seen inside the dialog
 * are copied to locals, so that they can be compared after it is gone.
 */
#include "app/SharedState.h"
#include "controls/IconCtls.h"
#include "modify/Moddlg.h"
#include "platform/files/Icons.h"
#include "support/DialogDriver.h"
#include "support/ModalHelper.h"
#include "support/TestRegistry.h"
#include "toolbar/ToolbarFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

TIconListBox* Icons(QWidget* dialog) {
  return dialog->findChild<TIconListBox*>(QStringLiteral("NewAppIconListBox"));
}
QCheckBox* Alternate(QWidget* dialog) {
  return dialog->findChild<QCheckBox*>(QStringLiteral("UseDefaultIconLibCheckBox"));
}
bool Enabled(QWidget* dialog, const char* name) {
  return FindControl(dialog, QString::fromLatin1(name))->isEnabled();
}

// The default icon library of these tests, taken from the build's output folder.
const QString kLibrary = QStringLiteral(KD_BIN_DIR "/KDICOLIB.DLL");

}  // namespace

class ModdlgTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Qt Test runs this after every test function and data row, so a leftover is reported against
  // the test that caused it.
  void cleanup() {
    const QString left = CheckNoLeftovers();
    QVERIFY2(left.isEmpty(), qPrintable(left));
  }

  void applyGivesBackWhatTheBoxesSay() {
    TProgramDir dir;
    const QString program = dir.Program(QStringLiteral("MAIL.EXE"));
    EditAppFile = program;
    EditAppCaption = "Mail";
    EditAppCommandLine = " -check 5";
    EditAppWindowStyle = "Maximized";
    EditAppIconIndex = 3;
    QString shown;
    QString style;
    // A value the test does not expect, so the later comparison with 3 fails if the handler never
    // ran.
    int selected = -2;
    // A failed check in here returns only from the lambda, not from the test function.
    OnNextModal([&](QWidget* modify) {
      QCOMPARE(modify->windowTitle(), QStringLiteral("Kelpdock v1.2 - Modify an Application"));
      shown = modify->findChild<QLineEdit*>(QStringLiteral("CommandLineEdit"))->text();
      style = modify->findChild<QComboBox*>(QStringLiteral("AppWindowStyleComboBox"))->currentText();
      selected = Icons(modify)->ItemIndex();
      QCOMPARE(modify->focusWidget()->objectName(), QStringLiteral("NewAppCaptionText"));
      QVERIFY(!Alternate(modify)->isChecked());
      QVERIFY(!Enabled(modify, "ChangeDefaultLib_Btn"));
      TypeInto(modify, QStringLiteral("NewAppCaptionText"), QStringLiteral("Post"));
      Icons(modify)->SetItemIndex(5);
      // Return in the caption box must act like the apply button: DialogChoice becomes 1.
      PressKey(modify, Qt::Key_Return);
    });
    ModifyApplication(nullptr);
    // The dialog shows program and parameters as one line; on apply they are split again, and the
    // parameters keep their leading space.
    QCOMPARE(shown, program + QStringLiteral(" -check 5"));
    QCOMPARE(style, QStringLiteral("Maximized"));
    QCOMPARE(selected, 3);
    QCOMPARE(DialogChoice, int16_t(1));
    QCOMPARE(NewAppCaption.str(), QStringLiteral("Post"));
    QCOMPARE(NewAppCommandLine.str(), QStringLiteral(" -check 5"));
    QCOMPARE(NewAppWindowStyle.str(), QStringLiteral("Maximized"));
    QCOMPARE(NewAppIconIndex, int16_t(5));
    // An unchanged program is reported as an empty name; only a different one is filled in, as the
    // test with the edited path shows.
    QVERIFY(NewAppFile.isEmpty());
    QVERIFY(!UseDefaultIconLib);
  }

  // A typed style is given back as one of the three items.
  void aTypedStyleIsOneOfTheItems_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("style");
    QTest::newRow("other case") << "minimized"
                                << "Minimized";
    // A text matching no item gives Maximized, which is also the style the dialog opened with; the
    // row above shows that a match does change the style.
    QTest::newRow("no such style") << "sideways"
                                   << "Maximized";
  }
  void aTypedStyleIsOneOfTheItems() {
    QFETCH(QString, typed);
    QFETCH(QString, style);
    TProgramDir dir;
    EditAppFile = dir.Program(QStringLiteral("MAIL.EXE"));
    EditAppCaption = "Mail";
    EditAppWindowStyle = "Maximized";
    OnNextModal([&](QWidget* modify) {
      TypeInto(modify, QStringLiteral("AppWindowStyleComboBox"), typed);
      ClickButton(modify, QStringLiteral("Use_Btn"));
    });
    ModifyApplication(nullptr);
    QCOMPARE(DialogChoice, int16_t(1));
    QCOMPARE(NewAppWindowStyle.str(), style);
  }

  // An edited path never leaves a piece of itself in the parameters.
  void anEditedPathNamesANewProgramOrIsRefused() {
    // Only xclock and xeyes are created. The path of xcalc is typed without a file behind it, so
    // the first click must be refused and the second accepted in the same dialog.
    TProgramDir dir;
    const QString clock = dir.Program(QStringLiteral("xclock"));
    const QString eyes = dir.Program(QStringLiteral("xeyes"));
    EditAppFile = clock;
    EditAppCommandLine = " -update 1";
    EditAppWindowStyle = "Normal";
    bool stayed = false;
    OnNextModal([&](QWidget* modify) {
      TypeInto(modify, QStringLiteral("CommandLineEdit"), dir.Path(QStringLiteral("xcalc")) + " -update 1");
      ClickButton(modify, QStringLiteral("Use_Btn"));
      // Read between the two clicks, since the second one closes the dialog.
      stayed = modify->isVisible();
      TypeInto(modify, QStringLiteral("CommandLineEdit"), eyes + QStringLiteral(" -update 1"));
      ClickButton(modify, QStringLiteral("Use_Btn"));
    });
    ModifyApplication(nullptr);
    QVERIFY(stayed);
    // Exactly one message: the refusal, naming the missing program. The accepted path brings up
    // none.
    QCOMPARE(dir.Boxes.Texts.size(), 1);
    QVERIFY(dir.Boxes.Texts[0].contains(dir.Path(QStringLiteral("xcalc"))));
    QCOMPARE(DialogChoice, int16_t(1));
    QCOMPARE(NewAppFile.str(), eyes);
    QCOMPARE(NewAppCommandLine.str(), QStringLiteral(" -update 1"));
  }

  // A program without icons falls back to the library; the check box switches
  // between the two.
  void theAlternateIconCheckBoxSwitchesBothWays() {
    TProgramDir dir;
    // The test's own executable serves as an existing program without icons; the next line makes
    // sure of that, as the fallback depends on it.
    const QString noIcons = QCoreApplication::applicationFilePath();
    QCOMPARE(ExtractIconCount(noIcons), 0);
    DefaultIconLibFileName = kLibrary;
    DefaultIconIndex = 2;
    EditAppFile = noIcons;
    EditAppIconIndex = 0;
    OnNextModal([&](QWidget* modify) {
      QCOMPARE(Icons(modify)->FileName(), kLibrary);
      // On opening, the list selects DefaultIconIndex, here 2. Switching back to the library later
      // selects 0 instead, as checked further down.
      QCOMPARE(Icons(modify)->ItemIndex(), 2);
      QVERIFY(UseDefaultIconLib);
      QVERIFY(Alternate(modify)->isChecked());
      QVERIFY(Enabled(modify, "ChangeDefaultLib_Btn"));
      QVERIFY(Enabled(modify, "DefaultFileFilterComboBox"));

      // Clicks near the left edge, on the box itself; without a position the click would go to the
      // middle of the widget.
      QTest::mouseClick(Alternate(modify), Qt::LeftButton, {}, QPoint(4, 8));
      QVERIFY(!UseDefaultIconLib);
      QCOMPARE(Icons(modify)->FileName(), noIcons);
      QCOMPARE(Icons(modify)->Count(), 0);
      QVERIFY(!Enabled(modify, "ChangeDefaultLib_Btn"));
      QVERIFY(!Enabled(modify, "DefaultFileFilterComboBox"));

      QTest::mouseClick(Alternate(modify), Qt::LeftButton, {}, QPoint(4, 8));
      QVERIFY(UseDefaultIconLib);
      QCOMPARE(Icons(modify)->FileName(), kLibrary);
      QCOMPARE(Icons(modify)->ItemIndex(), 0);
      QVERIFY(Enabled(modify, "ChangeDefaultLib_Btn"));

      // The third click leaves the box off, so applying returns no icon, index -1, and no default
      // library.
      QTest::mouseClick(Alternate(modify), Qt::LeftButton, {}, QPoint(4, 8));
      ClickButton(modify, QStringLiteral("Use_Btn"));
    });
    ModifyApplication(nullptr);
    QCOMPARE(NewAppIconIndex, int16_t(-1));  // no icons to choose from
    QVERIFY(!UseDefaultIconLib);
  }

  // An entry whose icons come from a library of its own opens with the box
  // checked; unchecking it offers the program's own icons, checking it again
  // the default library's.
  void anEntrysOwnLibraryCanBeSwitchedOff() {
    TProgramDir dir;
    const QString program = dir.Program(QStringLiteral("MAIL.EXE"));
    const QString own = dir.Program(QStringLiteral("OWN.DLL"));
    DefaultIconLibFileName = kLibrary;
    // With a library of its own, an entry passes that library as EditAppFile and the program
    // separately in EditAppProgramFile.
    EditAppFile = own;
    EditAppProgramFile = program;
    EditAppHasIconLib = true;
    EditAppIconIndex = 3;
    QStringList listed;
    OnNextModal([&](QWidget* modify) {
      QVERIFY(Alternate(modify)->isChecked());
      QVERIFY(Enabled(modify, "ChangeDefaultLib_Btn"));
      listed << Icons(modify)->FileName() + u'#' + QString::number(Icons(modify)->ItemIndex());
      // Three clicks go off, on, off. With the state at opening, the list holds four steps: own
      // library at 3, program at 0, default library at 0, program at 0. The entry's own library
      // does not come back.
      for (int n = 0; n < 3; ++n) {
        QTest::mouseClick(Alternate(modify), Qt::LeftButton, {}, QPoint(4, 8));
        listed << Icons(modify)->FileName() + u'#' + QString::number(Icons(modify)->ItemIndex());
      }
      QVERIFY(!Alternate(modify)->isChecked());
      QVERIFY(!Enabled(modify, "ChangeDefaultLib_Btn"));
      ClickButton(modify, QStringLiteral("Use_Btn"));
    });
    ModifyApplication(nullptr);
    QCOMPARE(listed, (QStringList{own + "#3", program + "#0", kLibrary + "#0", program + "#0"}));
    // Ending on the program's icons is reported through NewAppOwnIcon, with the default library
    // off.
    QVERIFY(NewAppOwnIcon);
    QVERIFY(!UseDefaultIconLib);
    QCOMPARE(NewAppIconIndex, int16_t(0));
  }

  // Choosing a library takes effect at once, outside the apply and cancel choice: after Escape
  // DialogChoice is 0, yet DefaultIconLibFileName holds the new file.
  void changeSetsTheLibraryAtOnceAndCancelKeepsIt() {
    TProgramDir dir;
    const QString other = dir.Program(QStringLiteral("OTHER.DLL"));
    DefaultIconLibFileName = kLibrary;
    EditAppFile = QCoreApplication::applicationFilePath();
    QString title;
    QString combo;
    QString listed;
    OnNextModal([&](QWidget* modify) {
      // The click on the change button opens the file dialog and waits for it, so the inner
      // handler has to be registered first.
      OnNextModal([&](QWidget* open) {
        auto* files = qobject_cast<QFileDialog*>(open);
        QVERIFY(files != nullptr);
        title = files->windowTitle();
        ChooseFile(files, other);
      });
      ClickButton(modify, QStringLiteral("ChangeDefaultLib_Btn"));
      // By now the file dialog is closed, and the icon list already shows the new library although
      // nothing was applied.
      listed = Icons(modify)->FileName();
      combo = modify->findChild<QComboBox*>(QStringLiteral("DefaultFileFilterComboBox"))->currentText();
      PressKey(modify, Qt::Key_Escape);
    });
    ModifyApplication(nullptr);
    QCOMPARE(title, QStringLiteral("Locate Default Icon Library"));
    QCOMPARE(listed, other);
    QCOMPARE(combo, kLibrary);  // still the library it was opened with
    QCOMPARE(DefaultIconLibFileName.str(), other);
    QCOMPARE(DialogChoice, int16_t(0));
    // The dialog opens with the fallback library for a program without icons; cancelling must not
    // leave that switch on.
    QVERIFY(!UseDefaultIconLib);
  }
};

KD_TEST(ModdlgTest)
#include "ModdlgTest.moc"
