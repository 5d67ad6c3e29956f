#include "StartRecorder.h"
#include "ToolbarFixture.h"
#include "app/SharedState.h"
#include "platform/base/Seam.h"
#include "platform/forms/SpeedButton.h"
#include "support/TestRegistry.h"
#include "toolbar/EntryButton.h"
#include "toolbar/Mainwin.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QTest>

namespace {

// Five entries, three in view; entry 2 starts a program of its own.
struct TKeysFixture {
  TKeysFixture() {
    QByteArray ini = dir.Entries(5, "MaxIconsShown=3\n");
    two = dir.Program(QStringLiteral("TWO.EXE"));
    const QByteArray shared = "AppFileName=" + dir.Path(QStringLiteral("PROG.EXE")).toUtf8();
    const qsizetype second = ini.indexOf(shared, ini.indexOf("[App2]"));
    ini.replace(second, shared.size(), "AppFileName=" + two.toUtf8());
    dir.WriteIni(ini);
    owned = std::make_unique<TMainWindowDlg>();
    owned->show();
    QVERIFY(QTest::qWaitForWindowExposed(owned.get()));
  }
  TEntryButton* Button(int k) const { return owned->EntryButtons()[k - 1]; }

  TProgramDir dir;
  TStartRecorder starts;
  ScopedOverride<IProgramStarter> seam{starts};
  QString two;
  std::unique_ptr<TMainWindowDlg> owned;
};

}  // namespace

class EntryKeysTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void returnAndEnterStartTheFocusedEntry_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
  }
  void returnAndEnterStartTheFocusedEntry() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    TKeysFixture fx;
    fx.Button(2)->setFocus();
    QTest::keyClick(fx.Button(2), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(fx.starts.Files, QStringList{fx.two});
  }

  // Past either end of the strip in view, the focus scrolls it.
  void theFocusedEntryIsAlwaysInView() {
    TKeysFixture fx;
    const auto focusedEntry = [&] {
      const auto* button = qobject_cast<const TEntryButton*>(QApplication::focusWidget());
      return button != nullptr ? fx.owned->EntryButtons().indexOf(button) + 1 : 0;
    };
    fx.owned->activateWindow();
    fx.Button(3)->setFocus();
    QTest::keyClick(fx.Button(3), Qt::Key_Tab);
    QCOMPARE(focusedEntry(), 4);
    QCOMPARE(FirstVisibleEntry, int16_t(2));
    QVERIFY(fx.Button(4)->isVisible());
    QTest::keyClick(fx.Button(4), Qt::Key_Right);
    QCOMPARE(focusedEntry(), 5);
    QCOMPARE(LastVisibleEntry, int16_t(5));
    QTest::keyClick(fx.Button(5), Qt::Key_Right);  // the last: the focus stays
    QCOMPARE(focusedEntry(), 5);
    QTest::keyClick(fx.Button(3), Qt::Key_Backtab);
    QCOMPARE(focusedEntry(), 2);
    QCOMPARE(FirstVisibleEntry, int16_t(2));
    QTest::keyClick(fx.Button(2), Qt::Key_Left);
    QCOMPARE(focusedEntry(), 1);
    QCOMPARE(FirstVisibleEntry, int16_t(1));
  }

  // Whatever else gives a button out of view the focus scrolls the strip to
  // it: a screen reader's focus action (also on a button never shown yet),
  // or the program. The focus a window gives back when it is activated again
  // leaves the strip where the user scrolled it.
  void theFocusFromElsewhereBringsItsEntryIntoView_data() {
    QTest::addColumn<int>("scrolls");  // right arrow clicks first
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("by");
    QTest::addColumn<int>("first");  // FirstVisibleEntry afterwards
    QTest::newRow("screen reader, a button not shown yet") << 0 << 5 << "reader" << 3;
    QTest::newRow("screen reader, a button scrolled past") << 2 << 1 << "reader" << 1;
    QTest::newRow("screen reader, a button in view") << 1 << 3 << "reader" << 2;
    QTest::newRow("the program, a button scrolled past") << 2 << 1 << "program" << 1;
    QTest::newRow("the window given back its focus") << 2 << 1 << "window" << 3;
  }
  void theFocusFromElsewhereBringsItsEntryIntoView() {
    QFETCH(int, scrolls);
    QFETCH(int, entry);
    QFETCH(QString, by);
    QFETCH(int, first);
    TKeysFixture fx;
    fx.owned->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fx.owned.get()));
    TEntryButton* button = fx.Button(entry);
    if (by == QLatin1String("window")) {
      button->setFocus(Qt::MouseFocusReason);  // clicked while in view
    }
    for (int n = 0; n < scrolls; ++n) {
      fx.owned->MoveRightSpeedButton()->Click();
    }
    if (by == QLatin1String("reader")) {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
      QVERIFY(accessible != nullptr && accessible->actionInterface() != nullptr);
      QVERIFY(accessible->actionInterface()->actionNames().contains(
          QAccessibleActionInterface::setFocusAction()));
      accessible->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    } else if (by == QLatin1String("program")) {
      button->setFocus();
    } else {
      button->clearFocus();
      button->setFocus(Qt::ActiveWindowFocusReason);
    }
    QCOMPARE(QApplication::focusWidget(), button);
    QCOMPARE(FirstVisibleEntry, int16_t(first));
    QCOMPARE(LastVisibleEntry, int16_t(first + 2));
    if (by != QLatin1String("window")) {
      QVERIFY(button->isVisible());
      // On screen: inside the strip's part that the window shows.
      const QRect shown(button->mapTo(fx.owned.get(), QPoint()), button->size());
      QVERIFY(shown.left() >= 0);
      QVERIFY(shown.right() < fx.owned->MoveLeftSpeedButton()->mapTo(fx.owned.get(), QPoint()).x());
    }
  }

  // Shift+F10 opens the menu of the focused button, as the menu key does.
  void shiftF10OpensTheMenu() {
    TKeysFixture fx;
    fx.owned->activateWindow();
    fx.Button(2)->setFocus();
    QTest::keyClick(fx.Button(2), Qt::Key_F10, Qt::ShiftModifier);
    QMenu* menu = fx.owned->PopupMenu();
    QVERIFY(menu->isVisible());
    QVERIFY(menu->findChild<QAction*>(QStringLiteral("RemoveEntry1"))->isVisible());
    QCOMPARE(menu->findChild<QAction*>(QStringLiteral("RemoveEntry1"))->text(),
             QStringLiteral("Remove \"Entry 2\""));
    menu->hide();
  }
};

KD_TEST(EntryKeysTest)
#include "EntryKeysTest.moc"
