// Apply while the timer bar counts a connection on a port that another
// process really holds: which bar stays, which closes and which is built anew.

#include "app/SharedState.h"
#include "platform/forms/RadioGroup.h"
#include "platform/system/Comm.h"
#include "support/DialogDriver.h"
#include "support/ModalHelper.h"
#include "support/PortHolder.h"
#include "support/TestRegistry.h"
#include "timerbar/Timestat.h"
#include "toolbar/Mainwin.h"
#include "toolbar/ToolbarFixture.h"

#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

namespace {

// The toolbar of a program whose COM2 is the held pseudo-terminal.
struct TConnection {
  TProgramDir dir;
  TPortHolder holder;
  std::unique_ptr<TMainWindowDlg> window;

  explicit TConnection(int displayMode) {
    dir.Program(QStringLiteral("kdicolib.dll"));
    dir.WriteIni(dir.Entries(2, "WindowPlacement=0\n") +
                 "[Timer Bar Settings]\nTimerLagTime=0\nUseTimerBar=0\nAppCommPortSettings=COM2\n"
                 "TimerDisplayMode=" +
                 QByteArray::number(displayMode) + "\n[Ports]\nCOM2=" + holder.Path().toUtf8() + "\n");
    window = std::make_unique<TMainWindowDlg>();
    window->show();
  }
  ~TConnection() {
    window.reset();
    SetCommDevices({});
  }

  // Waits until the open bar counts.
  static bool Counting() {
    return QTest::qWaitFor([] { return OnlineCounting; }, 5000);
  }

  // Options from the bar's own menu; `user` works the dialog.
  static void OptionsFromBar(const std::function<void(QWidget*)>& user) {
    OnNextModal(user);
    static_cast<TTimeConectDlg*>(TimerBarWindow)->Options1Click(nullptr);
  }
};

void ChooseDisplay(QWidget* dialog, int item) {
  qobject_cast<TRadioGroup*>(FindControl(dialog, QStringLiteral("TimerDisplayModeRadioGroup")))
      ->Button(item)
      ->click();
}

}  // namespace

class OptionsTimerBarTest final : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() {
    const QString left = CheckNoLeftovers();
    QVERIFY2(left.isEmpty(), qPrintable(left));
  }

  // A bar the port watch opened closes on Apply in "When port is active",
  // even while it counts, and stays closed until the port was seen free.
  void WatchOpenedBarClosesInWhenPortIsActive() {
    TConnection c(1);
    QVERIFY(c.holder.Held());
    MainToolBarTimerTimer(c.window.get());
    QVERIFY(TimerBarOpen && !TimerBarOpenedByUser);
    QVERIFY(TConnection::Counting());
    TConnection::OptionsFromBar([](QWidget* dialog) { PressKey(dialog, Qt::Key_Return); });
    QVERIFY(!TimerBarOpen);
    QVERIFY(!OnlineCounting);
    MainToolBarTimerTimer(c.window.get());
    QVERIFY(!TimerBarOpen);  // still held: no automatic opening
    c.holder.LetGo();
    MainToolBarTimerTimer(c.window.get());
    QVERIFY(!TimerBarClosedByUser);
  }

  // In "Always" the same bar stays open, takes up the settings and counts on
  // without losing or doubling the time.
  void WatchOpenedBarStaysInAlwaysAndCountsOn() {
    TConnection c(1);
    MainToolBarTimerTimer(c.window.get());
    QVERIFY(TConnection::Counting());
    const QPointer<QWidget> bar = TimerBarWindow;
    QVERIFY(QTest::qWaitFor([] { return ConnectionMSec >= 500; }, 5000));
    const int32_t before = ConnectionMSec;
    TConnection::OptionsFromBar([](QWidget* dialog) {
      ChooseDisplay(dialog, 0);
      PressKey(dialog, Qt::Key_Return);
    });
    QCOMPARE(TimerDisplayMode, int16_t(0));
    QVERIFY(!bar.isNull() && TimerBarWindow == bar.data() && TimerBarOpen);
    QVERIFY(QTest::qWaitFor([&] { return OnlineCounting && ConnectionMSec > before; }, 5000));
    QVERIFY(ConnectionMSec < before + 5000);  // carried on, not doubled
  }

  // A bar the user opened is closed and a new one opened, which counts again
  // from the start of its own connection.
  void UserOpenedBarIsBuiltAnew() {
    TConnection c(0);  // "Always": the bar opens at start-up, as by the user
    QVERIFY(TimerBarOpen && TimerBarOpenedByUser);
    QVERIFY(TConnection::Counting());
    const QPointer<QWidget> old = TimerBarWindow;
    // Long enough that a carried-over count would show.
    QVERIFY(QTest::qWaitFor([] { return ConnectionMSec >= 1000; }, 5000));
    TConnection::OptionsFromBar([](QWidget* dialog) { PressKey(dialog, Qt::Key_Return); });
    QVERIFY(TimerBarOpen);
    QVERIFY(TimerBarWindow != nullptr && TimerBarWindow != old.data());
    QVERIFY(TConnection::Counting());
    QVERIFY(ConnectionMSec < 1000);  // the connection so far is not carried over
  }

  // "Use Timer Bar" unchecked: at once the watch opens nothing, even before
  // Apply (the value stays in memory after Cancel until the next load);
  // applied, the Options command closes an open bar.
  void UnusedTimerBarIsNotOpenedAndAnOpenOneCloses() {
    TConnection c(1);
    bool opened = true;
    OnNextModal([&](QWidget* dialog) {
      qobject_cast<QCheckBox*>(FindControl(dialog, QStringLiteral("UseTimerBarCheckBox")))->click();
      MainToolBarTimerTimer(c.window.get());  // the watch ticks while the dialog is up
      opened = TimerBarOpen;
      PressKey(dialog, Qt::Key_Escape);
    });
    c.window->OptionsSpeedButtonClick(nullptr);
    QVERIFY(!opened);
    QVERIFY(!TimerBarOpen);

    UseTimerBar = 0;
    MainToolBarTimerTimer(c.window.get());
    QVERIFY(TimerBarOpen);
    OnNextModal([](QWidget* dialog) {
      qobject_cast<QCheckBox*>(FindControl(dialog, QStringLiteral("UseTimerBarCheckBox")))->click();
      PressKey(dialog, Qt::Key_Return);
    });
    c.window->OptionsSpeedButtonClick(nullptr);
    QVERIFY(!TimerBarOpen);
  }
};

KD_TEST(OptionsTimerBarTest)
#include "OptionsTimerBarTest.moc"
