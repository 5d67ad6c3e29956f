/*
 * Runs the options dialog against a real ini file and checks three places that can differ: the
 * controls, the shared preference variables and the file. A TOptionsFixture writes the file and
 * loads it into the shared state, RunDialog queues the user's actions and shows the dialog, and
 * Value() reads the result back from disk. Apply is expected to bring all three together, while
 * Cancel leaves the file alone but lets some changes live on in the shared variables. Those
 * variables and the port map outlast a dialog, so tests reload or restore them where a later step
 * depends on it.
 */
#include "app/Prefs.h"
#include "app/SharedState.h"
#include "controls/Feedback.h"
#include "controls/IconCtls.h"
#include "options/Options.h"
#include "platform/files/IniFile.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Notebook.h"
#include "platform/forms/Panel.h"
#include "platform/forms/RadioGroup.h"
#include "platform/forms/SpinEdit.h"
#include "platform/forms/TabSet.h"
#include "platform/system/Comm.h"
#include "support/DialogDriver.h"
#include "support/ModalHelper.h"
#include "support/PrivateBus.h"
#include "support/TestRegistry.h"
#include "toolbar/ToolbarFixture.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUuid>

#include <sys/stat.h>

namespace {

// Settings() names this library as the default one, so the message about a missing library does
// not come up before the dialog.
const QString kLibrary = QStringLiteral(KD_BIN_DIR "/KDICOLIB.DLL");

// A program directory whose kelpdock.ini holds `text`, loaded into the shared
// state as the toolbar loads it.
struct TOptionsFixture {
  // Besides the directory it keeps the texts of the message boxes in Boxes, which tests compare.
  TProgramDir dir;
  // The order matters: the file must be written before it is opened, and IniFile must point to it
  // before LoadPreferences fills the shared variables. The last character of the directory path is
  // cut off because ProgramDir is joined with names that bring their own slash, such as
  // "/kdicolib.dll".
  explicit TOptionsFixture(const QByteArray& text) {
    dir.WriteIni(text);
    ProgramDir = dir.Path(QString()).chopped(1);
    IniFile = new TIniFile(dir.IniPath());
    LoadPreferences();
  }
  QString Value(const QString& section, const QString& key) {
    // A new reader is opened for each call, so the answer comes from the disk and not from what
    // the shared IniFile may hold. An absent key gives "<missing>", which keeps it apart from a
    // key with an empty value.
    TIniFile fresh(dir.IniPath());
    return fresh.ReadString(section, key, QStringLiteral("<missing>"));
  }
};

// Builds both sections the dialog stores. The timer section comes last, so text a caller appends
// falls into it unless that text starts with a section header of its own.
QByteArray Settings(const QByteArray& settings, const QByteArray& timer = {}) {
  return "[Settings]\nDefaultIconLibFileName=" + kLibrary.toUtf8() + "\n" + settings +
         "\n[Timer Bar Settings]\n" + timer + "\n";
}

// Ends the whole test program when the control is absent or of another type, so callers use the
// result without a null check.
template <class T>
T* Find(QWidget* dialog, const char* name) {
  auto* control = qobject_cast<T*>(FindControl(dialog, QString::fromLatin1(name)));
  if (control == nullptr) qFatal("no control %s", name);
  return control;
}

// Opens the dialog, runs `user` on it and returns DialogChoice.
int RunDialog(const std::function<void(QWidget*)>& user) {
  // The actions must be queued first, since ShowModal returns only when the dialog has closed. For
  // the same reason `user` has to end with something that closes it, such as Enter, Escape or one
  // of the buttons. The result is 1 after Apply and 0 after Cancel.
  OnNextModal(user);
  // Each run builds a new dialog, so whatever carries over from one run to the next went through
  // the shared variables or the file.
  TOptionsDlg dialog(nullptr);
  ShowModal(dialog);
  return DialogChoice;
}

}  // namespace

