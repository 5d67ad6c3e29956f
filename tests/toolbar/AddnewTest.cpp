/*
 * Follows a new application from the Add button or a file drop through the dialogs to the entry in
 * the settings file and its button on the toolbar. Dialogs are modal, so each test queues its
 * answers first and only then clicks or drops; the answers are used in the order they were queued.
 * Where a test needs existing entries or settings, it writes them before it builds the window.
 * Results come from the settings text, the entry buttons and the message boxes that the
 * TProgramDir collects.
 */
#include "ToolbarFixture.h"
#include "app/SharedState.h"
#include "controls/IconCtls.h"
#include "helpers/ProcessEnv.h"
#include "helpers/RecordedRun.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Image.h"
#include "platform/forms/Panel.h"
#include "platform/forms/SpeedButton.h"
#include "platform/forms/WinHelp.h"
#include "support/DialogDriver.h"
#include "support/Drops.h"
#include "support/Geometry.h"
#include "support/ModalHelper.h"
#include "support/TestRegistry.h"
#include "toolbar/Mainwin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

namespace {

using testdrops::DropFiles;
using testdrops::DropUrls;
using testdrops::SendDropEvents;

// The dialog must hold a line edit of this name, since the lookup is used unchecked.
QString Text(QWidget* dialog, const char* name) {
  return dialog->findChild<QLineEdit*>(QString::fromLatin1(name))->text();
}

QStringList MessageLines(QWidget* dialog) {
  QStringList lines;
  for (const char* name : {"ErrorMsgLabel1", "ErrorMsgLabel2", "ErrorMsgLabel3"}) {
    lines << dialog->findChild<QLabel*>(QString::fromLatin1(name))->text();
  }
  return lines;
}

// Answers the Add dialog: Use, optionally typing parameters behind the path.
void UseAddDialog(QWidget* dialog, const QString& parameters = {}, const QString& style = {}) {
  if (!parameters.isEmpty()) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("CommandLineEdit"));
    // The text is added as it stands, so the caller has to supply the blank that parts it from the
    // path, as in " /switch".
    edit->setText(edit->text() + parameters);
  }
  if (!style.isEmpty()) {
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("AppWindowStyleComboBox"));
    combo->setCurrentIndex(combo->findText(style));
  }
  ClickButton(dialog, QStringLiteral("Use_Btn"));
}

const QByteArray kLimit = "The current version of Kelpdock can only handle";

}  // namespace

class AddnewTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void theAddCommandAppendsWhatTheDialogSays() {
    TProgramDir dir;
    const QString program = dir.Program(QStringLiteral("MAIL.EXE"));
    TMainWindowDlg window;
    window.show();
    // Puts the toolbar near the corner but not in it, so that the position check at the end can
    // tell whether it was moved.
    MoveWindow(&window, 5, 5, OuterRect(&window).width(), OuterRect(&window).height(), true);

    QString caption;
    QString commandLine;
    OnNextModal([&](QWidget* open) {
      auto* files = qobject_cast<QFileDialog*>(open);
      // A failed check in here leaves only this handler, not the test. The Add answer would then
      // never be queued, and the checks after the click would run all the same.
      QVERIFY(files != nullptr);
      QCOMPARE(files->windowTitle(), QStringLiteral("Locate the Application to Add."));
      // Has to be queued before ChooseFile below, because accepting the file is what leads to the
      // Add dialog.
      OnNextModal([&](QWidget* add) {
        QCOMPARE(add->windowTitle(), QStringLiteral("Kelpdock v1.2 - Add a New Application"));
        // Both texts are read before UseAddDialog changes the box, so they are what the dialog
        // itself proposed.
        caption = Text(add, "NewAppCaptionText");
        commandLine = Text(add, "CommandLineEdit");
        UseAddDialog(add, QStringLiteral(" /switch"), QStringLiteral("Maximized"));
      });
      ChooseFile(files, program);
    });
    QTest::mouseClick(window.AddNewSpeedButton(), Qt::LeftButton);
    // Shows that both handlers ran. Without it, a dialog that never came would leave the checks
    // inside its handler silently undone.
    QCOMPARE(PendingModalAnswers(), 0);
    QCOMPARE(caption, QStringLiteral("MAIL.EXE"));
    QCOMPARE(commandLine, program);

