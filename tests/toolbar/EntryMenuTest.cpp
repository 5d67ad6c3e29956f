#include "DesktopFixture.h"
#include "EntryList.h"
#include "app/SharedState.h"
#include "platform/forms/Panel.h"
#include "support/DialogDriver.h"
#include "support/ModalHelper.h"
#include "support/TestRegistry.h"
#include "toolbar/EntryButton.h"
#include "toolbar/Mainwin.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTest>

namespace {

// Right-clicks the widget as a user does and gives the menu that came up.
QMenu* RightClick(TMainWindowDlg& window, QWidget* target) {
  const QPoint at(target->width() / 2, target->height() / 2);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
  QApplication::sendEvent(target, &event);
  return window.PopupMenu()->isVisible() ? window.PopupMenu() : nullptr;
}

// The menu's last visible items, separators as "-".
QStringList Tail(const QMenu* menu, int count) {
  QStringList items;
  for (const QAction* action : menu->actions()) {
    if (action->isVisible()) {
      items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
  }
  return items.mid(items.size() - count);
}

void Choose(QMenu* menu, int ups) {
  for (int i = 0; i < ups; ++i) {
    QTest::keyClick(menu, Qt::Key_Up);
  }
  QTest::keyClick(menu, Qt::Key_Return);
}

}  // namespace

class EntryMenuTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() {
    const QString left = CheckNoLeftovers();
    QVERIFY2(left.isEmpty(), qPrintable(left));
  }

  // On a button the menu carries that entry's own items; elsewhere not.
  void aButtonsMenuNamesItsEntry() {
    TProgramDir dir;
    QByteArray ini = dir.Entries(3);
    ini.replace("AppCaption=Entry 2", "AppCaption=Mail & News");
    dir.WriteIni(ini);
    TMainWindowDlg window;
    window.show();
    QMenu* menu = RightClick(window, window.EntryButtons().at(1));
    QVERIFY(menu != nullptr);
    QCOMPARE(Tail(menu, 5), QStringList({"-", "Change \"Mail && News\"...", "Remove \"Mail && News\"",
                                         "Add from Applications...", "Start with the desktop"}));
    menu->hide();
    menu = RightClick(window, window.MainToolBarPanel());
    QCOMPARE(Tail(menu, 4), QStringList({"Exit", "-", "Add from Applications...", "Start with the desktop"}));
    menu->hide();
  }

  // Remove "..." asks, then removes that entry; No keeps it.
  void removeFromTheButtonsMenu() {
    TProgramDir dir;
    dir.WriteIni(dir.Entries(3));
    TMainWindowDlg window;
    window.show();
    QString asked;
    OnNextModal([&](QWidget* confirm) {
      asked = confirm->findChild<QLabel*>(QStringLiteral("RemoveAppLabel"))->text();
      PressKey(confirm, Qt::Key_Escape);
    });
    Choose(RightClick(window, window.EntryButtons().at(1)), 3);
    QCOMPARE(asked, QStringLiteral("Entry 2"));
    QCOMPARE(EntryList(), QStringList({"Entry 1#1", "Entry 2#2", "Entry 3#3"}));
    OnNextModal([](QWidget* confirm) { PressKey(confirm, Qt::Key_Return); });
    Choose(RightClick(window, window.EntryButtons().at(1)), 3);
    QCOMPARE(PendingModalAnswers(), 0);
    QCOMPARE(EntryList(), QStringList({"Entry 1#1", "Entry 3#3"}));
    QCOMPARE(window.EntryButtons().size(), 2);
  }

  // Change "..." opens the Modify dialog on that entry and writes what it
  // answers, as Options does.
  void changeFromTheButtonsMenu() {
    TProgramDir dir;
    dir.WriteIni(dir.Entries(3));
    TMainWindowDlg window;
    window.show();
    QString offered;
    OnNextModal([&](QWidget* modify) {
      offered = modify->findChild<QLineEdit*>(QStringLiteral("NewAppCaptionText"))->text();
      TypeInto(modify, QStringLiteral("NewAppCaptionText"), QStringLiteral("Renamed"));
      ClickButton(modify, QStringLiteral("Use_Btn"));
    });
    Choose(RightClick(window, window.EntryButtons().at(2)), 4);
    QCOMPARE(PendingModalAnswers(), 0);
    QCOMPARE(offered, QStringLiteral("Entry 3"));
    QCOMPARE(EntryList(), QStringList({"Entry 1#1", "Entry 2#2", "Renamed#3"}));
    QCOMPARE(window.EntryButtons().at(2)->toolTip(), QStringLiteral("Renamed"));
  }

  // The chosen applications are added in the list's order with the records
  // the Add dialog makes; what cannot be added is refused with the reason,
  // and the limit stops the rest.
  void addFromApplications() {
    TDesktop desktop;
    desktop.Icon(QStringLiteral("kd-red"), Qt::red);
    const QString alpha =
        desktop.Entry(QStringLiteral("alpha.desktop"), "Name=Kdfix Alpha\nIcon=kd-red\nExec=true\n");
    const QString beta = desktop.Entry(QStringLiteral("beta.desktop"), "Name=Kdfix Beta\nExec=true\n");
    desktop.dir.WriteIni(desktop.dir.Entries(98));
    TMainWindowDlg window;
    window.show();
    OnNextModal([&](QWidget* apps) {
      // Both chosen; the second is deleted before Add is pressed.
      apps->findChild<QListView*>(QStringLiteral("AppsListView"))->selectAll();
      QFile::remove(beta);
      ClickButton(apps, QStringLiteral("Add_Btn"));
    });
    Choose(RightClick(window, window.MainToolBarPanel()), 2);
    QCOMPARE(PendingModalAnswers(), 0);
    QCOMPARE(desktop.dir.Boxes.Texts.size(), 1);
    QVERIFY(desktop.dir.Boxes.Texts[0].startsWith(QStringLiteral("Kelpdock cannot add ") + beta));
    const TAppEntry added = ReadAppEntry(99);
    QCOMPARE(QString(added.AppCaption), QStringLiteral("Kdfix Alpha"));
    QCOMPARE(QString(added.AppFileName), alpha);
    QCOMPARE(QString(added.AppCommandLine), QString());
    QCOMPARE(QString(added.AppWindowStyle), QStringLiteral("Normal"));
    QCOMPARE(added.AppFileIconIndex, int16_t(0));
    QCOMPARE(QString(added.AppFileDefaultLibName), QString());

    // One place left, two chosen: the first goes in, then the limit.
    desktop.Entry(QStringLiteral("beta.desktop"), "Name=Kdfix Beta\nExec=true\n");
    OnNextModal([&](QWidget* apps) {
      apps->findChild<QListView*>(QStringLiteral("AppsListView"))->selectAll();
      ClickButton(apps, QStringLiteral("Add_Btn"));
    });
    OnNextModal([&](QWidget* limit) { PressKey(limit, Qt::Key_Return); });
    Choose(RightClick(window, window.MainToolBarPanel()), 2);
    QCOMPARE(PendingModalAnswers(), 0);
    QCOMPARE(ReadTotalNumber(), int16_t(100));
    QCOMPARE(QString(ReadAppEntry(100).AppFileName), alpha);
  }
};

KD_TEST(EntryMenuTest)
#include "EntryMenuTest.moc"