class OptionsTest final : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() {
    // The flag is global and decides the first page. It is reset before the check below, because a
    // failing QVERIFY2 leaves the function at once.
    OptionsFromTimerBar = false;
    const QString left = CheckNoLeftovers();
    QVERIFY2(left.isEmpty(), qPrintable(left));
  }

  // Stored placement 2 has no item, so the values above it move down by one: 3 gives item 2 and 5
  // gives item 4. Values outside 0 to 5 give -1, which means no selection.
  void MappingsOfPlacementsAndPorts() {
    const QList<int16_t> stored{0, 1, 2, 3, 4, 5, 6, -1};
    const QList<int> items{0, 1, -1, 2, 3, 4, -1, -1};
    for (int i = 0; i < stored.size(); ++i) QCOMPARE(PlacementItem(stored[i]), items[i]);
    QCOMPARE(PortItem(QStringLiteral("COM1")), 0);
    QCOMPARE(PortItem(QStringLiteral("LPT2")), 4);
    // Item 5 is the last one and also serves as the answer for any name that is not found, so an
    // unknown port and LPT3 look alike in the combo box.
    QCOMPARE(PortItem(QStringLiteral("COM4")), 5);
    QCOMPARE(PortItem(QStringLiteral("com1")), 5);  // stored words are exact
    QCOMPARE(StoredPortName(QStringLiteral("COM 2")), QStringLiteral("COM2"));
    QCOMPARE(StoredPortName(QStringLiteral("COM4")), QStringLiteral("COM4"));
    // The eight characters are cut to six, " LPT 1", and then the first blank goes. The second
    // blank stays, so the result still differs from "LPT1".
    QCOMPARE(StoredPortName(QStringLiteral(" LPT 1 2")), QStringLiteral("LPT 1"));  // cut, then one blank out
  }

  void OpensOnThePageItsCallerAsksAndGoesRoundWithCtrlTab() {
    TOptionsFixture f(Settings({}));
    QStringList pages;
    QString first;
    RunDialog([&](QWidget* dialog) {
      auto* tabs = Find<TTabSet>(dialog, "TabSet");
      auto* notebook = Find<TNotebook>(dialog, "Notebook");
      pages = tabs->Tabs();
      first = notebook->ActivePage();
      // The key turns the notebook and the tab row must follow; further down setting the tab index
      // must turn the notebook. Both directions are checked because the two controls keep separate
      // indexes.
      PressKey(dialog, Qt::Key_Tab, Qt::ControlModifier);
      QCOMPARE(notebook->ActivePage(), QStringLiteral("User Preferences"));
      QCOMPARE(tabs->TabIndex(), 1);
      tabs->setCurrentIndex(2);  // a click on the last tab
      QCOMPARE(notebook->PageIndex(), 2);
      // From the last page, index 2, the next one is index 0 again.
      PressKey(dialog, Qt::Key_Tab, Qt::ControlModifier);
      QCOMPARE(notebook->PageIndex(), 0);
      PressKey(dialog, Qt::Key_Escape);
    });
    QCOMPARE(pages, QStringList({"Appearance Preferences", "User Preferences", "Timer Bar Preferences"}));
    QCOMPARE(first, QStringLiteral("Appearance Preferences"));
    // Escape leaves the choice at 0, the same value the Cancel button gives.
    QCOMPARE(DialogChoice, int16_t(0));

    // Set before the dialog is built, as the timer bar does when it is the caller; the dialog then
    // starts on the third page. cleanup() takes the flag back.
    OptionsFromTimerBar = true;
    RunDialog([&](QWidget* dialog) {
      first = Find<TNotebook>(dialog, "Notebook")->ActivePage();
      QCOMPARE(Find<TTabSet>(dialog, "TabSet")->TabIndex(), 2);
      ClickButton(dialog, QStringLiteral("Button2"));
    });
    QCOMPARE(first, QStringLiteral("Timer Bar Preferences"));
  }

  void ApplyWritesEveryKeyOfBothSections() {
    // Placement 3 and colour 255 are starting values: the first is changed below and must be
    // overwritten, the second is left alone and must be written back as it was.
    TOptionsFixture f(Settings("WindowPlacement=3\nToolBarBarColor=255\n"));
    const QByteArray before = f.dir.IniText();
    const int choice = RunDialog([&](QWidget* dialog) {
      TypeInto(dialog, QStringLiteral("ToolBarCaptionEdit"), QStringLiteral("My tools"));
      Find<TRadioGroup>(dialog, "WindowViewRadioGroup")->Button(1)->click();
      // Items are counted without stored value 2, so item 4 is written as 5 here, and item 3 of
      // the timer bar's group further down is written as 4.
      Find<TRadioGroup>(dialog, "ToolBarPlacementRadioGroup")->Button(4)->click();
      Find<QSpinBox>(dialog, "VisibleIconsOnToolBarSpinEdit")->setValue(12);
      Find<QSpinBox>(dialog, "AleartResSpinEdit")->setValue(35);
      // The meter follows the spin box while the dialog is open, not only at Apply.
      QCOMPARE(Find<TDodovUzudu>(dialog, "ResAlertMeter")->Percent(), 35);
      Find<TRadioGroup>(dialog, "TimerBarPlacmentRadioGroup")->Button(3)->click();
      Find<TRadioGroup>(dialog, "CounterResetModeRadioGroup")->Button(1)->click();
      Find<TRadioGroup>(dialog, "TimerDisplayModeRadioGroup")->Button(0)->click();
      Find<QSpinBox>(dialog, "TimerLagTimeSpinEdit")->setValue(42);
      // The combo box accepts typed text, so a port outside its list can be stored.
      TypeInto(dialog, QStringLiteral("COMMPORTComboBox"), QStringLiteral("COM4"));
      ClickButton(dialog, QStringLiteral("OK_Btn"));
    });
    QCOMPARE(choice, 1);
    // The table mixes the values set above with keys the ini text never named, such as UseTimerBar
    // and TimerFontName. Those must appear with their loaded defaults, because Apply writes the
    // full sections and not just what changed. OldToolBarBarColor becomes 255, the colour that was
    // in force before this Apply.
    const QList<std::tuple<const char*, const char*, const char*>> keys{
        {"Settings", "ToolBarCaption", "My tools"},
        {"Settings", "WindowPlacement", "5"},
        {"Settings", "WindowViewSettings", "1"},
        {"Settings", "ToolBarBarColor", "255"},
        {"Settings", "OldToolBarBarColor", "255"},
        {"Settings", "MaxIconsShown", "12"},
        {"Settings", "AlwaysShowMaxIcons", "0"},
        {"Settings", "DefaultIconIndex", "0"},
        {"Timer Bar Settings", "TimerBarAlertLevel", "35"},
        {"Timer Bar Settings", "TimerBarPlacement", "4"},
        {"Timer Bar Settings", "TimerBarCounterResetMode", "1"},
        {"Timer Bar Settings", "TimerDisplayMode", "0"},
        {"Timer Bar Settings", "UseTimerBar", "0"},
        {"Timer Bar Settings", "TimerBarAlwaysOnTop", "1"},
        {"Timer Bar Settings", "AppCommPortSettings", "COM4"},
        {"Timer Bar Settings", "TimerFontName", "Arial"},
        {"Timer Bar Settings", "TimerFontSize", "9"},
        {"Timer Bar Settings", "OldTimerFontName", "Arial"},
        {"Timer Bar Settings", "TimerLagTime", "42"},
    };
    for (const auto& [section, key, value] : keys) {
      QCOMPARE(f.Value(QString::fromLatin1(section), QString::fromLatin1(key)), QString::fromLatin1(value));
    }
    QCOMPARE(f.Value("Settings", "DefaultIconLibFileName"), kLibrary);
    // The shared state is what the file holds.
    QCOMPARE(ToolBarCaption.str(), QStringLiteral("My tools"));
    // These variables were loaded before the dialog ran, so the new values show that Apply updates
    // memory as well as the file.
    QCOMPARE(TimerLagTime, int16_t(42));
    QCOMPARE(AppCommPortSettings.str(), QStringLiteral("COM4"));

    // A port name the combo does not know shows as "LPT 3" and is stored so.
    RunDialog([&](QWidget* dialog) {
      QCOMPARE(Find<QComboBox>(dialog, "COMMPORTComboBox")->currentText(), QStringLiteral("LPT 3"));
      PressKey(dialog, Qt::Key_Return);
    });
    // The combo's text has a blank in it, "LPT 3", which is taken out on the way to the file. COM4
    // is therefore replaced although the user touched nothing.
    QCOMPARE(f.Value("Timer Bar Settings", "AppCommPortSettings"), QStringLiteral("LPT3"));
  }

  // A page is built when it first comes to the top; Apply stores from the
  // pages never shown just what it stores once they have been shown.
  void PagesNeverShownApplyAsShownOnes() {
    // The values are chosen to differ from the defaults where it matters, so a page that stored
    // its initial controls instead of the loaded values would show up in the file.
    const QByteArray settings =
        Settings("MaxIconsShown=12\nAlwaysShowMaxIcons=1\nDefaultIconIndex=3\n",
                 "TimerBarAlertLevel=35\nTimerBarPlacement=4\nTimerBarCounterResetMode=1\n"
                 "TimerDisplayMode=0\nUseTimerBar=1\nTimerLagTime=42\nAppCommPortSettings=COM1\n");
    QByteArray written[2];
    for (const bool turnPages : {false, true}) {
      TOptionsFixture f(settings);
      RunDialog([&](QWidget* dialog) {
        // findChild sees only widgets that exist already. Find would not do here, since elsewhere
        // in these tests it reaches controls on pages that nobody has turned to.
        QCOMPARE(dialog->findChild<QWidget*>(QStringLiteral("TimerLagTimeSpinEdit")) == nullptr, true);
        if (turnPages) {
          auto* tabs = Find<TTabSet>(dialog, "TabSet");
          // Going from the last tab down to the first builds each page and ends on the one the
          // dialog started with, so both passes press the button from the same page.
          for (int i = tabs->count() - 1; i >= 0; --i) tabs->setCurrentIndex(i);
          QVERIFY(dialog->findChild<QWidget*>(QStringLiteral("TimerLagTimeSpinEdit")) != nullptr);
        }
        ClickButton(dialog, QStringLiteral("OK_Btn"));
      });
      // Index 0 holds the file from the pass that turned no pages, index 1 the one from the pass
      // that turned them all.
      written[turnPages ? 1 : 0] = f.dir.IniText();
    }
    // The files are compared byte for byte, order of keys included. In the list below a line break
    // is added to each entry so that the value must match to its end: "DefaultIconIndex=3" would
    // otherwise also accept 30.
    QCOMPARE(written[0], written[1]);
    // What the pages held is what the file held.
    for (const char* line :
         {"MaxIconsShown=12", "AlwaysShowMaxIcons=1", "DefaultIconIndex=3", "TimerBarAlertLevel=35",
          "TimerBarPlacement=4", "TimerBarCounterResetMode=1", "TimerDisplayMode=0", "UseTimerBar=1",
          "TimerLagTime=42", "AppCommPortSettings=COM1"})
      QVERIFY2(written[0].contains(QByteArray(line) + '\n'), line);
  }

  void PortHintNamesTheDeviceOnThisMachine() {
    TOptionsFixture f(Settings({}, "AppCommPortSettings=COM1\n"));
    TCommSettings ports;
    // The ini file stands in for a device that exists, since the hint asks only whether the path
    // is there; nothing was created under the second path.
    ports.Devices = {{"COM1", f.dir.IniPath()}, {"COM2", f.dir.Path("ttyNONE")}};
    SetCommDevices(ports);
    QStringList hints;
    RunDialog([&](QWidget* dialog) {
      auto* combo = Find<QComboBox>(dialog, "COMMPORTComboBox");
      hints << combo->toolTip();
      combo->setCurrentIndex(1);
      hints << combo->toolTip();
      // The hint uses the name as it would be stored, so the typed "COM 9" is reported as COM9.
      TypeInto(dialog, QStringLiteral("COMMPORTComboBox"), QStringLiteral("COM 9"));
      hints << combo->toolTip();
      PressKey(dialog, Qt::Key_Escape);
    });
    // The port map belongs to the whole process. It is put back before the hints are compared,
    // because a failed comparison would leave the function and skip this line.
    SetCommDevices(TCommSettings{{{"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyS1"}}});
    QCOMPARE(hints,
             QStringList({"COM1 is " + f.dir.IniPath() + " on this computer.",
                          "COM2 is " + f.dir.Path("ttyNONE") + ", which does not exist on this computer.",
                          "COM9 is no port name: the timer bar will never see it in use."}));
  }

  // A port that follows a network connection: the hint names it and says,
  // as it changes, whether NetworkManager knows it.
  void PortHintNamesTheNetworkConnection() {
    // Leaves the test as skipped where no private bus can be had.
    KD_SKIP_WITHOUT_PRIVATE_BUS();
    TPrivateBus bus;
    QString error = bus.Start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The mock must own its name on the private bus before the dialog asks about the connection.
    // It knows one connection, "Kdfix Mobile", and the identifier is made anew for each run.
    error = mock::StartNetworkManager(bus, QStringLiteral("Kdfix Mobile"),
                                      QUuid::createUuid().toString(QUuid::WithoutBraces));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    TOptionsFixture f(Settings({}, "AppCommPortSettings=COM1\n"));
    // qgetenv gives an empty array for an unset variable, which is how the end of the test decides
    // between removing it and setting it again.
    const QByteArray savedAddress = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    // Points system bus connections at the private bus, so the machine's own NetworkManager has no
    // part in the result. It has to happen before the dialog opens.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.Address().toLocal8Bit());
    TCommSettings ports;
    // The "nm:" prefix marks a connection name in place of a device path. "Nowhere" is a name the
    // mock was not given.
    ports.Devices = {{"COM1", "nm:Kdfix Mobile"}, {"COM2", "nm:Nowhere"}};
    SetCommDevices(ports);
    RunDialog([&](QWidget* dialog) {
      auto* combo = Find<QComboBox>(dialog, "COMMPORTComboBox");
      const QString first = QStringLiteral("COM1 follows the NetworkManager connection \"Kdfix Mobile\"");
      // The answer comes over the bus after the hint is first set, so the text is polled until it
      // matches or the time runs out.
      QTRY_COMPARE(combo->toolTip(),
                   first + ", which NetworkManager knows: the port is in use while it is activated.");
      combo->setCurrentIndex(1);
      QTRY_COMPARE(combo->toolTip(),
                   "COM2 follows the NetworkManager connection \"Nowhere\", which NetworkManager "
                   "does not know: the timer bar will never see it in use.");
      combo->setCurrentIndex(0);
      // The service goes away while COM1 is showing. No control is touched after this, so the new
      // hint proves that the dialog watches the bus and does not ask just once.
      QVERIFY(bus.StopMock(mock::kNetworkManager));
      QTRY_COMPARE(combo->toolTip(),
                   first + ", but NetworkManager is not running: the timer bar will never see it in use.");
      PressKey(dialog, Qt::Key_Escape);
    });
    if (savedAddress.isEmpty()) {
      qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    } else {
      qputenv("DBUS_SYSTEM_BUS_ADDRESS", savedAddress);
    }
    SetCommDevices(TCommSettings{{{"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyS1"}}});
  }

  // A [Ports] map corrected by hand while the program runs is in force once
  // Options is applied, without a restart.
  void ApplyReadsThePortMapAgain() {
    TOptionsFixture f(Settings({}, "AppCommPortSettings=COM1\n") + "[Ports]\nCOM1=/dev/ttyS0\n");
    // Puts the same path in memory that the file holds, so the later difference can come only from
    // reading the file again.
    SetCommDevices(TCommSettings{{{"COM1", "/dev/ttyS0"}}});
    QByteArray text = f.dir.IniText();
    // One line becomes two: a new path for COM1, and ProbeByOpening=0, which must turn OpenStep
    // off. Both are written to the disk without telling the program.
    text.replace("COM1=/dev/ttyS0", "COM1=" + f.dir.Path("ttyUSB7").toUtf8() + "\nProbeByOpening=0");
    f.dir.WriteIni(text);
    QCOMPARE(RunDialog([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("OK_Btn")); }), 1);
    QCOMPARE(CommDevicePath("COM1"), f.dir.Path("ttyUSB7"));
    QVERIFY(!CommSettings().OpenStep);
    // The map in memory would otherwise keep a path inside this test's directory.
    SetCommDevices(TCommSettings{{{"COM1", "/dev/ttyS0"}}});
  }

  void UnknownPlacementsSelectTheirDesignItemsAndTheToolbarsIsKept() {
    // Placement 2 has no item in either group and 7 is no known reset mode, so each group has to
    // fall back.
    TOptionsFixture f(Settings("WindowPlacement=2\n", "TimerBarPlacement=2\nTimerBarCounterResetMode=7\n"));
    RunDialog([&](QWidget* dialog) {
      // The groups fall back differently. The toolbar's shows no selection and Apply then keeps
      // the stored 2, while the timer bar's selects item 0 and Apply writes 0 over the old value.
      QCOMPARE(Find<TRadioGroup>(dialog, "ToolBarPlacementRadioGroup")->ItemIndex(), -1);
      QCOMPARE(Find<TRadioGroup>(dialog, "TimerBarPlacmentRadioGroup")->ItemIndex(), 0);
      QCOMPARE(Find<TRadioGroup>(dialog, "CounterResetModeRadioGroup")->ItemIndex(), 0);
      PressKey(dialog, Qt::Key_Return);
    });
    QCOMPARE(f.Value("Settings", "WindowPlacement"), QStringLiteral("2"));
    QCOMPARE(f.Value("Timer Bar Settings", "TimerBarPlacement"), QStringLiteral("0"));
  }

  void ColourRevertOffersTheColourBeforeTheLastApply() {
    // Colours are stored with red in the lowest byte: 255 is pure red and 65280, which is
    // 0x00FF00, pure green.
    TOptionsFixture f(Settings("ToolBarBarColor=255\nOldToolBarBarColor=65280\n"));
    int32_t offered = 0;
    // Reads the colour that Revert puts in the box, then cancels, so looking at it does not alter
    // the stored pair.
    auto revert = [&](QWidget* dialog) {
      ClickButton(dialog, QStringLiteral("Revert_ToolBarColor"));
      offered = Find<TPanel>(dialog, "ToolBarColorBox")->Color();
      ClickButton(dialog, QStringLiteral("Button2"));
    };
    RunDialog(revert);
    QCOMPARE(offered, 65280);
    // Applying without a change still copies the colour in force to the old one. The pair 255 and
    // 65280 becomes 255 and 255, and the second Apply keeps it so; the green is then no longer on
    // offer.
    RunDialog([](QWidget* dialog) { PressKey(dialog, Qt::Key_Return); });
    RunDialog([](QWidget* dialog) { PressKey(dialog, Qt::Key_Return); });
    RunDialog(revert);
    QCOMPARE(offered, 255);

    // The picker opens on the toolbar's colour; cancelled it changes
    // nothing, confirmed it colours the box and opens on that colour next time.
    QList<QColor> opened;
    RunDialog([&](QWidget* dialog) {
      // The picker runs inside the click on ChangeColor, so its answer has to be queued before
      // that click, in the same way as the dialog's own.
      OnNextModal([&](QWidget* picker) {
        opened << qobject_cast<QColorDialog*>(picker)->currentColor();
        PressKey(picker, Qt::Key_Escape);
      });
      ClickButton(dialog, QStringLiteral("ChangeColor"));
      QCOMPARE(Find<TPanel>(dialog, "ToolBarColorBox")->Color(), 255);
      OnNextModal([&](QWidget* picker) {
        opened << qobject_cast<QColorDialog*>(picker)->currentColor();
        // Blue in Qt's order of red, green, blue is 0xFF0000 in the stored order, which the file
        // shows as 16711680.
        qobject_cast<QColorDialog*>(picker)->setCurrentColor(QColor(0, 0, 255));
        qobject_cast<QDialog*>(picker)->accept();
      });
      ClickButton(dialog, QStringLiteral("ChangeColor"));
      QCOMPARE(Find<TPanel>(dialog, "ToolBarColorBox")->Color(), 0xFF0000);
      QCOMPARE(qobject_cast<TOptionsDlg*>(dialog)->ColorDialogColor(), 0xFF0000);
      OnNextModal([&](QWidget* picker) {
        opened << qobject_cast<QColorDialog*>(picker)->currentColor();
        PressKey(picker, Qt::Key_Escape);
      });
      ClickButton(dialog, QStringLiteral("ChangeColor"));
      PressKey(dialog, Qt::Key_Return);
    });
    // The second red shows that the cancelled picker left no trace. The blue shows that the third
    // picker started from the colour confirmed just before, although nothing had been applied yet.
    QCOMPARE(opened, QList<QColor>({QColor(Qt::red), QColor(Qt::red), QColor(Qt::blue)}));
    QCOMPARE(f.Value("Settings", "ToolBarBarColor"), QStringLiteral("16711680"));
    QCOMPARE(f.Value("Settings", "OldToolBarBarColor"), QStringLiteral("255"));
  }

  void FontChangesStayInMemoryAfterCancel() {
    // The timer font and the font to revert to have different names, so the checks can tell which
    // of the two ended up where.
    TOptionsFixture f(
        Settings({}, "TimerFontName=Courier New\nTimerFontSize=12\nOldTimerFontName=Times New Roman\n"));
    const QByteArray file = f.dir.IniText();
    // Change Font confirmed, then Cancel: the revert font is the timer font.
    RunDialog([&](QWidget* dialog) {
      OnNextModal([](QWidget* picker) {
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(14);
        font.setBold(true);
        qobject_cast<QFontDialog*>(picker)->setCurrentFont(font);
        qobject_cast<QDialog*>(picker)->accept();
      });
      ClickButton(dialog, QStringLiteral("ClockFont_Btn"));
      // The dialog remembers what was picked, while the shared TimerFont waits for Apply.
      // OldTimerFont does not wait: it has taken the timer font's place already, and Cancel does
      // not undo that.
      QCOMPARE(qobject_cast<TOptionsDlg*>(dialog)->FontDialogFont().Size, 14);
      ClickButton(dialog, QStringLiteral("Button2"));
    });
    QCOMPARE(OldTimerFont->Name, QStringLiteral("Courier New"));
    QCOMPARE(TimerFont->Name, QStringLiteral("Courier New"));
    // Memory and file now disagree: the file still names Times New Roman as the old font.
    QCOMPARE(f.dir.IniText(), file);

    // Revert Font, then Cancel: the timer font is the revert font.
    LoadPreferences();
    // The reload just above brought back the fonts of the file. Without it OldTimerFont would
    // still be Courier New and the revert would change nothing that can be seen.
    RunDialog([](QWidget* dialog) {
      ClickButton(dialog, QStringLiteral("Button3"));
      ClickButton(dialog, QStringLiteral("Button2"));
    });
    QCOMPARE(TimerFont->Name, QStringLiteral("Times New Roman"));
    QCOMPARE(f.dir.IniText(), file);

    // The picker opens on the timer font as installed; confirmed unchanged it
    // gives the same font back, under the name it had.
    LoadPreferences();
    TFont picked;
    RunDialog([&](QWidget* dialog) {
      OnNextModal([](QWidget* picker) {
        const QFont shown = qobject_cast<QFontDialog*>(picker)->currentFont();
        // Where Courier New is not installed Qt shows a substitute, so the expected family is
        // asked from QFontInfo and not written out.
        QCOMPARE(shown.family(), QFontInfo(QFont(QStringLiteral("Courier New"))).family());
        QVERIFY(!shown.bold() && !shown.italic());
        QCOMPARE(shown.pointSize(), 12);
        qobject_cast<QDialog*>(picker)->accept();
      });
      ClickButton(dialog, QStringLiteral("ClockFont_Btn"));
      picked = qobject_cast<TOptionsDlg*>(dialog)->FontDialogFont();
      ClickButton(dialog, QStringLiteral("Button2"));
    });
    // Had the dialog taken the substitute's family from the picker, the names would differ on a
    // machine without Courier New.
    QCOMPARE(picked, *TimerFont);

    // Change Font confirmed and applied: the picked font is the timer font,
    // the one before it the revert font.
    LoadPreferences();
    RunDialog([&](QWidget* dialog) {
      OnNextModal([](QWidget* picker) {
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(14);
        font.setItalic(true);
        qobject_cast<QFontDialog*>(picker)->setCurrentFont(font);
        // The colour list is part of the font picker, so it is searched for in `picker` and not in
        // the options dialog.
        auto* colours = Find<QComboBox>(picker, "FontColorComboBox");
        QCOMPARE(colours->currentText(), QStringLiteral("Black"));
        colours->setCurrentIndex(colours->findText(QStringLiteral("Navy")));
        qobject_cast<QDialog*>(picker)->accept();
      });
      ClickButton(dialog, QStringLiteral("ClockFont_Btn"));
      PressKey(dialog, Qt::Key_Return);
    });
    QCOMPARE(f.Value("Timer Bar Settings", "TimerFontSize"), QStringLiteral("14"));
    // The leading blank belongs to the stored form: each style word is written with a blank before
    // it.
    QCOMPARE(f.Value("Timer Bar Settings", "TimerFontStyle"), QStringLiteral(" fsItalic"));
    // Navy is blue at half strength. With red in the lowest byte that is 0x800000, or 8388608.
    QCOMPARE(f.Value("Timer Bar Settings", "TimerFontColor"), QStringLiteral("8388608"));
    QCOMPARE(f.Value("Timer Bar Settings", "OldTimerFontName"), QStringLiteral("Courier New"));
  }

  void ImmediateSwitchesStayInMemoryAfterCancel() {
    // The file names neither switch, so both start from their defaults, off, and one click turns
    // each of them on.
    TOptionsFixture f(Settings({}));
    const QByteArray file = f.dir.IniText();
    bool disabled = false;
    RunDialog([&](QWidget* dialog) {
      Find<QCheckBox>(dialog, "UseTimerBarCheckBox")->click();
      // The states are read while the dialog is open, just after the click, since they must change
      // without Apply.
      disabled = !Find<QWidget>(dialog, "COMMPORTComboBox")->isEnabled() &&
                 !Find<QWidget>(dialog, "ClockFont_Btn")->isEnabled();
      Find<QCheckBox>(dialog, "AlwaysShowMaxIconsCheckbox")->click();
      // A fixed number of places leaves no number to choose, so the spin box is greyed out.
      QVERIFY(!Find<QWidget>(dialog, "VisibleIconsOnToolBarSpinEdit")->isEnabled());
      ClickButton(dialog, QStringLiteral("Button2"));
    });
    QVERIFY(disabled);
    // Cancel leaves the clicked values in the shared variables, and only a reload from the
    // untouched file takes them back.
    QCOMPARE(UseTimerBar, int16_t(1));
    QVERIFY(AlwaysShowMaxIcons);
    QCOMPARE(f.dir.IniText(), file);
    LoadPreferences();
    QCOMPARE(UseTimerBar, int16_t(0));
  }

  // A typed number outside a box's range ends at the nearest bound; Enter
  // applies it and the file holds what the box then shows.
  void TypedNumbersOutsideTheRangeEndAtTheNearestBound_data() {
    QTest::addColumn<QString>("box");
    // The tab index of the page that holds the box. It also decides in which section the result is
    // looked up.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // The rows for this box show its range, 6 to 45. A number inside it, such as 20, must pass
    // unchanged.
    QTest::newRow("buttons over") << "VisibleIconsOnToolBarSpinEdit" << 1 << "MaxIconsShown"
                                  << "99"
                                  << "45";
    QTest::newRow("buttons under") << "VisibleIconsOnToolBarSpinEdit" << 1 << "MaxIconsShown"
                                   << "3"
                                   << "6";
    QTest::newRow("buttons within") << "VisibleIconsOnToolBarSpinEdit" << 1 << "MaxIconsShown"
                                    << "20"
                                    << "20";
    QTest::newRow("alert over") << "AleartResSpinEdit" << 2 << "TimerBarAlertLevel"
                                << "150"
                                << "100";
    // Both 999 and 400 have three digits, as the bound 360 has, so the length of the text alone
    // could not tell that they are too large.
    QTest::newRow("lag far over") << "TimerLagTimeSpinEdit" << 2 << "TimerLagTime"
                                  << "999"
                                  << "360";
    QTest::newRow("lag over") << "TimerLagTimeSpinEdit" << 2 << "TimerLagTime"
                              << "400"
                              << "360";
  }
  void TypedNumbersOutsideTheRangeEndAtTheNearestBound() {
    QFETCH(QString, box);
    QFETCH(int, page);
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TOptionsFixture f(Settings("MaxIconsShown=45\n", "TimerBarAlertLevel=30\nTimerLagTime=5\n"));
    RunDialog([&](QWidget* dialog) {
      Find<TTabSet>(dialog, "TabSet")->setCurrentIndex(page);
      auto* spin = qobject_cast<TSpinEdit*>(FindControl(dialog, box));
      QVERIFY(spin != nullptr);
      spin->setFocus();
      // With the old number selected the typed digits replace it; otherwise they would be added to
      // it.
      spin->selectAll();
      QTest::keyClicks(spin, typed);
      // Enter is pressed with the typed text still being edited, so the number has to be brought
      // into range before Apply stores it.
      PressKey(dialog, Qt::Key_Return);
      // The dialog has closed by now but is not destroyed until RunDialog returns, so the box can
      // still be read.
      QCOMPARE(spin->Text(), stored);
    });
    QCOMPARE(DialogChoice, int16_t(1));
    const QString section = page == 1 ? QStringLiteral("Settings") : QStringLiteral("Timer Bar Settings");
    QCOMPARE(f.Value(section, key), stored);
  }

  void AlertLevelTextThatIsNoNumberIsReportedAndTheValueStays() {
    TOptionsFixture f(Settings({}, "TimerBarAlertLevel=30\n"));
    RunDialog([&](QWidget* dialog) {
      auto* spin = Find<TSpinEdit>(dialog, "AleartResSpinEdit");
      auto* meter = Find<TDodovUzudu>(dialog, "ResAlertMeter");
      QCOMPARE(meter->Percent(), 30);
      spin->setFocus();
      spin->selectAll();
      // The 7 is a number and sets value and meter to 7. The minus makes the text "7-", which is
      // none, so the value stays at 7 and no message appears yet.
      QTest::keyClicks(spin, QStringLiteral("7-"));
      QCOMPARE(spin->Text(), QStringLiteral("7-"));
      QCOMPARE(f.dir.Boxes.Texts.size(), 0);
      QTest::keyClick(spin, Qt::Key_5);  // the next key finds the text no number
      QCOMPARE(f.dir.Boxes.Texts, QStringList({"'7-' is not a valid integer value"}));
      QCOMPARE(spin->Text(), QStringLiteral("7-"));  // the key was dropped
      QCOMPARE(spin->value(), 7);
      QCOMPARE(meter->Percent(), 7);
      // What gets stored is the last good value, 7, not the text in the box and not the 30 from
      // the file.
      PressKey(dialog, Qt::Key_Return);
    });
    QCOMPARE(f.Value("Timer Bar Settings", "TimerBarAlertLevel"), QStringLiteral("7"));
  }

  void MissingIconLibraryFallsBackToTheOneBesideTheProgram() {
    // Written without Settings(), which would name a library that exists.
    TOptionsFixture f("[Settings]\nDefaultIconLibFileName=/nowhere/lib.dll\n");
    QStringList lines;
    // The message is the first modal window and the options dialog the second. The answer for the
    // dialog is therefore queued from inside the message's answer, after its button was pressed.
    OnNextModal([&](QWidget* message) {
      for (const char* name : {"ErrorMsgLabel1", "ErrorMsgLabel2", "ErrorMsgLabel3"})
        lines << Find<QLabel>(message, name)->text();
      ClickButton(message, QStringLiteral("Button1"));
      OnNextModal([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("Button2")); });
    });
    TOptionsDlg dialog(nullptr);
    ShowModal(dialog);
    QCOMPARE(lines, QStringList({"Kelpdock is unable to locate the default icon library.",
                                 "Kelpdock will use the KDICOLIB.DLL instead.", ""}));
    // The replacement goes into the shared variable although the dialog was cancelled. Its name is
    // in lower case here, unlike in the message.
    QCOMPARE(DefaultIconLibFileName.str(), ProgramDir.str() + QStringLiteral("/kdicolib.dll"));
  }

  void DefaultIconLibraryAndIconAreChosenOnTheUserPage() {
    TOptionsFixture f(Settings("DefaultIconIndex=2\n"));
    // A second library with icons, placed in the program directory under another name, so the
    // choice differs from kLibrary in its path.
    const QString other = f.dir.Program(QStringLiteral("OTHER.DLL"));
    RunDialog([&](QWidget* dialog) {
      auto* icons = Find<TIconListBox>(dialog, "DefaultIconListBox");
      QCOMPARE(icons->ItemIndex(), 2);
      OnNextModal([&](QWidget* open) {
        QCOMPARE(open->windowTitle(), QStringLiteral("Locate Default Icon Library"));
        ChooseFile(open, other);
      });
      ClickButton(dialog, QStringLiteral("ChangeDefaultLib_Btn"));
      // The new library is in force before Apply; the file is checked only after the dialog has
      // closed.
      QCOMPARE(DefaultIconLibFileName.str(), other);  // at once
      QCOMPARE(icons->FileName(), other);
      // Selecting an icon is not enough: Use_Btn makes the selected item the default icon, and
      // Enter then writes its index.
      icons->SetItemIndex(4);
      ClickButton(dialog, QStringLiteral("Use_Btn"));
      PressKey(dialog, Qt::Key_Return);
    });
    QCOMPARE(f.Value("Settings", "DefaultIconLibFileName"), other);
    QCOMPARE(f.Value("Settings", "DefaultIconIndex"), QStringLiteral("4"));
  }

  // The second entry takes its icons from a library of its own; the check
  // box, clicked so many times, decides where they come from afterwards.
  void ModifiedEntryIsWrittenWithTheOptions_data() {
    QTest::addColumn<QString>("programFile");  // the library's copy, a document, a script
    // The check box starts checked, so one click switches it off and two bring it back on.
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("index");
    // OLD.DLL is only a marker here. The directory does not exist yet when the rows are made, so
    // the test replaces it with the full path.
    QTest::newRow("left as it was, keeps its library") << "MAIL.EXE" << 0 << "OLD.DLL"
                                                       << "3";
    // Without a library the key leaves the section, which Value() reports as "<missing>", and the
    // index starts again at 0.
    QTest::newRow("switched off, the program's own icon") << "MAIL.EXE" << 1 << "<missing>"
                                                          << "0";
    // Switching it on again does not bring back the entry's own library: the default one is taken,
    // with its first icon.
    QTest::newRow("switched off and on, the default library") << "MAIL.EXE" << 2 << kLibrary << "0";
    QTest::newRow("switched off, a file without icons keeps its library") << "notes.txt" << 1 << "OLD.DLL"
                                                                          << "3";
    // Its icon comes from the theme once that is installed.
    QTest::newRow("switched off, a Linux program without a theme icon") << "kd-tool" << 1 << "<missing>"
                                                                        << "0";
  }
  void ModifiedEntryIsWrittenWithTheOptions() {
    QFETCH(QString, programFile);
    QFETCH(int, clicks);
    QFETCH(QString, library);
    QFETCH(QString, index);
    TOptionsFixture f(Settings({}));
    const QString old = f.dir.Program(QStringLiteral("OLD.DLL"));
    if (library == QLatin1String("OLD.DLL")) library = old;
    QString program = f.dir.Program(programFile);
    // Program() has put a copy of the library there, which has icons. The other two files are cut
    // down to a script line of 10 bytes so that they have none.
    if (!programFile.endsWith(QLatin1String(".EXE"))) {
      QFile text(program);
      QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Truncate) && text.write("#!/bin/sh\n") == 10);
      text.close();
      // The execute permission is what sets the two apart: kd-tool counts as a program, notes.txt
      // as a document.
      QVERIFY(text.setPermissions(programFile == QLatin1String("kd-tool")
                                      ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                      : QFile::ReadOwner | QFile::WriteOwner));
    }
    // The second entry carries a remark and keys the dialog does not offer for editing here, such
    // as AppCommPort, so that a rewrite of the section would be noticed.
    const QByteArray entries =
        "[AppsInfo]\nTotalNumber=2\n[App1]\nAppCaption=One\nAppFileName=" + kLibrary.toUtf8() +
        "\n[App2]\n; chosen by hand\nAppCaption=Two\nAppFileName=" + program.toUtf8() +
        "\nAppFileDefaultLibName=" + old.toUtf8() +
        "\nAppFileIconIndex=3\nAppCommandLine= -fg red\nAppCommPort=COM2\n";
    f.dir.WriteIni(Settings({}) + entries);
    // The fixture loaded its file before the entries were in it, so the preferences are read again
    // to bring the shared state up to date.
    LoadPreferences();
    QString edited;
    QString shown;
    bool checkedAtFirst = false;
    RunDialog([&](QWidget* dialog) {
      auto* list = Find<QListWidget>(dialog, "AppIconListBox");
      QCOMPARE(list->count(), 2);
      QCOMPARE(list->currentRow(), 0);
      list->setCurrentRow(1);
      // Three levels deep: this answer belongs to the window that ChangeAppIcon opens and must be
      // queued before that button is clicked.
      OnNextModal([&](QWidget* modify) {
        TypeInto(modify, QStringLiteral("NewAppCaptionText"), QStringLiteral("Second"));
        shown = Find<QLineEdit>(modify, "CommandLineEdit")->text();
        auto* alternate = Find<QCheckBox>(modify, "UseDefaultIconLibCheckBox");
        checkedAtFirst = alternate->isChecked();
        for (int n = 0; n < clicks; ++n) alternate->click();
        ClickButton(modify, QStringLiteral("Use_Btn"));
      });
      ClickButton(dialog, QStringLiteral("ChangeAppIcon"));
      // Copied at once, because EditAppFile is a shared variable and the check comes after the
      // dialog has gone.
      edited = EditAppFile;
      QCOMPARE(f.Value("App2", "AppCaption"), QStringLiteral("Two"));  // not before Apply
      PressKey(dialog, Qt::Key_Return);
      // The list shows the new caption only now, after Apply has written it.
      QCOMPARE(list->item(1)->text(), QStringLiteral("Second"));
    });
    QCOMPARE(edited, old);    // the icons come from the entry's library
    QVERIFY(checkedAtFirst);  // and the box says so
    // The box shows the program, not the library; left as it was, it changes neither.
    QCOMPARE(shown, program + QStringLiteral(" -fg red"));
    QCOMPARE(f.Value("App2", "AppFileDefaultLibName"), library);
    QCOMPARE(f.Value("App2", "AppFileIconIndex"), index);
    QCOMPARE(f.Value("App2", "AppCaption"), QStringLiteral("Second"));
    // Everything else the section holds stays.
    QCOMPARE(f.Value("App2", "AppFileName"), program);
    QCOMPARE(f.Value("App2", "AppCommandLine"), QStringLiteral(" -fg red"));
    QCOMPARE(f.Value("App2", "AppCommPort"), QStringLiteral("COM2"));
    // Checks the place as well as the value: the remark stays between the header and the caption,
    // and the caption is changed on its own line.
    QVERIFY(f.dir.IniText().contains("[App2]\n; chosen by hand\nAppCaption=Second\n"));
    QCOMPARE(f.Value("App1", "AppCaption"), QStringLiteral("One"));
  }

  // Whether the icon is to come from the library is decided for each Modify:
  // the library that a program without icons took is not written into the
  // entry modified next.
  void EachModifyDecidesAnewWhetherTheLibraryIsUsed() {
    // The test program itself serves as a file that exists, can be run and holds no icons.
    const QString noIcons = QCoreApplication::applicationFilePath();
    TOptionsFixture f(Settings({}) + "[AppsInfo]\nTotalNumber=2\n[App1]\nAppCaption=Bare\nAppFileName=" +
                      noIcons.toUtf8() + "\n[App2]\nAppCaption=Own\nAppFileName=" + kLibrary.toUtf8() + "\n");
    // The order is needed: the entry without icons goes first, so that a decision left over from
    // it could spoil the second one. Each round applies before the next dialog is built.
    for (int row = 0; row < 2; ++row) {
      RunDialog([&](QWidget* dialog) {
        Find<QListWidget>(dialog, "AppIconListBox")->setCurrentRow(row);
        OnNextModal([](QWidget* modify) { ClickButton(modify, QStringLiteral("Use_Btn")); });
        ClickButton(dialog, QStringLiteral("ChangeAppIcon"));
        ClickButton(dialog, QStringLiteral("OK_Btn"));
      });
    }
    QCOMPARE(f.Value("App1", "AppFileDefaultLibName"), kLibrary);
    // This program has icons of its own, so no library may be named for it, even though the round
    // before used one.
    QCOMPARE(f.Value("App2", "AppFileDefaultLibName"), QStringLiteral("<missing>"));
  }

  void ApplyOnAReadOnlyFileChangesNothing() {
    const QByteArray entries =
        "[AppsInfo]\nTotalNumber=1\n[App1]\nAppCaption=One\nAppFileName=" + kLibrary.toUtf8() + "\n";
    TOptionsFixture f(Settings("ToolBarCaption=Before\n") + entries);
    const QByteArray file = f.dir.IniText();
    // Taken away after the fixture has written and loaded the file, so that only the Apply below
    // runs into it.
    QCOMPARE(::chmod(QFile::encodeName(f.dir.IniPath()).constData(), 0444), 0);
    bool stayedOpen = false;
    RunDialog([&](QWidget* dialog) {
      TypeInto(dialog, QStringLiteral("ToolBarCaptionEdit"), QStringLiteral("After"));
      Find<QSpinBox>(dialog, "TimerLagTimeSpinEdit")->setValue(99);
      OnNextModal([](QWidget* modify) {
        TypeInto(modify, QStringLiteral("NewAppCaptionText"), QStringLiteral("Changed"));
        ClickButton(modify, QStringLiteral("Use_Btn"));
      });
      ClickButton(dialog, QStringLiteral("ChangeAppIcon"));
      // The write fails, one message is recorded and the dialog stays open, which is why Cancel
      // has to be clicked further down to let RunDialog return.
      ClickButton(dialog, QStringLiteral("OK_Btn"));
      stayedOpen = dialog->isVisible();
      // The modified caption was waiting for Apply, so the list still shows the old one.
      QCOMPARE(Find<QListWidget>(dialog, "AppIconListBox")->item(0)->text(), QStringLiteral("One"));
      ClickButton(dialog, QStringLiteral("Button2"));
    });
    QVERIFY(stayedOpen);
    QCOMPARE(f.dir.Boxes.Texts, QStringList({"Unable to write to " + f.dir.IniPath()}));
    QCOMPARE(f.dir.IniText(), file);
    QCOMPARE(ToolBarCaption.str(), QStringLiteral("Before"));
    // The ini text names no lag time, so 5 is the loaded default and the 99 from the spin box has
    // not reached the shared state.
    QCOMPARE(TimerLagTime, int16_t(5));
    QCOMPARE(DialogChoice, int16_t(0));
    ::chmod(QFile::encodeName(f.dir.IniPath()).constData(), 0644);
  }
};

KD_TEST(OptionsTest)
#include "OptionsTest.moc"