    const QByteArray text = dir.IniText();
    QVERIFY(text.contains("TotalNumber=1"));
    // The box held the path followed by " /switch". The path goes to AppFileName and the rest is
    // stored here with its leading blank.
    QVERIFY(text.contains("AppCommandLine= /switch\n"));
    QVERIFY(text.contains("AppCaption=MAIL.EXE\n"));
    QVERIFY(text.contains("AppFileName=" + program.toUtf8() + "\n"));
    QVERIFY(text.contains("AppWindowStyle=Maximized\n"));
    QVERIFY(!text.contains("AppCommPort="));
    QCOMPARE(window.EntryButtons().size(), 1);
    QVERIFY(window.RemoveSpeedButton()->isEnabled());
    // The Add command puts a cornered toolbar back into its corner.
    QCOMPARE(OuterRect(&window).topLeft(), QPoint(640 - OuterRect(&window).width(), 1));
  }

  void aFullListRefusesBeforeAnyOpenDialog() {
    TProgramDir dir;
    // One hundred entries is a full list.
    dir.WriteIni(dir.Entries(100));
    TMainWindowDlg window;
    QStringList lines;
    OnNextModal([&](QWidget* dialog) {
      // The first dialog to open must already be the refusal, not the one for choosing a file.
      QVERIFY(qobject_cast<QFileDialog*>(dialog) == nullptr);
      lines = MessageLines(dialog);
      ClickButton(dialog, QStringLiteral("Button1"));
    });
    window.AddNewSpeedButtonClick(&window);
    QCOMPARE(lines.value(0), QString::fromLatin1(kLimit));
  }

  void droppedFilesAreOfferedOneByOne() {
    TProgramDir dir;
    const QString first = dir.Program(QStringLiteral("ONE.EXE"));
    const QString second = dir.Program(QStringLiteral("TWO.EXE"));
    const QString third = dir.Program(QStringLiteral("THREE.EXE"));
    dir.WriteIni(dir.Entries(1));
    TMainWindowDlg window;
    window.show();
    MoveWindow(&window, 5, 5, OuterRect(&window).width(), OuterRect(&window).height(), true);
    QStringList offered;
    // Three answers for three files: Use, Cancel, Use. Each notes the path it was offered, so the
    // order of the drop can be checked as well.
    OnNextModal([&](QWidget* d) {
      offered << Text(d, "CommandLineEdit");
      UseAddDialog(d);
    });
    OnNextModal([&](QWidget* d) {
      offered << Text(d, "CommandLineEdit");
      ClickButton(d, QStringLiteral("Cancel_Btn"));
    });
    OnNextModal([&](QWidget* d) {
      offered << Text(d, "CommandLineEdit");
      UseAddDialog(d);
    });
    // Dropped on an entry button: the same as on the window.
    DropFiles(window.EntryButtons().at(0), {first, second, third});
    QCOMPARE(offered, QStringList({first, second, third}));
    const QByteArray text = dir.IniText();
    // One entry from the start and two that were used. Cancelling the second file neither adds it
    // nor ends the drop.
    QVERIFY(text.contains("TotalNumber=3"));
    QVERIFY(text.contains("AppFileName=" + first.toUtf8()));
    QVERIFY(!text.contains("AppFileName=" + second.toUtf8()));
    QVERIFY(text.contains("AppFileName=" + third.toUtf8()));
    QCOMPARE(text.count("AppCommPort=COM2"), 2);
    QCOMPARE(window.EntryButtons().size(), 3);
    // A drop does not move the toolbar.
    QCOMPARE(OuterRect(&window).topLeft(), QPoint(5, 5));
  }

  // The drop event returns before the Add dialog opens, and the rebuild
  // that follows may delete the button the files were dropped on.
  void aDropIsHandledAfterItsEvent() {
    TProgramDir dir;
    const QString program = dir.Program(QStringLiteral("ONE.EXE"));
    dir.WriteIni(dir.Entries(1));
    TMainWindowDlg window;
    window.show();
    bool eventReturned = false;
    bool dialogSawReturn = false;
    OnNextModal([&](QWidget* d) {
      // Copies the flag at the moment the dialog is open; it is true only if SendDropEvents had
      // returned by then.
      dialogSawReturn = eventReturned;
      UseAddDialog(d);
    });
    SendDropEvents(window.EntryButtons().at(0), {QUrl::fromLocalFile(program)});
    eventReturned = true;
    // The answer is still waiting, so no dialog has opened during the drop event itself.
    QCOMPARE(PendingModalAnswers(), 1);
    // Delivers the work the drop had queued. The Add dialog opens and is answered inside this
    // call.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(PendingModalAnswers(), 0);
    QVERIFY(dialogSawReturn);
    QCOMPARE(window.EntryButtons().size(), 2);
    QVERIFY(dir.IniText().contains("AppFileName=" + program.toUtf8()));
  }

  void aDropStopsAtTheLimit() {
    TProgramDir dir;
    // Leaves room for exactly one more entry.
    dir.WriteIni(dir.Entries(99));
    const QString a = dir.Program(QStringLiteral("A.EXE"));
    const QString b = dir.Program(QStringLiteral("B.EXE"));
    TMainWindowDlg window;
    window.show();
    QStringList limit;
    // The first file takes the last place, 99 + 1 = 100, so what opens for the second is the limit
    // message and not another Add dialog.
    OnNextModal([&](QWidget* d) { UseAddDialog(d); });
    OnNextModal([&](QWidget* d) {
      limit = MessageLines(d);
      ClickButton(d, QStringLiteral("Button1"));
    });
    DropFiles(window.MainToolBarPanel(), {a, b});
    QCOMPARE(limit.value(0), QString::fromLatin1(kLimit));
    QVERIFY(dir.IniText().contains("TotalNumber=100"));
    QVERIFY(!dir.IniText().contains("AppFileName=" + b.toUtf8()));
  }

  void shortcutsResolveOnlyWithTheUpperCaseExtension() {
    TProgramDir dir;
    const QString target = dir.Program(QStringLiteral("REAL.EXE"));
    // The length is given because the text contains zero bytes and would otherwise end after the
    // "L". The ten are the nine written here and the literal's own closing zero.
    QByteArray bytes("L\0\0\0junk\0", 10);
    // The zero byte after the target marks where the path ends.
    bytes += target.toUtf8() + QByteArray(1, '\0') + QByteArray(20, '\0');
    // Both files get the same bytes, so only the case of the extension can make a difference.
    for (const char* name : {"upper.LNK", "lower.lnk"}) {
      // Goes out of scope at the end of each round, which closes the file and writes it out before
      // the drop.
      QFile file(dir.Path(QString::fromLatin1(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(bytes);
    }
    TMainWindowDlg window;
    window.show();
    QStringList offered;
    OnNextModal([&](QWidget* d) {
      offered << Text(d, "CommandLineEdit");
      ClickButton(d, QStringLiteral("Cancel_Btn"));
    });
    OnNextModal([&](QWidget* d) {
      offered << Text(d, "CommandLineEdit");
      ClickButton(d, QStringLiteral("Cancel_Btn"));
    });
    DropFiles(window.MainToolBarPanel(),
              {dir.Path(QStringLiteral("upper.LNK")), dir.Path(QStringLiteral("lower.lnk"))});
    // The first is offered as the program it points to, the second as the shortcut file itself.
    QCOMPARE(offered, QStringList({target, dir.Path(QStringLiteral("lower.lnk"))}));
  }

  void anUnresolvableShortcutEndsTheDrop() {
    TProgramDir dir;
    QFile broken(dir.Path(QStringLiteral("broken.LNK")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // Nothing but zero bytes, so there is no path to find.
    broken.write(QByteArray(64, '\0'));
    broken.close();
    const QString after = dir.Program(QStringLiteral("AFTER.EXE"));
    TMainWindowDlg window;
    window.show();
    QStringList lines;
    int dialogs = 0;
    // Answers any number of dialogs. If the drop wrongly went on to the second file, its Add
    // dialog would be cancelled and counted instead of blocking the test.
    OnEveryModal([&](QWidget* d) {
      ++dialogs;
      if (d->findChild<QLabel*>(QStringLiteral("ErrorMsgLabel1")) != nullptr) {
        lines = MessageLines(d);
        ClickButton(d, QStringLiteral("Button1"));
      } else {
        ClickButton(d, QStringLiteral("Cancel_Btn"));
      }
    });
    DropFiles(window.MainToolBarPanel(), {broken.fileName(), after});
    // The handler refers to this test's local variables, so it must be taken out before they go.
    StopAnsweringModals();
    // Only the message appeared; the file dropped behind the broken shortcut was not offered.
    QCOMPARE(dialogs, 1);
    QCOMPARE(lines,
             QStringList({QStringLiteral("Kelpdock is unable to locate the application associated"),
                          QStringLiteral("with this shortcut. The shortcut may be invalid or"),
                          QStringLiteral("the application associated with this shortcut may not exist.")}));
  }

  void aFileWithoutIconsTakesTheDefaultLibrary() {
    TProgramDir dir;
    const QString script = dir.Path(QStringLiteral("tool.sh"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho hi\n");
    file.close();
    // Names the library and the icon in it that are to stand in for a file without icons; both
    // must come back in the new entry.
    dir.WriteIni("[Settings]\nDefaultIconLibFileName=" KD_BIN_DIR "/KDICOLIB.DLL\nDefaultIconIndex=3\n");
    TMainWindowDlg window;
    window.show();
    // Starts at a number that cannot pass for the expected 3, should the dialog never open.
    int index = -2;
    OnNextModal([&](QWidget* d) {
      index = d->findChild<TIconListBox*>(QStringLiteral("NewAppIconListBox"))->ItemIndex();
      UseAddDialog(d);
    });
    DropFiles(window.MainToolBarPanel(), {script});
    QCOMPARE(index, 3);
    const QByteArray text = dir.IniText();
    QVERIFY(text.contains("AppFileDefaultLibName=" KD_BIN_DIR "/KDICOLIB.DLL"));
    QVERIFY(text.contains("AppFileIconIndex=3"));
    QCOMPARE(window.EntryButtons().size(), 1);
    // The icon was really loaded from the library, not just noted in the settings.
    QVERIFY(!window.EntryButtons().at(0)->EntryIcon->Picture().isNull());
  }

  // Things a file manager can drop that no entry can keep are refused one by
  // one; the rest of the drop goes on and nothing already there is lost.
  void oddDropsAreRefusedOneByOne() {
    TProgramDir dir;
    dir.WriteIni(dir.Entries(2));
    const QByteArray before = dir.IniText();
    // A link whose target is never made.
    QVERIFY(QFile::link(dir.Path(QStringLiteral("nowhere")), dir.Path(QStringLiteral("dangling"))));
    QVERIFY(::mkfifo(QFile::encodeName(dir.Path(QStringLiteral("fifo"))).constData(), 0600) == 0);
    // The settings file keeps one value to a line, so a path with a line break has no place in it.
    const QString withNewline = dir.Program(QStringLiteral("two\nlines.EXE"));
    // A lone 0xE9 byte is not valid UTF-8, so this name cannot pass through a QString and back.
    // That is why the file is made and removed with plain system calls on the bytes.
    const QByteArray rawName = QFile::encodeName(dir.Path(QString())) + "/caf\xe9.EXE";
    const int fd = ::open(rawName.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    const QString spaced = dir.Program(QStringLiteral("with blanks and 'quotes'.EXE"));
    const QString folder = dir.Path(QStringLiteral("a folder"));
    QDir().mkpath(folder);
    TMainWindowDlg window;
    window.show();
    QStringList offered;
    OnEveryModal([&](QWidget* d) {
      offered << Text(d, "CommandLineEdit");
      ClickButton(d, QStringLiteral("Cancel_Btn"));
    });
    QList<QUrl> urls;
    for (const QString& file :
         {dir.Path(QStringLiteral("dangling")), dir.Path(QStringLiteral("fifo")), withNewline}) {
      urls << QUrl::fromLocalFile(file);
    }
    // Percent-encoding carries the odd byte into the URL unchanged, as %E9. The slash is exempt so
    // that the path keeps its folders.
    urls << QUrl::fromEncoded("file://" + rawName.toPercentEncoding("/"));
    for (const QString& file : {spaced, folder, QStringLiteral("/dev/null")}) {
      urls << QUrl::fromLocalFile(file);
    }
    DropUrls(window.MainToolBarPanel(), urls);
    StopAnsweringModals();
    // A name that does not survive decoding is refused as missing; the rest
    // that can be kept are offered.
    QCOMPARE(offered, QStringList({spaced, folder}));  // in drop order
    // Seven were dropped and two offered. The five refused are the dangling link, the pipe, the
    // name with the line break, the undecodable name and /dev/null, with one message each.
    QCOMPARE(dir.Boxes.Texts.size(), 5);
    for (const QString& text : dir.Boxes.Texts) {
      QVERIFY2(text.startsWith(QStringLiteral("Kelpdock cannot add ")), qPrintable(text));
    }
    QCOMPARE(window.EntryButtons().size(), 2);
    QVERIFY(dir.IniText().contains("TotalNumber=2\n"));
    // Compares the number of file names and not the whole text, so the file may be written anew as
    // long as no entry is lost or added.
    QCOMPARE(dir.IniText().count("AppFileName="), before.count("AppFileName="));
    ::unlink(rawName.constData());
  }

  void aDroppedProgramStartsFromItsNewButton() {
    TProgramDir dir;
    kdtest::TScopedEnv env;
    const QString record = dir.Path(QStringLiteral("runs.txt"));
    // Set before the click, because the started program inherits the environment of this process
    // and finds in it where to write its record.
    env.Set("KD_RECORD_FILE", record);
    const QString program = dir.Path(QStringLiteral("recorder"));
    QVERIFY(QFile::copy(kdtest::RecordArgsProgram(), program));
    dir.Program(QStringLiteral("kdicolib.dll"));  // the program has no icons of its own
    TMainWindowDlg window;
    window.show();
    OnNextModal([&](QWidget* d) { UseAddDialog(d, QStringLiteral(" --from-drop")); });
    DropFiles(window.MainToolBarPanel(), {program});
    QCOMPARE(window.EntryButtons().size(), 1);
    const QString before = QDir::currentPath();
    QTest::mouseClick(window.EntryButtons().at(0), Qt::LeftButton);
    // The working directory belongs to the whole process, so it is put back in case starting the
    // program changed it; later tests would otherwise run from there.
    QDir::setCurrent(before);
    std::vector<kdtest::TRecordedRun> runs;
    // The program runs on its own and may take a while, so this looks every 10 ms, up to 2000
    // times, about 20 seconds.
    for (int i = 0; i < 2000 && runs.empty(); ++i) {
      QTest::qWait(10);
      runs = kdtest::ReadRecordedRuns(record);
    }
    QCOMPARE(runs.size(), size_t(1));
    // The blank in front of the parameter only parts it from the path and does not reach the
    // program.
    QCOMPARE(runs[0].Args, QStringList{"--from-drop"});
  }

  // The paging letters belong to the toolbar: typed into a dialog they are text.
  void lettersTypedIntoTheDialogLeaveTheStrip() {
    TProgramDir dir;
    // Enough entries that the strip has a further page to turn to.
    dir.WriteIni(dir.Entries(30));
    const QString program = dir.Program(QStringLiteral("MAIL.EXE"));
    TMainWindowDlg window;
    window.show();
    QString typed;
    OnNextModal([&](QWidget* add) {
      auto* caption = add->findChild<QLineEdit*>(QStringLiteral("NewAppCaptionText"));
      caption->clear();
      caption->setFocus();
      QTest::keyClicks(caption, QStringLiteral("rRlL"));
      typed = caption->text();
      ClickButton(add, QStringLiteral("Cancel_Btn"));
    });
    DropFiles(window.MainToolBarPanel(), {program});
    QCOMPARE(typed, QStringLiteral("rRlL"));
    // The strip has not moved while the letters went into the dialog.
    QCOMPARE(FirstVisibleEntry, int16_t(1));
    QTest::keyClick(window.MainToolBarPedestal(), Qt::Key_R);
    QCOMPARE(FirstVisibleEntry, int16_t(9));  // the same letter on the toolbar pages
  }

  // A shortcut picked in the Open dialog is resolved, and a long target is
  // kept whole.
  void aShortcutPickedInTheOpenDialogKeepsItsWholeTarget() {
    TProgramDir dir;
    QString folder = QStringLiteral("programs");
    // Lengthens the folder name by two characters a round until the whole path has at least 120.
    // If the test's own folder is already deep enough, nothing is added.
    while (dir.Path(folder + QStringLiteral("/MAIL.EXE")).size() < 120) {
      folder += QStringLiteral("_x");
    }
    // The folder has to be there before the program can be put into it.
    QVERIFY(QDir().mkpath(dir.Path(folder)));
    const QString target = dir.Program(folder + QStringLiteral("/MAIL.EXE"));
    QVERIFY(target.size() >= 120);
    const QString shortcut = dir.Path(QStringLiteral("mail.LNK"));
    QFile file(shortcut);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The same layout as the shortcuts above: ten leading bytes, the path, then zeros that end it.
    file.write(QByteArray("L\0\0\0junk\0", 10) + target.toUtf8() + QByteArray(24, '\0'));
    file.close();
    TMainWindowDlg window;
    window.show();
    QString offered;
    OnNextModal([&](QWidget* open) {
      auto* files = qobject_cast<QFileDialog*>(open);
      QVERIFY(files != nullptr);
      OnNextModal([&](QWidget* add) {
        offered = Text(add, "CommandLineEdit");
        UseAddDialog(add);
      });
      ChooseFile(files, shortcut);
    });
    QTest::mouseClick(window.AddNewSpeedButton(), Qt::LeftButton);
    QCOMPARE(PendingModalAnswers(), 0);
    QCOMPARE(offered, target);
    // The line break in the pattern makes sure that nothing of the path was cut off or added.
    QVERIFY(dir.IniText().contains("AppFileName=" + target.toUtf8() + "\n"));
  }

  // Help shows the contents and leaves the dialog open; a typed style is
  // always stored as one of the three items.
  void helpAndTypedStyles_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");
    // The stored spelling is the item's own, not the one typed.
    QTest::newRow("other case") << "maximized" << QByteArray("Maximized");
    QTest::newRow("blanks around") << " MINIMIZED " << QByteArray("Minimized");
    // Text that matches no item falls back to Normal rather than being refused or stored.
    QTest::newRow("no such style") << "sideways" << QByteArray("Normal");
  }
  void helpAndTypedStyles() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    TProgramDir dir;
    const QString program = dir.Program(QStringLiteral("MAIL.EXE"));
    TRecordingHelpViewer viewer;
    // Puts the recording viewer in place of the real one for this scope. It is declared after the
    // viewer, so it is undone first and never points to a viewer that is gone.
    ScopedOverride<IHelpViewer> seam(viewer);
    TMainWindowDlg window;
    window.show();
    bool openAfterHelp = false;
    OnNextModal([&](QWidget* add) {
      ClickButton(add, QStringLiteral("Help_Btn"));
      // Read straight after the click on Help, before Use closes the dialog.
      openAfterHelp = add->isVisible();
      TypeInto(add, QStringLiteral("AppWindowStyleComboBox"), typed);
      ClickButton(add, QStringLiteral("Use_Btn"));
    });
    DropFiles(window.MainToolBarPanel(), {program});
    QVERIFY(openAfterHelp);
    QCOMPARE(viewer.Calls.size(), size_t(1));
    QCOMPARE(viewer.Calls[0].Command, HELP_INDEX);
    QCOMPARE(viewer.Calls[0].Data, 2u);
    QVERIFY(dir.IniText().contains("AppWindowStyle=" + stored + "\n"));
  }

  // What the user does to the path in the command-line box: parameters behind
  // it, another program, or no program at all (refused, the dialog stays).
  void anEditedPathInTheCommandLine_data() {
    QTest::addColumn<QString>("box");  // %1 the dropped program, %2 another one
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("parameters");
    QTest::newRow("parameters behind the path") << "%1 -x"
                                                << "%1" << QByteArray(" -x");
    QTest::newRow("another program") << "%2 --mail"
                                     << "%2" << QByteArray(" --mail");
    // An empty file column marks a row that must be refused.
    QTest::newRow("a path that names nothing") << "/nowhere/MAIL.EXE -x"
                                               << "" << QByteArray();
    QTest::newRow("a cut path") << "%1"
                                << "" << QByteArray();
  }
  void anEditedPathInTheCommandLine() {
    QFETCH(QString, box);
    QFETCH(QString, file);
    QFETCH(QByteArray, parameters);
    TProgramDir dir;
    const QString program = dir.Program(QStringLiteral("MAIL.EXE"));
    const QString other = dir.Program(QStringLiteral("NEWS.EXE"));
    // This row needs the real path of the program, which does not exist yet when the data table is
    // built, so its text is made here.
    if (QTest::currentDataTag() == QByteArray("a cut path")) {
      box = program.chopped(4) + QStringLiteral(" -x");  // "MAIL -x": the path's end edited away
    }
    // Both places are filled in one pass, so a percent sign inside a path is not taken for another
    // place.
    box = box.arg(program, other);
    file = file.arg(program, other);
    TMainWindowDlg window;
    window.show();
    bool stayedOpen = false;
    OnNextModal([&](QWidget* add) {
      TypeInto(add, QStringLiteral("CommandLineEdit"), box);
      ClickButton(add, QStringLiteral("Use_Btn"));
      stayedOpen = add->isVisible();
      // After a refusal the dialog is still open, and the drop would not return until something
      // closes it.
      if (stayedOpen) {
        ClickButton(add, QStringLiteral("Cancel_Btn"));
      }
    });
    DropFiles(window.MainToolBarPanel(), {program});
    const QByteArray text = dir.IniText();
    if (file.isEmpty()) {
      QVERIFY(stayedOpen);
      QCOMPARE(dir.Boxes.Texts.size(), 1);
      QVERIFY(dir.Boxes.Texts.at(0).startsWith(QStringLiteral("There is no file ")));
      // Cancelling after the refusal leaves no entry behind.
      QVERIFY(!text.contains("[App1]"));
    } else {
      QVERIFY(!stayedOpen);
      QVERIFY(text.contains("AppFileName=" + file.toUtf8() + "\n"));
      QVERIFY(text.contains("AppCommandLine=" + parameters + "\n"));
    }
  }
};

KD_TEST(AddnewTest)
#include "AddnewTest.moc"
