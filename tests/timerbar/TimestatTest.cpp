#include "../toolbar/ToolbarFixture.h"
#include "TimerbarFakes.h"
#include "app/SharedState.h"
#include "platform/forms/Application.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/RadioGroup.h"
#include "platform/forms/Timer.h"
#include "support/DialogDriver.h"
#include "support/ModalHelper.h"
#include "support/TestRegistry.h"
#include "timerbar/Graflite.h"
#include "timerbar/PanClock.h"
#include "timerbar/Timestat.h"
#include "toolbar/Mainwin.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

#include <memory>
#include <optional>

namespace {

constexpr int kWait = 6000;

QByteArray TimerSettings(int displayMode, int resetMode, int lag) {
  return "[Timer Bar Settings]\nTimerDisplayMode=" + QByteArray::number(displayMode) +
         "\nTimerBarCounterResetMode=" + QByteArray::number(resetMode) +
         "\nTimerLagTime=" + QByteArray::number(lag) + "\nAppCommPortSettings=COM3\n";
}

TTimeConectDlg* Bar() { return qobject_cast<TTimeConectDlg*>(TimerBarWindow); }

QAction* Item(QWidget* window, const char* name) {
  return window->findChild<QAction*>(QString::fromLatin1(name));
}

int32_t StoredLastMSec(const TProgramDir& dir) {
  const QByteArray text = dir.IniText();
  const qsizetype at = text.indexOf("LastMSec=");
  if (at < 0) {
    return -1;
  }
  return text.mid(at + 9, text.indexOf('\n', at) - at - 9).trimmed().toInt();
}

// Counts the ticks of the toolbar's port watch, so that a test can wait
// until the watch has looked instead of sleeping past it.
class TWatchTicks {
 public:
  explicit TWatchTicks(QWidget& toolbar) {
    auto* timer = toolbar.findChild<TTimer*>(QStringLiteral("MainToolBarTimer"));
    if (timer == nullptr) qFatal("no port watch");
    const auto handler = timer->OnTimer();
    timer->SetOnTimer([handler, count = count_](QObject* sender) {
      handler(sender);
      ++*count;
    });
  }
  int Count() const { return *count_; }

 private:
  std::shared_ptr<int> count_ = std::make_shared<int>(0);
};

bool Counting(const TTimeConectDlg* bar) {
  return bar != nullptr && bar->GreenLightShape()->ActiveLight() == TGraphicLight::alGreen;
}

// Every test here has the fakes of the services and a toolbar window.
struct TTimerBarRig {
  explicit TTimerBarRig(const QByteArray& ini) {
    dir.WriteIni(ini);
    window.emplace();
    window->show();
  }
  ~TTimerBarRig() {
    window.reset();
    Application().Reset();
  }
  void Restart() {
    window.reset();
    InitSharedState();
    window.emplace();
    window->show();
  }

  TProgramDir dir;
  TTestClock clock;
  TTestPorts ports;
  TTestResources resources;
  std::optional<TMainWindowDlg> window;
};

}  // namespace

class TimestatTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { InitSharedState(); }

  void counterText_data() {
    QTest::addColumn<int>("msec");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "00:00:00";
    QTest::newRow("just under a minute") << 59'999 << "00:00:59";
    QTest::newRow("mixed") << 3'723'999 << "01:02:03";
    QTest::newRow("an hour") << 3'600'000 << "01:00:00";
    QTest::newRow("hours do not wrap") << 360'000'000 << "100:00:00";
    QTest::newRow("largest") << 2'147'483'647 << "596:31:23";
  }
  void counterText() {
    QFETCH(int, msec);
    QFETCH(QString, text);
    QCOMPARE(CounterText(msec), text);
  }

  void theFormAsDesigned() {
    TTimerBarRig rig(TimerSettings(0, 1, 0));
    TTimeConectDlg* bar = Bar();
    QVERIFY(bar != nullptr);
    QCOMPARE(bar->size(), QSize(228, 19));
    QCOMPARE(bar->CurrentTimeStatPanelClock()->geometry(), QRect(0, 0, 188, 19));
    QCOMPARE(bar->CurrentTimeStatPanelClock()->PanelMode(), TPanelClock::pmResources);
    QCOMPARE(bar->CurrentTimeStatPanelClock()->Hint(), QStringLiteral("Current system resources."));
    QVERIFY(!bar->CurrentTimeStatPanelClock()->AllowClick());
    QCOMPARE(bar->GreenLightShape()->geometry(), QRect(188, 0, 17, 17));
    QCOMPARE(bar->RedLightShape()->geometry(), QRect(208, 0, 17, 17));
    QCOMPARE(bar->GreenLightShape()->toolTip(), QStringLiteral("Port is active."));
    QStringList items;
    for (const QAction* action : bar->PopupMenu1()->actions()) {
      items << action->objectName() + QLatin1Char('=') +
                   (action->isSeparator() ? QStringLiteral("-") : action->text()) +
                   (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
    // Always shown: the bar cannot be closed; manual reset: it can be reset.
    QCOMPARE(items, QStringList({"CloseTimerBar1=Close Timer Bar (off)", "Options1=Options",
                                 "ResetTimer1=Reset Timer", "N2=-", "ExitKelpdock1=Exit Kelpdock"}));
    QCOMPARE(bar->windowTitle(), QStringLiteral("00:00:00"));
  }

  // A timer font larger than the default: every reading, at its widest,
  // fits inside its section, and the bar grows with the panel, the lights at
  // its right.
  void aLargerFontGrowsThePanel_data() {
    QTest::addColumn<QByteArray>("font");
    QTest::newRow("12 point") << QByteArray("TimerFontSize=12\n");
    QTest::newRow("16 point bold") << QByteArray("TimerFontSize=16\nTimerFontStyle=Bold\n");
  }
  void aLargerFontGrowsThePanel() {
    QFETCH(QByteArray, font);
    TTimerBarRig rig(TimerSettings(0, 1, 0) + font);
    TTimeConectDlg* bar = Bar();
    TPanelClock* panel = bar->CurrentTimeStatPanelClock();
    QVERIFY(panel->width() > 188);
    const QFontMetrics metrics(panel->Font().ToQFont());
    const int section = (panel->width() - 3 * panel->Space()) / 3 - 2 * panel->BevelWidth();
    for (const char* label : {"GDI:", "SYS:", "USR:"}) {
      QVERIFY2(metrics.horizontalAdvance(QString::fromLatin1(label) + "100%") <= section, label);
    }
    QVERIFY(panel->height() >= metrics.height() + 2 * panel->BevelWidth());
    QCOMPARE(bar->size(), QSize(panel->width() + 40, panel->height()));
    QCOMPARE(bar->GreenLightShape()->x(), panel->width());
    QCOMPARE(bar->RedLightShape()->x(), panel->width() + 20);
  }

  void startUpOpensTheBarAndSetsTheToolbarItems_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("showEnabled");
    QTest::addColumn<bool>("closeEnabled");
    QTest::newRow("always shown") << TimerSettings(0, 0, 0) << true << false << false;
    QTest::newRow("while busy") << TimerSettings(1, 0, 0) << false << true << false;
    QTest::newRow("not in use") << TimerSettings(0, 0, 0) + "UseTimerBar=1\n" << false << false << false;
  }
  void startUpOpensTheBarAndSetsTheToolbarItems() {
    QFETCH(QByteArray, ini);
    QFETCH(bool, open);
    QFETCH(bool, showEnabled);
    QFETCH(bool, closeEnabled);
    TTimerBarRig rig(ini);
    QCOMPARE(TimerBarOpen, open);
    QCOMPARE(Bar() != nullptr, open);
    QCOMPARE(Item(&*rig.window, "ShowTimerBar1")->isEnabled(), showEnabled);
    QCOMPARE(Item(&*rig.window, "CloseTimerBar1")->isEnabled(), closeEnabled);
    if (!open) {
      // A busy port opens no bar while the bar is not in use; with it in use
      // the watch opens it.
      rig.ports.Busy = true;
      const int probes = rig.ports.Probes;
      TWatchTicks ticks(*rig.window);
      QTRY_VERIFY_WITH_TIMEOUT(ticks.Count() >= 1, kWait);
      QVERIFY(rig.ports.Probes > probes);
      QCOMPARE(TimerBarOpen, UseTimerBar == 0);
    }
  }

  // Automatic reset, lag 0, shown while busy: the watch opens the bar, the
  // bar counts from its first busy probe and blinks, and once the port is
  // free the bar closes again with nothing stored.
  void automaticModeCountsEachConnectionFromZero() {
    TTimerBarRig rig(TimerSettings(1, 0, 0) + "LastMSec=5000\n");
    QVERIFY(Bar() == nullptr);
    rig.ports.Busy = true;
    QTRY_VERIFY_WITH_TIMEOUT(Counting(Bar()), kWait);
    QPointer<TTimeConectDlg> bar = Bar();
    QVERIFY(!TimerBarOpenedByUser);
    QCOMPARE(rig.ports.LastName, QStringLiteral("COM3"));
    QCOMPARE(bar->windowTitle(), QStringLiteral("00:00:00"));
    QCOMPARE(bar->RedLightShape()->ActiveLight(), TGraphicLight::alGray);
    QVERIFY(Item(&*rig.window, "CloseTimerBar1")->isEnabled());
    QVERIFY(!Item(&*rig.window, "ShowTimerBar1")->isEnabled());

    // The counter moves only when the light comes on, once a second.
    rig.clock->Advance(2400);
    QTRY_COMPARE_WITH_TIMEOUT(bar->windowTitle(), QStringLiteral("00:00:02"), kWait);
    QVERIFY(!bar->GreenLightShape()->DarkLite());
    QCOMPARE(Application().Title(), QStringLiteral("00:00:02"));
    rig.clock->Advance(1000);
    QTRY_VERIFY_WITH_TIMEOUT(bar->GreenLightShape()->DarkLite(), kWait);
    QCOMPARE(bar->windowTitle(), QStringLiteral("00:00:02"));  // dark: no new reading
    QTRY_COMPARE_WITH_TIMEOUT(bar->windowTitle(), QStringLiteral("00:00:03"), kWait);

    rig.ports.Busy = false;
    QTRY_VERIFY_WITH_TIMEOUT(!TimerBarOpen, kWait);
    QCOMPARE(StoredLastMSec(rig.dir), 0);
    QCOMPARE(Application().Title(), ProductTitle.str());
    QCOMPARE(ConnectionMSec, 3400);
    QTRY_VERIFY(bar == nullptr);  // a closed bar is gone
    QVERIFY(!Item(&*rig.window, "CloseTimerBar1")->isEnabled());
    QVERIFY(Item(&*rig.window, "ShowTimerBar1")->isEnabled());
    QCOMPARE(rig.ports.Unreleased, 0);  // every free probe was released
  }

  // Manual reset, always shown: connections add up across restarts; Reset
  // answered No keeps the total, Yes clears it.
  // On a counting tick the caption is set while the lamp is still dark: it
  // goes out before the lamp's repaint waits for the X server, so that the
  // server's answers to both come back together.
  void aCountingTickSetsTheCaptionBeforeTheLampLights() {
    TTimerBarRig rig(TimerSettings(1, 0, 0));
    rig.ports.Busy = true;
    QTRY_VERIFY_WITH_TIMEOUT(Counting(Bar()), kWait);
    TTimeConectDlg* bar = Bar();
    struct TLampAtCaption final : QObject {
      bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowTitleChange) {
          darkAtCaption << static_cast<TTimeConectDlg*>(watched)->GreenLightShape()->DarkLite();
        }
        return false;
      }
      QList<bool> darkAtCaption;
    } lamp;
    bar->installEventFilter(&lamp);
    for (int second = 0; second < 3; ++second) {
      const qsizetype seen = lamp.darkAtCaption.size();
      rig.clock->Advance(1000);
      QTRY_VERIFY_WITH_TIMEOUT(lamp.darkAtCaption.size() > seen, kWait);
      QTRY_VERIFY_WITH_TIMEOUT(!bar->GreenLightShape()->DarkLite(), kWait);
    }
    QCOMPARE(lamp.darkAtCaption, QList<bool>(lamp.darkAtCaption.size(), true));
  }

  void manualModeAddsUpAcrossRestartsUntilReset() {
    TTimerBarRig rig(TimerSettings(0, 1, 0) + "LastMSec=60000\n");
    QCOMPARE(Bar()->windowTitle(), QStringLiteral("00:01:00"));
    rig.ports.Busy = true;
    QTRY_VERIFY_WITH_TIMEOUT(Counting(Bar()), kWait);
    rig.clock->Advance(4002);
    QTRY_COMPARE_WITH_TIMEOUT(Bar()->windowTitle(), QStringLiteral("00:01:04"), kWait);
    rig.ports.Busy = false;
    QTRY_COMPARE_WITH_TIMEOUT(Bar()->RedLightShape()->ActiveLight(), TGraphicLight::alRed, kWait);
    QCOMPARE(StoredLastMSec(rig.dir), 64002);                    // exact
    QCOMPARE(Bar()->windowTitle(), QStringLiteral("00:01:04"));  // free: the stored total
    QVERIFY(TimerBarOpen);                                       // always shown

    rig.Restart();
    QCOMPARE(Bar()->windowTitle(), QStringLiteral("00:01:04"));
    rig.ports.Busy = true;
    QTRY_VERIFY_WITH_TIMEOUT(Counting(Bar()), kWait);
    rig.clock->Advance(2000);
    QTRY_COMPARE_WITH_TIMEOUT(Bar()->windowTitle(), QStringLiteral("00:01:06"), kWait);

    // No: nothing changes, the count goes on.
    OnNextModal([](QWidget* dialog) {
      QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("PromptLabel"))->text(),
               QStringLiteral("Are you sure you want to reset the counter?"));
      QCOMPARE(dialog->windowTitle(), QStringLiteral("Kelpdock v1.2"));
      ClickButton(dialog, QStringLiteral("No_Btn"));
    });
    Item(Bar(), "ResetTimer1")->trigger();
    QCOMPARE(DialogChoice, int16_t(0));
    QCOMPARE(StoredLastMSec(rig.dir), 64002);
    QCOMPARE(CounterBaseMSec, 64002);

    // Yes: zero at once, and the running connection counts on from zero.
    OnNextModal([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("Yes_Btn")); });
    Item(Bar(), "ResetTimer1")->trigger();
    QCOMPARE(Bar()->windowTitle(), QStringLiteral("00:00:00"));
    QCOMPARE(StoredLastMSec(rig.dir), 0);
    rig.clock->Advance(5000);
    QTRY_COMPARE_WITH_TIMEOUT(Bar()->windowTitle(), QStringLiteral("00:00:05"), kWait);
    rig.ports.Busy = false;
    QTRY_COMPARE_WITH_TIMEOUT(StoredLastMSec(rig.dir), 5000, kWait);
  }

  // Once a connection has ended, and at start, the caption is the stored
  // total to the millisecond (only a running count is rounded); a negative
  // stored total, edited by hand, counts as 0 and is logged.
  void theCaptionShowsTheStoredTotalExactly() {
    const char* negative =
        "kelpdock: LastMSec=-1000 in [Timer Bar Settings] is negative; the counter starts from 0";
    QTest::ignoreMessage(QtWarningMsg, negative);  // at start
    TTimerBarRig rig(TimerSettings(0, 1, 0) + "LastMSec=-1000\n");
    QCOMPARE(Bar()->windowTitle(), QStringLiteral("00:00:00"));
    QTest::ignoreMessage(QtWarningMsg, negative);  // as the connection begins
    rig.ports.Busy = true;
    QTRY_VERIFY_WITH_TIMEOUT(Counting(Bar()), kWait);
    rig.clock->Advance(7501);
    QTRY_COMPARE_WITH_TIMEOUT(Bar()->windowTitle(), QStringLiteral("00:00:08"), kWait);  // running: rounded
    rig.ports.Busy = false;
    QTRY_COMPARE_WITH_TIMEOUT(StoredLastMSec(rig.dir), 7501, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(Bar()->windowTitle(), QStringLiteral("00:00:07"), kWait);
    rig.Restart();
    QCOMPARE(Bar()->windowTitle(), QStringLiteral("00:00:07"));
  }

  // Busy for less than the lag: nothing is counted, but the lag timer still
  // fires, so the next busy period counts from its first probe.
  void busyShorterThanTheLagCountsNothing() {
    TTimerBarRig rig(TimerSettings(0, 1, 1));
    TTimeConectDlg* bar = Bar();
    QTRY_COMPARE_WITH_TIMEOUT(bar->RedLightShape()->ActiveLight(), TGraphicLight::alRed, kWait);
    rig.ports.Busy = true;
    QTRY_COMPARE_WITH_TIMEOUT(bar->RedLightShape()->ActiveLight(), TGraphicLight::alGray, kWait);
    QVERIFY(bar->LagTimer()->IsRunning());
    QCOMPARE(bar->GreenLightShape()->ActiveLight(), TGraphicLight::alGray);  // waiting
    rig.ports.Busy = false;
    QTRY_COMPARE_WITH_TIMEOUT(bar->RedLightShape()->ActiveLight(), TGraphicLight::alRed, kWait);
    QVERIFY(!OnlineCounting);
    QTRY_VERIFY_WITH_TIMEOUT(LagElapsed, kWait);
    QCOMPARE(StoredLastMSec(rig.dir), -1);  // never written

    rig.ports.Busy = true;
    QTRY_VERIFY_WITH_TIMEOUT(Counting(bar), 800);  // the very next probe
  }

  // A bar closed while busy stays closed until the watch has seen the port
  // free; the cut connection adds nothing.
  void closingWhileBusyDropsTheConnection() {
    TTimerBarRig rig(TimerSettings(1, 1, 0) + "LastMSec=1000\n");
    rig.ports.Busy = true;
    QTRY_VERIFY_WITH_TIMEOUT(Counting(Bar()), kWait);
    rig.clock->Advance(2998);  // read a hair before the second: shown as the second
    QTRY_COMPARE_WITH_TIMEOUT(Bar()->windowTitle(), QStringLiteral("00:00:04"), kWait);

    Item(Bar(), "CloseTimerBar1")->trigger();
    QVERIFY(!TimerBarOpen);
    QVERIFY(!OnlineCounting);
    QVERIFY(TimerBarClosedByUser);
    const int probes = rig.ports.Probes;
    TWatchTicks ticks(*rig.window);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.Count() >= 1, kWait);  // a busy watch tick
    QVERIFY(rig.ports.Probes > probes);
    QVERIFY(!TimerBarOpen);
    QCOMPARE(StoredLastMSec(rig.dir), 1000);

    rig.ports.Busy = false;
    QTRY_VERIFY_WITH_TIMEOUT(!TimerBarClosedByUser, kWait);
    rig.ports.Busy = true;
    QTRY_VERIFY_WITH_TIMEOUT(Counting(Bar()), kWait);
    QCOMPARE(Bar()->windowTitle(), QStringLiteral("00:00:01"));  // from the stored total
  }

  // Opened by the command, the bar stays when the port is free; the watch
  // only closes a bar it opened.
  void aBarOpenedByTheUserStaysOpen() {
    TTimerBarRig rig(TimerSettings(1, 0, 0));
    Item(&*rig.window, "ShowTimerBar1")->trigger();
    QVERIFY(TimerBarOpenedByUser);
    QVERIFY(Bar() != nullptr);
    rig.ports.Busy = true;
    QTRY_VERIFY_WITH_TIMEOUT(Counting(Bar()), kWait);
    rig.ports.Busy = false;
    QTRY_COMPARE_WITH_TIMEOUT(Bar()->RedLightShape()->ActiveLight(), TGraphicLight::alRed, kWait);
    const int probes = rig.ports.Probes;
    TWatchTicks ticks(*rig.window);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.Count() >= 1, kWait);  // a free watch tick
    QVERIFY(rig.ports.Probes > probes);
    QVERIFY(TimerBarOpen);
    QVERIFY(Bar()->isVisible());
    QCOMPARE(Bar()->windowTitle(), LongTimeText(rig.clock->Now().time()));  // automatic: the time

    Item(&*rig.window, "CloseTimerBar1")->trigger();
    QVERIFY(!TimerBarOpen);
  }

  // The Options dialog applied from the bar during a connection: a bar the
  // port watch opened stays when the display becomes "Always", takes the
  // settings up again, and the count goes on from where it was, neither lost
  // nor doubled. (A bar the user opened is built anew by Apply.)
  void optionsDuringAConnectionKeepTheCount() {
    TTimerBarRig rig(TimerSettings(1, 1, 0) + "LastMSec=10000\n");
    rig.ports.Busy = true;
    MainToolBarTimerTimer(&*rig.window);  // the watch opens the bar
    QVERIFY(!TimerBarOpenedByUser);
    QTRY_VERIFY_WITH_TIMEOUT(Counting(Bar()), kWait);
    rig.clock->Advance(3000);
    QTRY_COMPARE_WITH_TIMEOUT(Bar()->windowTitle(), QStringLiteral("00:00:13"), kWait);

    QPointer<TTimeConectDlg> bar = Bar();
    rig.dir.Program(QStringLiteral("kdicolib.dll"));  // the dialog shows the default icons
    bool fromBar = false;
    OnNextModal([&](QWidget* dialog) {
      fromBar = OptionsFromTimerBar;
      qobject_cast<TRadioGroup*>(FindControl(dialog, QStringLiteral("TimerDisplayModeRadioGroup")))
          ->Button(0)
          ->click();
      ClickButton(dialog, QStringLiteral("OK_Btn"));
    });
    Item(bar, "Options1")->trigger();
    QVERIFY(fromBar);
    QVERIFY(!OptionsFromTimerBar);
    QCOMPARE(Bar(), bar.data());
    QCOMPARE(StoredLastMSec(rig.dir), 13000);  // written by the re-initialisation
    QCOMPARE(bar->GreenLightShape()->ActiveLight(), TGraphicLight::alGray);

    // The next busy probe carries the running count on.
    QTRY_VERIFY_WITH_TIMEOUT(Counting(bar), kWait);
    rig.clock->Advance(2000);
    QTRY_COMPARE_WITH_TIMEOUT(bar->windowTitle(), QStringLiteral("00:00:15"), kWait);
    rig.ports.Busy = false;
    QTRY_COMPARE_WITH_TIMEOUT(StoredLastMSec(rig.dir), 15000, kWait);
  }

  // The port is released while a nested loop run for the bar is open: the
  // watch closes the bar at once, but the bar (and the dialog on the stack,
  // its child) stays until that loop has returned; an answer to a bar that
  // has gone changes nothing.
  void aBarClosedUnderItsOwnDialogGoesAfterIt_data() {
    QTest::addColumn<bool>("question");
    QTest::newRow("the Reset Timer question") << true;
    QTest::newRow("an error box") << false;
  }
  void aBarClosedUnderItsOwnDialogGoesAfterIt() {
    QFETCH(bool, question);
    TTimerBarRig rig(TimerSettings(1, 1, 0) + "LastMSec=1000\n");
    rig.ports.Busy = true;
    QTRY_VERIFY_WITH_TIMEOUT(Counting(Bar()), kWait);
    rig.clock->Advance(2000);
    QPointer<TTimeConectDlg> bar = Bar();
    bool survived = false;
    OnNextModal([&](QWidget* dialog) {
      rig.ports.Busy = false;
      QTRY_VERIFY_WITH_TIMEOUT(!TimerBarOpen, kWait);
      QVERIFY(!bar->isVisible());
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      survived = bar != nullptr;
      if (question) {
        ClickButton(dialog, QStringLiteral("Yes_Btn"));
      } else {
        qobject_cast<QMessageBox*>(dialog)->button(QMessageBox::Ok)->click();
      }
    });
    if (question) {
      Item(bar, "ResetTimer1")->trigger();
    } else {
      ScopedOverride<IMessageBoxService> realBox(IMessageBoxService::Real());
      MessageBox(bar, QStringLiteral("Unable to write"), QString(), MB_OK | MB_ICONHAND);
    }
    QVERIFY(survived);
    QTRY_VERIFY(bar == nullptr);
    QCOMPARE(StoredLastMSec(rig.dir), 3000);  // the connection's total, not reset
  }

  // A port that does not exist is free: red light, no counting, no opening.
  void aMissingPortIsFree() {
    TProgramDir dir;
    dir.WriteIni(TimerSettings(0, 0, 0) +
                 "[Ports]\nCOM3=" + dir.Path(QStringLiteral("no-such-tty")).toUtf8() + "\n");
    TTestClock clock;
    {
      TMainWindowDlg window;
      window.show();
      TTimeConectDlg* bar = Bar();
      QTRY_COMPARE_WITH_TIMEOUT(bar->RedLightShape()->ActiveLight(), TGraphicLight::alRed, kWait);
      QCOMPARE(bar->GreenLightShape()->ActiveLight(), TGraphicLight::alGray);
      QVERIFY(!OnlineCounting);
    }
    Application().Reset();
  }
};

KD_TEST(TimestatTest)
#include "TimestatTest.moc"
