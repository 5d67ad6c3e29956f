#include "EntryList.h"
#include "StartRecorder.h"
#include "ToolbarFixture.h"
#include "app/SharedState.h"
#include "platform/forms/Panel.h"
#include "platform/system/ShellExecute.h"
#include "support/DialogDriver.h"
#include "support/ModalHelper.h"
#include "support/TestRegistry.h"
#include "toolbar/EntryButton.h"
#include "toolbar/Mainwin.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QTest>

namespace {

// A toolbar with `count` entries, shown, whose starts are recorded.
struct TDragFixture {
  explicit TDragFixture(int count) {
    dir.WriteIni(dir.Entries(count));
    window = std::make_unique<TMainWindowDlg>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }
  // The buttons a user can reach: the ones made, never one made for the asking.
  QWidget* Button(int k) const { return StripButtons(window->MainToolBarPanel()).at(k - 1); }
  QFrame* Mark() const { return window->findChild<QFrame*>(QStringLiteral("EntryMoveMark")); }
  // The middle of entry k's button, in the window's client coordinates.
  QPoint At(int k) const { return Button(k)->mapTo(window.get(), QPoint(24, 23)); }

  // The pressed button gets the moves and the release, wherever the mouse is,
  // as the window system's grab gives them to it.
  void Press(int k) {
    pressed = Button(k);
    QTest::mousePress(pressed, Qt::LeftButton, {}, QPoint(24, 23));
  }
  void MoveTo(QPoint inWindow) { QTest::mouseMove(pressed, pressed->mapFrom(window.get(), inWindow)); }
  void Release(QPoint inWindow) {
    QTest::mouseRelease(pressed, Qt::LeftButton, {}, pressed->mapFrom(window.get(), inWindow));
  }

  TProgramDir dir;
  TStartRecorder starts;
  ScopedOverride<IProgramStarter> seam{starts};
  std::unique_ptr<TMainWindowDlg> window;
  QPointer<QWidget> pressed;
};

QStringList Numbered(std::initializer_list<int> order) {
  QStringList entries;
  for (int k : order) {
    entries << QStringLiteral("Entry %1#%2").arg(k).arg(k % 16);
  }
  return entries;
}

}  // namespace

class DragmoveTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // A start makes the program's directory current; the temporary one goes.
  void init() { before_ = QDir::currentPath(); }
  void cleanup() {
    QDir::setCurrent(before_);
    const QString left = CheckNoLeftovers();
    QVERIFY2(left.isEmpty(), qPrintable(left));
  }

  void theFirstButtonDroppedOnTheThirdTakesItsPlace() {
    TDragFixture fx(5);
    fx.Press(1);
    fx.MoveTo(fx.At(1) + QPoint(10, 0));
    fx.MoveTo(fx.At(3));
    QVERIFY(fx.Mark()->isVisible());
    QCOMPARE(fx.Mark()->geometry().center().x(), 3 * 48 - 1);  // behind the third button
    fx.Release(fx.At(3));
    QTRY_COMPARE(EntryList(), Numbered({2, 3, 1, 4, 5}));
    QVERIFY(fx.dir.IniText().contains("[App3]\nAppCaption=Entry 1\n"));
    QCOMPARE(fx.window->EntryButtons().size(), 5);
    QCOMPARE(fx.window->EntryButtons()[2]->toolTip(), QStringLiteral("Entry 1"));
    QVERIFY(!fx.Mark()->isVisible());
    QVERIFY(fx.starts.Files.isEmpty());  // a move is no click

    // And back: the last onto the first.
    fx.Press(5);
    fx.MoveTo(fx.At(1));
    QCOMPARE(fx.Mark()->x(), 0);
    fx.Release(fx.At(1));
    QTRY_COMPARE(EntryList(), Numbered({5, 2, 3, 1, 4}));
  }

  void movingPastTheEndScrollsTheStrip() {
    TDragFixture fx(20);
    QCOMPARE(LastVisibleEntry, int16_t(8));
    QCOMPARE(StripButtons(fx.window->MainToolBarPanel()).size(), 8);  // the rest is made as it scrolls in
    fx.Press(1);
    const QWidget* pedestal = fx.window->MainToolBarPedestal();
    const QPoint rightEnd = pedestal->mapTo(fx.window.get(), QPoint(pedestal->width() - 2, 23));
    fx.MoveTo(rightEnd);
    QTRY_VERIFY(FirstVisibleEntry >= 6);
    const QPoint middle = pedestal->mapTo(fx.window.get(), QPoint(pedestal->width() / 2, 23));
    fx.MoveTo(middle);
    const int place = fx.window->MainToolBarPanel()->mapFrom(fx.window.get(), middle).x() / 48 + 1;
    QVERIFY(place > 8);
    fx.Release(middle);
    QTRY_COMPARE(EntryList().indexOf(QStringLiteral("Entry 1#1")), place - 1);
    QCOMPARE(EntryList().size(), 20);
    QCOMPARE(FirstVisibleEntry, int16_t(1));  // rebuilt as after Change Order
  }

  void escapeOrASlipCancels() {
    TDragFixture fx(3);
    const QByteArray before = fx.dir.IniText();
    fx.Press(1);
    fx.MoveTo(fx.At(3));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(24, 23),
                           fx.Button(2)->mapToGlobal(QPoint(24, 23)));
    QApplication::sendEvent(fx.Button(2), &menu);  // a right click: no menu while moving
    QVERIFY(!fx.window->PopupMenu()->isVisible());
    QTest::keyClick(fx.Button(1), Qt::Key_Escape);
    QVERIFY(!fx.Mark()->isVisible());
    fx.MoveTo(fx.At(2));
    fx.Release(fx.At(2));
    QTest::qWait(20);
    QCOMPARE(fx.dir.IniText(), before);
    QVERIFY(fx.starts.Files.isEmpty());

    // Released just below the toolbar: within the margin, a slip that
    // neither moves nor removes.
    fx.Press(1);
    fx.MoveTo(fx.At(2));
    QVERIFY(fx.Mark()->isVisible());
    const QPoint below(fx.At(2).x(), fx.window->height() + 20);
    fx.MoveTo(below);
    QVERIFY(!fx.Mark()->isVisible());
    fx.Release(below);
    QTest::qWait(20);
    QCOMPARE(fx.dir.IniText(), before);
  }

  void aClickStillStartsTheProgram() {
    TDragFixture fx(2);
    fx.Press(2);
    fx.MoveTo(fx.At(2) + QPoint(1, 1));  // less than the drag distance
    fx.Release(fx.At(2) + QPoint(1, 1));
    QCOMPARE(fx.starts.Files, QStringList({fx.dir.Path(QStringLiteral("PROG.EXE"))}));
    QCOMPARE(EntryList(), Numbered({1, 2}));
  }

  void draggedOffTheToolbarAsksToRemove_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
  }
  void draggedOffTheToolbarAsksToRemove() {
    QFETCH(bool, yes);
    TDragFixture fx(3);
    QString asked;
    OnNextModal([&](QWidget* confirm) {
      asked = FindControl(confirm, QStringLiteral("RemoveAppLabel"))->property("text").toString();
      ClickButton(confirm, yes ? QStringLiteral("Yes_Btn") : QStringLiteral("No_Btn"));
    });
    fx.Press(2);
    const QPoint far(fx.At(2).x(), fx.window->height() + 200);
    fx.MoveTo(far);
    QVERIFY(!fx.Mark()->isVisible());
    fx.Release(far);
    QTRY_COMPARE(PendingModalAnswers(), 0);
    QCOMPARE(asked, QStringLiteral("Entry 2"));
    QTRY_COMPARE(EntryList(), yes ? Numbered({1, 3}) : Numbered({1, 2, 3}));
    QCOMPARE(fx.window->EntryButtons().size(), yes ? 2 : 3);
  }

 private:
  QString before_;
};

KD_TEST(DragmoveTest)
#include "DragmoveTest.moc"
