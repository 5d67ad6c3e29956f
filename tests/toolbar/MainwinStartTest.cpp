/*
 * Constructs the toolbar from various INI files and checks the window, the shared settings and the
 * file afterwards. Much of what is tested happens inside the constructor of TMainWindowDlg,
 * dialogs included, so each test first prepares a TProgramDir, then registers a handler for the
 * dialogs it expects, and constructs the window last. The handlers read a dialog and press one of
 * its buttons, which lets the constructor go on. One test watches a private D-Bus instead, to see
 * when the toolbar connects to it.
 */
#include "ToolbarFixture.h"
#include "app/SharedState.h"
#include "platform/files/IniFile.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Image.h"
#include "platform/forms/Panel.h"
#include "platform/forms/SpeedButton.h"
#include "platform/system/Comm.h"
#include "platform/system/Drives.h"
#include "support/DialogDriver.h"
#include "support/Geometry.h"
#include "support/PrivateBus.h"
#include "support/TestRegistry.h"
#include "toolbar/Mainwin.h"
#include "toolbar/Scanapp.h"

#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <algorithm>

namespace {

// Reads the three lines of a message dialog and presses its OK button.
QStringList AnswerMessage(QWidget* dialog) {
  QStringList lines;
  for (const char* name : {"ErrorMsgLabel1", "ErrorMsgLabel2", "ErrorMsgLabel3"}) {
    lines << dialog->findChild<QLabel*>(QString::fromLatin1(name))->text();
  }
  ClickButton(dialog, QStringLiteral("Button1"));
  return lines;
}

// The clients of a bus, the test's own connection included.
int BusClients(const TPrivateBus& bus) {
  const QStringList names = bus.Connection().interface()->registeredServiceNames().value();
  return int(
      std::count_if(names.cbegin(), names.cend(), [](const QString& name) { return name.startsWith(u':'); }));
}

// What the bus had when the first paint of a window began.
class TFirstPaintLook final : public QObject {
 public:
  TFirstPaintLook(QWidget* window, const TPrivateBus& bus) : window_(window), bus_(bus) {
    qApp->installEventFilter(this);
  }
  bool eventFilter(QObject* target, QEvent* event) override {
    // The negative start value makes this a one-time measurement. A paint of a child widget counts
    // as well, since window() leads from it to its top-level window. isWidgetType() has to be
    // asked before the cast, as paint events also go to objects that are not widgets.
    if (ClientsAtPaint < 0 && event->type() == QEvent::Paint && target->isWidgetType() &&
        static_cast<QWidget*>(target)->window() == window_) {
      ClientsAtPaint = BusClients(bus_);
    }
    // Returning false passes the event on; the window is painted as usual.
    return false;
  }
  // Stays -1 for as long as no paint has been seen.
  int ClientsAtPaint = -1;

 private:
  QWidget* window_;
  const TPrivateBus& bus_;
};

}  // namespace

class MainwinStartTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The toolbar joins the system bus for its port services only once it is
  // on screen, and well before the port watch's first look (1.5 s after the
  // start); a toolbar started minimised, with nothing to paint, joins it too.
  void portServicesStartOnceTheToolbarIsPainted_data() {
    QTest::addColumn<int>("view");
    QTest::newRow("shown") << 0;
    QTest::newRow("minimised") << 2;
  }
  void portServicesStartOnceTheToolbarIsPainted() {
    QFETCH(int, view);
    KD_SKIP_WITHOUT_PRIVATE_BUS();
    TPrivateBus bus;
    const QString error = bus.Start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    kdtest::TScopedEnv env;
    // Has to be set before the toolbar exists, so that what it takes for the system bus is the
    // private one.
    env.Set("DBUS_SYSTEM_BUS_ADDRESS", bus.Address());
    const TCommSettings saved = CommSettings();
    // The count without the toolbar, which later counts are measured against. It is not zero,
    // because the test's own connection is in it.
    const int alone = BusClients(bus);
    {
      TProgramDir dir;
      dir.WriteIni("[Settings]\nWindowViewSettings=" + QByteArray::number(view) + "\n");
      // Started ahead of the constructor, so the limit of 1500 ms below covers construction and
      // waiting together, while the 1000 ms of the QTRY cover the waiting alone.
      QElapsedTimer clock;
      clock.start();
      TMainWindowDlg window;
      // Constructing the window must not connect to the bus yet.
      QCOMPARE(BusClients(bus), alone);
      const TFirstPaintLook look(&window, bus);
      window.ShowAtStart();
      QTRY_COMPARE_WITH_TIMEOUT(BusClients(bus), alone + 1, 1000);
      QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
      // A shown toolbar must have been painted, and before it joined the bus: -1 fails here. The
      // minimised one may go without a paint, so the check after this accepts -1 too, but not a
      // paint that came after joining.
      if (view == 0) {
        QCOMPARE(look.ClientsAtPaint, alone);
      }
      QVERIFY(look.ClientsAtPaint == -1 || look.ClientsAtPaint == alone);
    }
    // The services of this bus go before it does.
    SetCommDevices(saved);
    QTRY_COMPARE(BusClients(bus), alone);
  }

  void startingWithNoFile() {
    TProgramDir dir;
    // The removal has to succeed, so this also verifies that TProgramDir had put a file there.
    QVERIFY(QFile::remove(dir.IniPath()));
    TMainWindowDlg window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Kelpdock v1.2"));
    QCOMPARE(MaxIconsShown, int16_t(8));
    QCOMPARE(window.width(), 458);
    QVERIFY(window.EntryButtons().isEmpty());
    QCOMPARE(window.AppIconPanel()->Color(), -16);
    // The top-right corner of the 640 x 480 screen.
    QCOMPARE(OuterRect(&window).topLeft(), QPoint(640 - OuterRect(&window).width(), 1));
    QVERIFY(!window.RemoveSpeedButton()->isEnabled());
    QVERIFY(!window.MoveLeftSpeedButton()->isEnabled());
    QVERIFY(!window.MoveRightSpeedButton()->isEnabled());
    QCOMPARE(DefaultIconLibFileName.str(), dir.Path(QStringLiteral("kdicolib.dll")));
    // With no file beside the program, the settings file is the one below config. Starting creates
    // neither of the two.
    QVERIFY(!QFile::exists(dir.IniPath()));
    QCOMPARE(IniFile->FileName(), dir.Path(QStringLiteral("config/kelpdock/kelpdock.ini")));
    QVERIFY(!QFile::exists(IniFile->FileName()));
  }

  void moreThanAHundredEntries() {
    TProgramDir dir;
    dir.WriteIni(dir.Entries(101));
    QStringList lines;
    int messages = 0;
    // Answers every dialog and counts them, so a message that came once per surplus entry would be
    // noticed. The handler refers to local variables and is taken back as soon as the window
    // stands.
    OnEveryModal([&](QWidget* dialog) {
      ++messages;
      lines = AnswerMessage(dialog);
    });
    TMainWindowDlg window;
    StopAnsweringModals();
    QCOMPARE(messages, 1);
    QCOMPARE(lines, QStringList({QStringLiteral("The current version of Kelpdock can only handle"),
                                 QStringLiteral("100 applications. You must remove a current application"),
                                 QStringLiteral("from the toolbar if you wish to add more applications.")}));
    // The 101st entry is left out and the shared count is cut down to match the buttons.
    QCOMPARE(window.EntryButtons().size(), 100);
    QCOMPARE(TotalNumber, int16_t(100));
  }

  void aDamagedEntryStopsTheBuild() {
    TProgramDir dir;
    QByteArray text = dir.Entries(5);
    // Takes the AppFileName line out of the third section. Entries 1 and 2 get their buttons,
    // while 4 and 5 get none although they are intact.
    text.replace("[App3]\nAppCaption=Entry 3\nAppFileName=" + dir.Path(QStringLiteral("PROG.EXE")).toUtf8(),
                 "[App3]\nAppCaption=Entry 3");
    dir.WriteIni(text);
    QStringList lines;
    OnNextModal([&](QWidget* dialog) { lines = AnswerMessage(dialog); });
    TMainWindowDlg window;
    QCOMPARE(window.EntryButtons().size(), 2);
    // value() gives an empty string when the index is out of range, so a dialog that did not
    // appear fails the comparison and does not crash the test.
    QCOMPARE(lines.value(0), QStringLiteral("Your Kelpdock .INI file is damaged."));
    QCOMPARE(lines.value(2), QStringLiteral("Please delete ") + dir.IniPath() + QStringLiteral("."));
    // The user is asked to delete the file, so the toolbar must leave it as it was.
    QCOMPARE(dir.IniText(), text);
  }

  void anEntryWithoutIconsGetsAButtonWithoutPicture() {
    TProgramDir dir;
    const QString plain = dir.Path(QStringLiteral("plain.txt"));
    QFile file(plain);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("no icons here");
    file.close();
    dir.WriteIni("[AppsInfo]\nTotalNumber=1\n[App1]\nAppCaption=Notes\nAppFileName=" + plain.toUtf8() + "\n");
    QStringList lines;
    OnNextModal([&](QWidget* dialog) { lines = AnswerMessage(dialog); });
    TMainWindowDlg window;
    QCOMPARE(lines, QStringList({QStringLiteral("There is no icon information for"),
                                 QStringLiteral("Notes button, so no icon will be"),
                                 QStringLiteral("will be displayed.")}));
    QCOMPARE(window.EntryButtons().size(), 1);
    // The button itself is kept, so the entry can still be used; just its picture is empty.
    QVERIFY(window.EntryButtons().at(0)->EntryIcon->Picture().isNull());
  }

  // The entries are read from one look at the file until a dialog comes up:
  // what the file holds once the dialog is answered is what the entries after
  // it are made from, as far out of view as they lie.
  void entriesAfterADialogAreReadAfresh_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("in view") << 3;
    QTest::newRow("out of view") << 30;
  }
  void entriesAfterADialogAreReadAfresh() {
    QFETCH(int, count);
    TProgramDir dir;
    const QString plain = dir.Path(QStringLiteral("plain.txt"));
    QFile file(plain);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("no icons here");
    file.close();
    const QByteArray before = dir.Entries(count);
    const QByteArray program = dir.Path(QStringLiteral("PROG.EXE")).toUtf8();
    // The second entry has no icon: its dialog comes while the strip is read.
    QByteArray text = before;
    text.replace("[App2]\nAppCaption=Entry 2\nAppFileName=" + program + "\n",
                 "[App2]\nAppCaption=Entry 2\nAppFileName=" + plain.toUtf8() + "\n");
    // Makes sure that the replacement matched. Otherwise no dialog would come up and the test
    // would check something else.
    QVERIFY(text != before);
    dir.WriteIni(text);
    QByteArray during = text;
    // The line break belongs to the search text: without it, a caption such as "Entry 3" would
    // also match the beginning of "Entry 30".
    during.replace("AppCaption=Entry " + QByteArray::number(count) + "\n", "AppCaption=Changed meanwhile\n");
    QVERIFY(during != text);
    QStringList lines;
    OnNextModal([&](QWidget* dialog) {
      // The file changes while the constructor waits for the dialog, so it goes on with a file
      // that differs from the one it began with.
      dir.WriteIni(during);
      lines = AnswerMessage(dialog);
    });
    TMainWindowDlg window;
    // Proves that the dialog was the one for the second entry, so the last entry lies behind it in
    // both rows.
    QCOMPARE(lines.value(1), QStringLiteral("Entry 2 button, so no icon will be"));
    const QList<TEntryButton*> buttons = window.EntryButtons();
    QCOMPARE(buttons.size(), count);
    QCOMPARE(buttons.at(0)->toolTip(), QStringLiteral("Entry 1"));
    QCOMPARE(buttons.last()->toolTip(), QStringLiteral("Changed meanwhile"));
  }

  void aMissingProgramCanBeRemovedOrEndTheProgram() {
    TProgramDir dir;
    QByteArray text = dir.Entries(3);
    text.replace("[App2]\nAppCaption=Entry 2\nAppFileName=" + dir.Path(QStringLiteral("PROG.EXE")).toUtf8(),
                 "[App2]\nAppCaption=Entry 2\nAppFileName=" + dir.Path(QStringLiteral("GONE.EXE")).toUtf8());
    dir.WriteIni(text);

    // Exit: the program ends before the toolbar is shown, the file unchanged.
    OnNextModal([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("Exit_Button")); });
    // The constructor itself throws, so no window comes into being and a second one can be made
    // further down in the same test.
    QVERIFY_THROWS_EXCEPTION(TProgramEnded, TMainWindowDlg window);
    QCOMPARE(dir.Ends.Calls, 1);
    QCOMPARE(dir.IniText(), text);

    // Remove: the entry goes, the one behind it moves up and is checked next.
    InitSharedState();
    QString shown;
    OnNextModal([&](QWidget* dialog) {
      shown = dialog->findChild<QLabel*>(QStringLiteral("AppLabel"))->text();
      ClickButton(dialog, QStringLiteral("Remove_Btn"));
    });
    TMainWindowDlg window;
    QCOMPARE(shown, dir.Path(QStringLiteral("GONE.EXE")));
    // Three entries become two, and "Entry 3" now sits at index 1. The file already has the new
    // count when the constructor returns.
    QCOMPARE(window.EntryButtons().size(), 2);
    QCOMPARE(window.EntryButtons().at(1)->toolTip(), QStringLiteral("Entry 3"));
    QVERIFY(!dir.IniText().contains("GONE.EXE"));
    QVERIFY(dir.IniText().contains("TotalNumber=2"));
  }

  void aMissingProgramIsFoundOnTheDrives() {
    TProgramDir dir;
    dir.WriteIni("[AppsInfo]\nTotalNumber=1\n[App1]\nAppCaption=Mail\nAppFileName=" +
                 dir.Path(QStringLiteral("OLD/MAIL.EXE")).toUtf8() + "\n");
    // Two drives: C holds no MAIL.EXE, D holds two.
    QDir(dir.Path(QString())).mkpath(QStringLiteral("C/TOOLS"));
    QDir(dir.Path(QString())).mkpath(QStringLiteral("D/NEW"));
    QDir(dir.Path(QString())).mkpath(QStringLiteral("D/BACKUP"));
    dir.Program(QStringLiteral("D/NEW/MAIL.EXE"));
    dir.Program(QStringLiteral("D/BACKUP/MAIL.EXE"));
    // Declared ahead of the override that refers to it, so it is destroyed after it.
    TFixedDrives drives({TDrive{dir.Path(QStringLiteral("C/"))}, TDrive{dir.Path(QStringLiteral("D/"))}});
    ScopedOverride<IDriveService> driveSeam(drives);

    QStringList found;
    OnNextModal([&](QWidget* prompt) {
      // The handler for the search dialog has to be in place before Yes is pressed, because that
      // click opens the dialog.
      OnNextModal([&](QWidget* search) {
        auto* list = search->findChild<QListWidget*>(QStringLiteral("ListBox1"));
        // The list is complete only when the search has ended; reading it earlier could miss one
        // of the two files.
        QTRY_VERIFY(!qobject_cast<TFoundAppDlg*>(search)->Searching());
        for (int i = 0; i < list->count(); ++i) {
          found << list->item(i)->text();
        }
        // `found` still has the order of the list here, so its index is also the row. It is sorted
        // later, after the window is built, because the comparison should not depend on the order
        // of the search.
        list->setCurrentRow(found.indexOf(dir.Path(QStringLiteral("D/NEW/MAIL.EXE"))));
        ClickButton(search, QStringLiteral("Use_Btn"));
      });
      ClickButton(prompt, QStringLiteral("Yes_Btn"));
    });
    TMainWindowDlg window;
    found.sort();
    QCOMPARE(found, QStringList({dir.Path(QStringLiteral("D/BACKUP/MAIL.EXE")),
                                 dir.Path(QStringLiteral("D/NEW/MAIL.EXE"))}));
    QCOMPARE(window.EntryButtons().size(), 1);
    QVERIFY(dir.IniText().contains("AppFileName=" + dir.Path(QStringLiteral("D/NEW/MAIL.EXE")).toUtf8()));
  }

  void placements_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("top-left") << QByteArray("WindowPlacement=0") << QPoint(1, 1);
    // A window of 458 x 68 in the corner of a 640 x 480 screen has its top-left corner at (182,
    // 412).
    QTest::newRow("bottom-right") << QByteArray("WindowPlacement=4") << QPoint(640 - 458, 480 - 68);
    QTest::newRow("custom") << QByteArray("WindowPlacement=5\nWindowPlacementX=33\nWindowPlacementY=44")
                            << QPoint(33, 44);
    QTest::newRow("unknown value keeps the designed place")
        << QByteArray("WindowPlacement=7") << QPoint(95, 161);
  }
  void placements() {
    QFETCH(QByteArray, settings);
    QFETCH(QPoint, expected);
    TProgramDir dir;
    dir.WriteIni("[Settings]\n" + settings + "\n");
    TMainWindowDlg window;
    QCOMPARE(OuterRect(&window).topLeft(), expected);
  }

  void aSearchThatFindsNothingRemovesTheEntry() {
    TProgramDir dir;
    QDir(dir.Path(QString())).mkpath(QStringLiteral("C/EMPTY"));
    TFixedDrives drives({TDrive{dir.Path(QStringLiteral("C/"))}});
    ScopedOverride<IDriveService> driveSeam(drives);
    dir.WriteIni("[AppsInfo]\nTotalNumber=1\n[App1]\nAppCaption=Lost\nAppFileName=" +
                 dir.Path(QStringLiteral("LOST.EXE")).toUtf8() + "\n");
    // One handler is enough: the empty result is reported in a message box, which Boxes records,
    // and the entry then goes without a further question.
    OnNextModal([](QWidget* prompt) { ClickButton(prompt, QStringLiteral("Yes_Btn")); });
    TMainWindowDlg window;
    QCOMPARE(dir.Boxes.Texts, QStringList{QStringLiteral("The missing application was not found!")});
    QVERIFY(window.EntryButtons().isEmpty());
    QVERIFY(dir.IniText().contains("TotalNumber=0"));
    QVERIFY(!dir.IniText().contains("LOST.EXE"));
  }

  void closeSavesACustomPositionAndExitDoesNot() {
    TProgramDir dir;
    dir.WriteIni("[Settings]\nWindowPlacement=5\nWindowPlacementX=40\nWindowPlacementY=50\n");
    {
      TMainWindowDlg window;
      QCOMPARE(OuterRect(&window).topLeft(), QPoint(40, 50));
      window.show();
      MoveWindow(&window, 120, 130, window.width(), window.height(), true);
      // In the test, ending the program is an exception, so the same window lives on and can be
      // closed afterwards. At this point the file still has to hold the old 40.
      QVERIFY_THROWS_EXCEPTION(TProgramEnded, window.Exit1Click(&window));
      QVERIFY(dir.IniText().contains("WindowPlacementX=40"));
      window.close();
      QVERIFY(dir.IniText().contains("WindowPlacementX=120"));
      QVERIFY(dir.IniText().contains("WindowPlacementY=130"));
    }
    // The first window is gone by now, and the new one has nothing but the file to take its
    // position from.
    InitSharedState();
    TMainWindowDlg again;
    QCOMPARE(OuterRect(&again).topLeft(), QPoint(120, 130));
  }
};

KD_TEST(MainwinStartTest)
#include "MainwinStartTest.moc"
