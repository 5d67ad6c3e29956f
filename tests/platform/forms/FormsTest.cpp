/*
 * Checks how windows behave: modal dialogs and their keys, closing, outer rectangles and
 * placement, painting on request, stay on top, and which form counts as active. A modal test hands
 * its steps to OnNextModal before it calls ShowModal, because that call does not return until the
 * dialog has ended. Placement tests use fixed screen figures, so the expected positions do not
 * depend on the monitor. After each test, cleanup() fails it if CheckNoLeftovers() reports
 * something.
 */
#include "platform/base/Seam.h"
#include "platform/forms/Application.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Timer.h"
#include "platform/system/Metrics.h"
#include "support/ModalHelper.h"
#include "support/TestRegistry.h"

#include <QtTest/qtestspontaneevent.h>
#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

namespace {

// A dialog with an edit and OK / Cancel buttons that set the result.
class TSmallDialog final : public QDialog {
 public:
  explicit TSmallDialog(QWidget* owner = nullptr) : QDialog(owner) {
    auto* layout = new QVBoxLayout(this);
    Edit = new QLineEdit(this);
    // The object names are what ClickButton and TypeInto are given to find the widgets.
    Edit->setObjectName(QStringLiteral("Edit1"));
    Ok = new QPushButton(QStringLiteral("OK"), this);
    Ok->setObjectName(QStringLiteral("OK_Btn"));
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel_Btn"));
    layout->addWidget(Edit);
    layout->addWidget(Ok);
    layout->addWidget(Cancel);
    // The results 1 and 7 tell the buttons apart, and both differ from the 0 that
    // QDialog::reject() gives.
    connect(Ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(Cancel, &QPushButton::clicked, this, [this] { done(7); });
  }
  QLineEdit* Edit;
  QPushButton* Ok;
  QPushButton* Cancel;
};

// Counts paint events as they are delivered, so a test can tell an update that is still queued
// from one that was painted.
class TPaintCounter final : public QWidget {
 public:
  int Paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    ++Paints;
    QPainter(this).fillRect(rect(), Qt::gray);
  }
};

// A close as the window manager asks for it (its close box, Alt+F4): a
// spontaneous close event.
void AskToClose(QWidget& window) {
  QCloseEvent close;
  QSpontaneKeyEvent::setSpontaneous(&close);
  // Calls notify() directly because sendEvent() would clear the spontaneous mark set above.
  QCoreApplication::instance()->notify(&window, &close);
  if (close.isAccepted()) {
    window.hide();  // what the window system does with an accepted close
  }
}

}  // namespace

class FormsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { Application().Reset(); }
  void cleanup() {
    const QString left = CheckNoLeftovers();
    QVERIFY2(left.isEmpty(), qPrintable(left));
  }

  // Timers keep ticking in the loops of nested modal dialogs.
  void modalLoopsNestAndTimersRun() {
    TTimer timer;
    timer.SetInterval(5);
    int ticks = 0;
    timer.SetOnTimer([&](QObject*) { ++ticks; });

    TSmallDialog outer;
    int innerResult = -1;
    int ticksInInner = 0;
    // Runs inside the outer dialog's loop and opens the second dialog there. ShowModal(inner)
    // blocks until Cancel gives 7, and only then is the outer OK clicked, giving 1.
    OnNextModal([&](QWidget* dialog) {
      QCOMPARE(dialog, &outer);
      TSmallDialog inner(&outer);
      OnNextModal([&](QWidget* innerDialog) {
        // Taken inside the inner dialog, so ticks from before it opened do not count towards the
        // three.
        const int start = ticks;
        QTRY_VERIFY(ticks >= start + 3);
        ticksInInner = ticks - start;
        ClickButton(innerDialog, QStringLiteral("Cancel_Btn"));
      });
      innerResult = ShowModal(inner);
      ClickButton(dialog, QStringLiteral("OK_Btn"));
    });
    QCOMPARE(ShowModal(outer), 1);
    QCOMPARE(innerResult, 7);
    QVERIFY(ticksInInner >= 3);
  }

  void enterAndEscape() {
    {
      TSmallDialog dialog;
      SetDefaultButton(dialog.Ok);
      SetCancelButton(dialog, dialog.Cancel);
      OnNextModal([](QWidget* d) {
        TypeInto(d, QStringLiteral("Edit1"), QStringLiteral("abc"));
        PressKey(d, Qt::Key_Return);
      });
      QCOMPARE(ShowModal(dialog), 1);  // Enter in the edit clicked the default button
      QCOMPARE(dialog.Edit->text(), QStringLiteral("abc"));
    }
    {
      TSmallDialog dialog;
      SetCancelButton(dialog, dialog.Cancel);
      OnNextModal([](QWidget* d) { PressKey(d, Qt::Key_Escape); });
      QCOMPARE(ShowModal(dialog), 7);  // Escape clicked the cancel button
    }
    {
      TSmallDialog dialog;
      DisableEscape(dialog);
      bool stillOpen = false;
      OnNextModal([&](QWidget* d) {
        PressKey(d, Qt::Key_Escape);
        // Noted before OK is clicked, since the dialog is closed by the time ShowModal returns.
        // Without that click the loop would not end.
        stillOpen = d->isVisible();
        ClickButton(d, QStringLiteral("OK_Btn"));
      });
      QCOMPARE(ShowModal(dialog), 1);
      QVERIFY(stillOpen);
    }
  }

  void withoutBorderIconsOnlyOurCodeCloses() {
    TSmallDialog dialog;
    SetBorderIcons(dialog, 0);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowSystemMenuHint));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The same dialog refuses a spontaneous close and obeys close() called by the program, so the
    // mark on the event decides.
    AskToClose(dialog);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.close());
    QVERIFY(!dialog.isVisible());

    QWidget toolbar;
    SetBorderIcons(toolbar, biSystemMenu | biMinimize);
    QVERIFY(toolbar.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(toolbar.windowFlags() & Qt::WindowMaximizeButtonHint));
    toolbar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&toolbar));
    // With the system menu present, a close asked for by the user goes through.
    AskToClose(toolbar);
    QVERIFY(!toolbar.isVisible());
  }

  void outerRectangleAndCentring() {
    // Declared before the override, so that the figures outlive their use.
    TFixedMetrics metrics(640, 480);
    ScopedOverride<ISystemMetrics> use(metrics);
    QWidget form;
    // Before the window is shown its frame is unknown: outer = client.
    MoveWindow(&form, 5, 6, 458, 90, true);
    // A TRect holds edges, not sizes: right is 5 + 458 = 463 and bottom is 6 + 90 = 96.
    QCOMPARE(GetWindowRect(&form), (TRect{5, 6, 463, 96}));
    QCOMPARE(form.size(), QSize(458, 90));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Shown, the frame counts: the client area is what is left inside it.
    const QMargins frame = form.windowHandle()->frameMargins();
    MoveWindow(&form, 5, 6, 458, 90, true);
    QCOMPARE(GetWindowRect(&form), (TRect{5, 6, 463, 96}));
    QCOMPARE(form.width(), 458 - frame.left() - frame.right());
    CenterOnScreen(form);
    // (640 - 458) / 2 = 91 and (480 - 90) / 2 = 195; adding the outer size gives 549 and 285.
    QCOMPARE(GetWindowRect(&form), (TRect{91, 195, 549, 285}));
    metrics.Set(SM_XPRIMARYSCREEN, 1280).Set(SM_YPRIMARYSCREEN, 24);  // right of another monitor
    CenterOnScreen(form);
    // The same centring, moved by the origin of the primary screen: 1280 + 91 = 1371 and 24 + 195
    // = 219.
    QCOMPARE(GetWindowRect(&form), (TRect{1371, 219, 1829, 309}));
    metrics.Set(SM_XPRIMARYSCREEN, 0).Set(SM_YPRIMARYSCREEN, 0);

    auto* child = new QWidget(&form);
    // A child is placed in its parent's coordinates, while GetWindowRect answers in screen
    // coordinates, which is why the parent's position is added below.
    MoveWindow(child, 10, 20, 30, 40, false);
    QCOMPARE(child->geometry(), QRect(10, 20, 30, 40));
    const TRect onScreen = GetWindowRect(child);
    QCOMPARE(onScreen.Left, form.geometry().x() + 10);
    QCOMPARE(onScreen.Height(), 40);
    QCOMPARE(GetClientRect(child), (TRect{0, 0, 30, 40}));
    // A null window gives an empty rectangle.
    QCOMPARE(GetWindowRect(nullptr), TRect{});
    // Positions left of the screen are kept as given, not pulled back into view.
    MoveWindow(&form, -100, 1, 458, 90, false);
    QCOMPARE(GetWindowRect(&form).Left, -100);
  }

  // Placed before it is shown, a window gets its frame later; one placed in a
  // corner or the centre stays there with its frame.
  void placementsSurviveTheFrameArriving_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("keeps");
    QTest::addColumn<QPoint>("origin");  // of the primary screen
    // The second origin is that of a primary screen that does not start at zero, which catches
    // sums that leave the origin out.
    for (const QPoint origin : {QPoint(0, 0), QPoint(1280, 24)}) {
      const QByteArray where = origin.isNull() ? "" : " beside another monitor";
      const int left = origin.x();
      const int top = origin.y();
      QTest::newRow("top-left" + where) << left + 1 << top + 1 << "left top" << origin;
      // On the first screen this is 640 - 458 = 182 across and 480 - 90 = 390 down, so the window
      // without its frame just touches both edges.
      QTest::newRow("bottom-right" + where) << left + 640 - 458 << top + 480 - 90 << "right bottom" << origin;
      QTest::newRow("bottom-left" + where) << left + 1 << top + 480 - 90 << "left bottom" << origin;
      QTest::newRow("centre" + where) << left + (640 - 458) / 2 << top + (480 - 90) / 2 << "centre" << origin;
    }
  }
  void placementsSurviveTheFrameArriving() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QString, keeps);
    QFETCH(QPoint, origin);
    TFixedMetrics metrics(640, 480);
    metrics.Set(SM_XPRIMARYSCREEN, origin.x()).Set(SM_YPRIMARYSCREEN, origin.y());
    ScopedOverride<ISystemMetrics> use(metrics);
    QWidget form;
    MoveWindow(&form, x, y, 458, 90, true);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Without a frame the window would not grow, and the checks below would show nothing.
    QVERIFY(!form.windowHandle()->frameMargins().isNull());
    // The test takes the absence of this child object as the sign that the placement has been
    // settled for the frame.
    QTRY_VERIFY(form.findChild<QObject*>(QStringLiteral("kd_frame_arrival")) == nullptr);
    const TRect outer = GetWindowRect(&form);
    QCOMPARE(form.size(), QSize(458, 90));  // the client keeps its size
    // Just the edges named in the row are checked. The client keeps its size and the frame adds to
    // the outside, so the opposite edges have to move.
    if (keeps.contains("left")) QCOMPARE(outer.Left, origin.x() + 1);
    if (keeps.contains("top")) QCOMPARE(outer.Top, origin.y() + 1);
    if (keeps.contains("right")) QCOMPARE(outer.Right, origin.x() + 640);
    if (keeps.contains("bottom")) QCOMPARE(outer.Bottom, origin.y() + 480);
    if (keeps == "centre") {
      // The outer width includes the frame, so it is the framed window that is centred: an outer
      // width of 470 would give (640 - 470) / 2 = 85.
      QCOMPARE(outer.Left, origin.x() + (640 - outer.Width()) / 2);
      QCOMPARE(outer.Top, origin.y() + (480 - outer.Height()) / 2);
    }
  }

  void updateWindowPaintsOnlyWhatIsInvalid() {
    TPaintCounter form;
    form.resize(100, 60);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(form.Paints > 0);
    // Lets late paints from showing the window arrive before the count is taken as the starting
    // point.
    QTest::qWait(20);
    const int painted = form.Paints;
    UpdateWindow(&form);
    QCOMPARE(form.Paints, painted);  // nothing invalid, nothing painted
    form.update(QRect(0, 0, 10, 10));
    // update() merely marks the area and leaves the painting for later; this call has to do it
    // before it returns.
    UpdateWindow(&form);
    QCOMPARE(form.Paints, painted + 1);  // at once, not in a later pass
    UpdateWindow(&form);
    QCOMPARE(form.Paints, painted + 1);
  }

  void stayOnTopAndStartMinimised() {
    QWidget form;
    form.move(40, 50);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QPoint at = form.pos();
    SetStayOnTop(form, true);
    QVERIFY(IsStayOnTop(form));
    QVERIFY(form.isVisible());
    // Qt hides a widget when its window flags change, so both visibility and position are checked
    // after the switch.
    QCOMPARE(form.pos(), at);
    SetStayOnTop(form, false);
    QVERIFY(!IsStayOnTop(form));
    QVERIFY(form.isVisible());

    QWidget iconic;
    // Called before show(), so the window comes up minimised at once.
    SetStartMinimized(iconic);
    iconic.show();
    QVERIFY(IsIconic(&iconic));
  }

  // Activate and deactivate run only when the focus moves between our windows.
  void activationFollowsTheProgramsActiveWindow() {
    QStringList log;
    QWidget a;
    QWidget b;
    a.setWindowTitle(QStringLiteral("A"));
    b.setWindowTitle(QStringLiteral("B"));
    // The log takes a plus for activate and a minus for deactivate, so one list shows both the
    // calls and their order.
    SetFormActivation(
        &a, [&] { log << "A+"; }, [&] { log << "A-"; });
    SetFormActivation(
        &b, [&] { log << "B+"; }, [&] { log << "B-"; });
    a.show();
    a.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&a));
    QTRY_COMPARE(ActiveForm(), &a);
    // Drops what the first activation logged, so the comparisons start from a form that is already
    // active.
    log.clear();

    b.show();
    b.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&b));
    // The old form is deactivated before the new one is activated.
    QCOMPARE(log, (QStringList{"A-", "B+"}));

    // Away to another program and straight back: nothing.
    FocusMovedTo(nullptr);
    // Null stands for the focus leaving the program. B is not told at that point, so coming back
    // to it has nothing to undo.
    FocusMovedTo(&b);
    QCOMPARE(log, (QStringList{"A-", "B+"}));

    // Away, then back by clicking the other window of ours.
    FocusMovedTo(nullptr);
    a.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&a));
    // B- appears only now, when another of our windows has taken over, and not when the focus left
    // the program.
    QCOMPARE(log, (QStringList{"A-", "B+", "B-", "A+"}));

    // The help viewer stands for another program.
    QWidget help;
    // Marked as outside, this window counts like another program although it belongs to ours:
    // going to it and back logs nothing.
    SetOutsideProgram(help);
    help.show();
    help.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&help));
    a.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&a));
    QCOMPARE(log, (QStringList{"A-", "B+", "B-", "A+"}));
    help.close();

    // A dialog the form opens takes the activation and gives it back.
    log.clear();
    TSmallDialog dialog(&a);
    OnNextModal([&](QWidget* d) {
      QTRY_COMPARE(ActiveForm(), d);
      ClickButton(d, QStringLiteral("OK_Btn"));
    });
    ShowModal(dialog);
    QTRY_COMPARE(ActiveForm(), &a);
    // The dialog has no handlers of its own, so just the form's two entries appear.
    QCOMPARE(log, (QStringList{"A-", "A+"}));

    // A pop-up menu over the form leaves it active.
    log.clear();
    QMenu menu(&a);
    menu.addAction(QStringLiteral("Options"));
    menu.popup(a.geometry().center());
    // Gives activation changes caused by the menu time to arrive; without the wait the empty log
    // would prove little.
    QTest::qWait(20);
    menu.close();
    QTest::qWait(20);
    QCOMPARE(log, QStringList());
  }

  // Handlers set, cleared and set again keep one watch on the form, and
  // still go with it.
  void activationHandlersSetAgainKeepOneWatch() {
    struct TWatched final : QWidget {
      int Watches() const { return receivers(SIGNAL(destroyed(QObject*))); }
    };
    auto form = std::make_unique<TWatched>();
    const int before = form->Watches();
    int runs = 0;
    for (int i = 0; i < 20; ++i) {
      // An empty function is allowed for either handler. With both empty, as in the third call,
      // the form's handlers are cleared.
      SetFormActivation(form.get(), [&] { ++runs; }, {});
      SetFormActivation(form.get(), [&] { ++runs; }, {});
      SetFormActivation(form.get(), {}, {});
    }
    SetFormActivation(form.get(), [&] { ++runs; }, {});
    QCOMPARE(form->Watches(), before + 1);
    // Called directly, so the form need not be shown. One run shows that the handlers replaced
    // earlier are gone.
    FocusMovedTo(form.get());
    QCOMPARE(runs, 1);
    form.reset();
    QWidget other;
    // The form last active has been destroyed, so this move must not try to call it.
    FocusMovedTo(&other);  // the handlers went with the form
    QCOMPARE(runs, 1);
  }
};

KD_TEST(FormsTest)
#include "FormsTest.moc"
