#include "DesktopFixture.h"
#include "ToolbarFixture.h"
#include "app/SharedState.h"
#include "controls/IconCtls.h"
#include "helpers/ProcessEnv.h"
#include "helpers/RecordedRun.h"
#include "platform/forms/Image.h"
#include "platform/forms/Panel.h"
#include "support/DialogDriver.h"
#include "support/Drops.h"
#include "support/ModalHelper.h"
#include "support/TestRegistry.h"
#include "toolbar/Mainwin.h"

#include <QDir>
#include <QIcon>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

namespace {

using testdrops::DropFiles;

QRgb Centre(const QPixmap& pixmap) { return pixmap.toImage().pixel(16, 16); }

}  // namespace

class DesktopEntryAddTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // A dropped desktop entry is offered under its name in the user's language
  // with its theme icon, and becomes a button with that icon.
  void aDroppedEntryBecomesAButtonWithItsIcon() {
    TDesktop desktop;
    desktop.Icon(QStringLiteral("kd-red"), Qt::red);
    const QString entry = desktop.Entry(QStringLiteral("red.desktop"),
                                        "Name=Red Tool\nName[de]=Rotes Werkzeug\nIcon=kd-red\nExec=true\n");
    TMainWindowDlg window;
    window.show();
    QString caption;
    QRgb offered = 0;
    OnNextModal([&](QWidget* add) {
      caption = add->findChild<QLineEdit*>(QStringLiteral("NewAppCaptionText"))->text();
      auto* icons = add->findChild<TIconListBox*>(QStringLiteral("NewAppIconListBox"));
      QCOMPARE(icons->Count(), 1);
      offered = Centre(*icons->GetIcon(0));
      ClickButton(add, QStringLiteral("Use_Btn"));
    });
    DropFiles(window.MainToolBarPanel(), {entry});
    QCOMPARE(PendingModalAnswers(), 0);
    QCOMPARE(caption, QStringLiteral("Rotes Werkzeug"));
    QCOMPARE(offered, QColor(Qt::red).rgb());
    const QByteArray text = desktop.dir.IniText();
    QVERIFY(text.contains("AppFileName=" + entry.toUtf8() + "\n"));
    QVERIFY(!text.contains("AppFileDefaultLibName"));
    QCOMPARE(window.EntryButtons().size(), 1);
    QCOMPARE(Centre(window.EntryButtons().at(0)->EntryIcon->Picture()), QColor(Qt::red).rgb());
  }

  // A Linux program has no icons of its own; the entry that starts it lends
  // its icon before the default library would, and the program itself stays
  // the icon source: nothing is stored in its place.
  void aProgramTakesTheIconOfTheEntryThatStartsIt() {
    TDesktop desktop;
    desktop.Icon(QStringLiteral("kd-blue"), Qt::blue);
    const QString program = desktop.dir.Path(QStringLiteral("bin/recorder"));
    QDir().mkpath(QFileInfo(program).path());
    QVERIFY(QFile::copy(kdtest::RecordArgsProgram(), program));
    desktop.env.Set("PATH", QFileInfo(program).path() + QStringLiteral(":/usr/bin:/bin"));
    // Entries that do not start it, or cannot, are passed over.
    desktop.Entry(QStringLiteral("a-other.desktop"), "Icon=kd-blue\nExec=other-program\n");
    desktop.Entry(QStringLiteral("b-hidden.desktop"), "Icon=kd-blue\nExec=recorder\nHidden=true\n");
    desktop.Entry(QStringLiteral("c-rec.desktop"), "Icon=kd-blue\nExec=recorder %U\n");
    TMainWindowDlg window;
    window.show();
    QRgb offered = 0;
    OnNextModal([&](QWidget* add) {
      auto* icons = add->findChild<TIconListBox*>(QStringLiteral("NewAppIconListBox"));
      QCOMPARE(icons->FileName(), program);
      QCOMPARE(icons->Count(), 1);
      offered = Centre(*icons->GetIcon(icons->ItemIndex()));
      ClickButton(add, QStringLiteral("Use_Btn"));
    });
    DropFiles(window.MainToolBarPanel(), {program});
    QCOMPARE(offered, QColor(Qt::blue).rgb());
    const QByteArray text = desktop.dir.IniText();
    QVERIFY(text.contains("AppFileName=" + program.toUtf8() + "\n"));
    QVERIFY(text.contains("AppFileIconIndex=0\n"));
    QVERIFY(!text.contains("AppFileDefaultLibName"));
    QCOMPARE(Centre(window.EntryButtons().at(0)->EntryIcon->Picture()), QColor(Qt::blue).rgb());
  }

  // An entry whose theme icon is not installed is offered with the library's
  // icons, but stored without the library: the library's icon is drawn, with
  // no message, until the theme brings the entry's own.
  void anEntryWithoutItsIconYetStoresNoLibrary() {
    TDesktop desktop;
    const QString library = desktop.dir.Program(QStringLiteral("kdicolib.dll"));  // the default library
    const QString entry =
        desktop.Entry(QStringLiteral("later.desktop"), "Name=Later\nIcon=kd-later\nExec=true\n");
    TMainWindowDlg window;
    window.show();
    QString offeredFrom;
    OnNextModal([&](QWidget* add) {
      offeredFrom = add->findChild<TIconListBox*>(QStringLiteral("NewAppIconListBox"))->FileName();
      ClickButton(add, QStringLiteral("Use_Btn"));
    });
    DropFiles(window.MainToolBarPanel(), {entry});
    QCOMPARE(PendingModalAnswers(), 0);
    QCOMPARE(offeredFrom, library);
    const QByteArray text = desktop.dir.IniText();
    QVERIFY(text.contains("AppFileName=" + entry.toUtf8() + "\n"));
    QVERIFY(text.contains("AppFileIconIndex=0\n"));
    QVERIFY(!text.contains("AppFileDefaultLibName"));
    const QImage drawn = window.EntryButtons().at(0)->EntryIcon->Picture().toImage();
    QCOMPARE(drawn, IconPixmap(library, DefaultIconIndex, drawn.devicePixelRatio()).toImage());

    desktop.Icon(QStringLiteral("kd-later"), Qt::green);
    QIcon::setThemeSearchPaths(
        {desktop.data + QStringLiteral("/icons")});  // looked for afresh, as a new start does
    window.RebuildToolBar(4);
    QCOMPARE(Centre(window.EntryButtons().at(0)->EntryIcon->Picture()), QColor(Qt::green).rgb());
  }

  // Entries that start nothing are refused one by one, with the reason; the
  // rest of the drop goes on.
  void entriesThatStartNothingAreRefused() {
    TDesktop desktop;
    const QString hidden =
        desktop.Entry(QStringLiteral("hidden.desktop"), "Name=Gone\nExec=true\nHidden=true\n");
    const QString missing =
        desktop.Entry(QStringLiteral("missing.desktop"),
                      "Name=Missing\nExec=kd-no-such-program\nTryExec=kd-no-such-program\n");
    const QString link = desktop.apps + QStringLiteral("/link.desktop");
    Write(link, "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org/\n");
    desktop.Icon(QStringLiteral("kd-fine"), Qt::green);
    const QString fine =
        desktop.Entry(QStringLiteral("fine.desktop"), "Name=Fine\nExec=true\nIcon=kd-fine\n");
    TMainWindowDlg window;
    window.show();
    int offered = 0;
    OnNextModal([&](QWidget* add) {
      ++offered;
      ClickButton(add, QStringLiteral("Use_Btn"));
    });
    DropFiles(window.MainToolBarPanel(), {hidden, missing, link, fine});
    QCOMPARE(offered, 1);
    const QStringList& boxes = desktop.dir.Boxes.Texts;
    QCOMPARE(boxes.size(), 3);
    QVERIFY(boxes[0].startsWith(QStringLiteral("Kelpdock cannot add ") + hidden));
    QVERIFY(boxes[0].contains(QStringLiteral("deleted")));
    QVERIFY(boxes[1].contains(QStringLiteral("kd-no-such-program) is not installed")));
    QVERIFY(boxes[2].contains(QStringLiteral("starts no program")));
    QVERIFY(desktop.dir.IniText().contains("AppFileName=" + fine.toUtf8() + "\n"));
    QCOMPARE(window.EntryButtons().size(), 1);
  }

  // The Add dialog's Applications button takes a desktop entry in place of
  // the file it was opened for, and proposes what it proposes for that entry.
  void theAddDialogTakesAnApplicationInstead() {
    TDesktop desktop;
    desktop.Icon(QStringLiteral("kd-red"), Qt::red);
    const QString entry = desktop.Entry(QStringLiteral("kdfix-alpha.desktop"),
                                        "Name=Kdfix Alpha\nName[de]=Kdfix Alfa\nIcon=kd-red\nExec=true\n");
    desktop.Entry(QStringLiteral("other.desktop"), "Name=Other\nExec=true\n");
    const QString program = desktop.dir.Program(QStringLiteral("PROG.EXE"));
    TMainWindowDlg window;
    window.show();
    QString caption;
    QString commandLine;
    OnNextModal([&](QWidget* add) {
      OnNextModal([](QWidget* apps) {
        TypeInto(apps, QStringLiteral("SearchEdit"), QStringLiteral("kdfix"));
        PressKey(apps, Qt::Key_Return);
      });
      ClickButton(add, QStringLiteral("Applications_Btn"));
      caption = add->findChild<QLineEdit*>(QStringLiteral("NewAppCaptionText"))->text();
      commandLine = add->findChild<QLineEdit*>(QStringLiteral("CommandLineEdit"))->text();
      ClickButton(add, QStringLiteral("Use_Btn"));
    });
    DropFiles(window.MainToolBarPanel(), {program});
    QCOMPARE(PendingModalAnswers(), 0);
    QCOMPARE(caption, QStringLiteral("Kdfix Alfa"));
    QCOMPARE(commandLine, entry);
    const QByteArray text = desktop.dir.IniText();
    QVERIFY(text.contains("AppFileName=" + entry.toUtf8() + "\n"));
    QVERIFY(!text.contains("AppFileDefaultLibName"));
    QCOMPARE(Centre(window.EntryButtons().at(0)->EntryIcon->Picture()), QColor(Qt::red).rgb());
  }
};

KD_TEST(DesktopEntryAddTest)
#include "DesktopEntryAddTest.moc"
