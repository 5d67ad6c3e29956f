#include "timerbar/Timestat.h"

#include "app/Placement.h"
#include "app/SharedState.h"
#include "app/ToolBarHost.h"
#include "platform/base/ExitProcs.h"
#include "platform/files/IniFile.h"
#include "platform/forms/Application.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Timer.h"
#include "platform/system/Clock.h"
#include "platform/system/Comm.h"
#include "timerbar/Arscnt.h"
#include "timerbar/Chronog.h"
#include "timerbar/Graflite.h"
#include "timerbar/PanClock.h"

#include "ui_TimeConectDlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <limits>

namespace {

const QString kTimerBar = QStringLiteral("Timer Bar Settings");
const QString kLastMSec = QStringLiteral("LastMSec");
constexpr int16_t kCustomPlacement = 5;
constexpr int kCheckIntervalMs = 500;
// The designed layout: the panel, then the two lights.
constexpr int kPanelWidth = 188;
constexpr int kBarHeight = 19;
constexpr int kLightsWidth = 40;

bool ManualReset() { return TimerBarCounterResetMode == 1; }
bool AlwaysShown() { return TimerDisplayMode == 0 && UseTimerBar == 0; }

// The stored total; a negative one (edited by hand) counts as 0.
int32_t ReadLastMSec() {
  const int32_t stored = IniFile->ReadInteger(kTimerBar, kLastMSec, 0);
  if (stored < 0) {
    qWarning("kelpdock: %s=%d in [%s] is negative; the counter starts from 0", qPrintable(kLastMSec), stored,
             qPrintable(kTimerBar));
    return 0;
  }
  return stored;
}

// The counter shown. A total beyond the 32-bit range stays at its limit
// rather than turning negative.
int32_t ShownMSec() {
  const int64_t sum = int64_t{ConnectionMSec} + int64_t{CounterBaseMSec};
  return sum > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                   : static_cast<int32_t>(sum);
}

// The counter while a connection is counted. It is read every other probe,
// about a second apart, and a reading that lands a few milliseconds either
// side of a whole second would show one second twice and skip the next; the
// connection's part is therefore shown to the nearest second (the stored
// total stays exact).
int32_t RunningShownMSec() {
  const int64_t sum = int64_t{CounterBaseMSec} + (int64_t{ConnectionMSec} + 500) / 1000 * 1000;
  return sum > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                   : static_cast<int32_t>(sum);
}

QString TimeOfDay() { return LongTimeText(Clock().Now().time()); }

// Marks a handler of the bar that runs a nested event loop.
class TNestedLoop {
 public:
  explicit TNestedLoop(int& count) : count_(count) { ++count_; }
  ~TNestedLoop() { --count_; }
  TNestedLoop(const TNestedLoop&) = delete;
  TNestedLoop& operator=(const TNestedLoop&) = delete;

 private:
  int& count_;
};

QAction* ToolBarItem(QWidget* toolbar, const char* name) {
  return toolbar != nullptr ? toolbar->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
}

void EnableItem(QAction* item, bool enabled) {
  if (item != nullptr) {
    item->setEnabled(enabled);
  }
}

// The probe: -2 (IE_OPEN) when another program holds the port; anything else
// counts as free, and a successful probe is released at once.
int16_t ProbePort() { return OpenComm(AppCommPortSettings, 1, 1); }

void ReleaseProbe(int16_t id) {
  if (id >= 0) {
    CloseComm(id);
  }
}

}  // namespace

QString CounterText(int32_t msec) {
  int64_t s = msec / 1000;
  int64_t m = 0;
  int64_t h = 0;
  if (s > 59) {
    m = s / 60;
    s = s - 60 * m;
  }
  if (m > 59) {
    h = m / 60;
    m = m - 60 * h;
  }
  return QStringLiteral("%1:%2:%3")
      .arg(h, 2, 10, QLatin1Char('0'))
      .arg(m, 2, 10, QLatin1Char('0'))
      .arg(s, 2, 10, QLatin1Char('0'));
}

TTimeConectDlg::TTimeConectDlg(QWidget* owner)
    : QWidget(owner, Qt::Dialog), ui_(std::make_unique<Ui::TimeConectDlg>()) {
  ui_->setupUi(this);
  setObjectName(QStringLiteral("TimeConectDlg"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));  // clSilver
  setPalette(palette);
  SetBorderIcons(*this, 0);
  FixSize(*this);
  CreateMenu();
  CreateComponents();
  RunGuarded([this] { FormCreate(); });
}

TTimeConectDlg::~TTimeConectDlg() {
  if (TimerBarWindow == this) {
    TimerBarWindow = nullptr;
  }
}

TPanelClock* TTimeConectDlg::CurrentTimeStatPanelClock() const { return ui_->CurrentTimeStatPanelClock; }
TGraphicLight* TTimeConectDlg::GreenLightShape() const { return ui_->GreenLightShape; }
TGraphicLight* TTimeConectDlg::RedLightShape() const { return ui_->RedLightShape; }

void TTimeConectDlg::CreateMenu() {
  popupMenu1_ = new QMenu(this);
  popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
  auto add = [this](const char* name, const char* caption, void (TTimeConectDlg::*handler)(QObject*)) {
    QAction* action = popupMenu1_->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, Guarded([this, handler] { (this->*handler)(this); }));
    return action;
  };
  add("CloseTimerBar1", "Close Timer Bar", &TTimeConectDlg::CloseTimerBar1Click);
  add("Options1", "Options", &TTimeConectDlg::Options1Click);
  add("ResetTimer1", "Reset Timer", &TTimeConectDlg::ResetTimer1Click);
  popupMenu1_->addSeparator()->setObjectName(QStringLiteral("N2"));
  add("ExitKelpdock1", "Exit Kelpdock", &TTimeConectDlg::ExitKelpdock1Click);

  // A right click anywhere on the bar opens the menu.
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popupMenu1_->popup(mapToGlobal(at)); });
}

void TTimeConectDlg::CreateComponents() {
  commPortCheckTimer_ = new TTimer(this);
  commPortCheckTimer_->setObjectName(QStringLiteral("CommPortCheckTimer"));
  commPortCheckTimer_->SetEnabled(false);
  commPortCheckTimer_->SetInterval(kCheckIntervalMs);
  commPortCheckTimer_->SetOnTimer([this](QObject* sender) { CommPortCheckTimerTimer(sender); });

  lagTimer_ = new TTimer(this);
  lagTimer_->setObjectName(QStringLiteral("LagTimer"));
  lagTimer_->SetEnabled(false);
  lagTimer_->SetOnTimer([this](QObject* sender) { LagTimerTimer(sender); });

  chrono1_ = new TChrono(this);
  chrono1_->setObjectName(QStringLiteral("Chrono1"));
}

void TTimeConectDlg::WriteLastMSec() {
  IniFile->WriteInteger(kTimerBar, kLastMSec, ManualReset() ? ShownMSec() : 0);
}

void TTimeConectDlg::SavePosition() {
  const TRect outer = GetWindowRect(this);
  TIniBatch batch(*IniFile);
  IniFile->WriteInteger(kTimerBar, QStringLiteral("TimerBarPlacementX"), outer.Left);
  IniFile->WriteInteger(kTimerBar, QStringLiteral("TimerBarPlacementY"), outer.Top);
  batch.Commit();
}

void TTimeConectDlg::ShowCounter() {
  const QString text = CounterText(RunningShownMSec());
  setWindowTitle(text);
  Application().SetTitle(text);
}

void TTimeConectDlg::FormCreate() {
  commPortCheckTimer_->SetEnabled(true);

  // The size first: the placement in a corner depends on it.
  TPanelClock* panel = ui_->CurrentTimeStatPanelClock;
  panel->setAlertLevel(TimerBarAlertLevel);
  if (TimerFont != nullptr) {
    panel->SetFont(*TimerFont);
  }
  FitPanel();

  switch (TimerBarPlacement) {
    case 0:
    case 1:
    case 3:
    case 4:
      PlaceWindowInCorner(this, TimerBarPlacement);
      break;
    case kCustomPlacement: {
      const int x = IniFile->ReadInteger(kTimerBar, QStringLiteral("TimerBarPlacementX"), 0);
      const int y = IniFile->ReadInteger(kTimerBar, QStringLiteral("TimerBarPlacementY"), 0);
      const TRect outer = GetWindowRect(this);
      MoveWindow(this, x, y, outer.Width(), outer.Height(), true);
      break;
    }
    default:
      break;
  }

  SetStayOnTop(*this, WindowViewSettings == 1);

  if (!OnlineCounting) {
    if (ManualReset()) {
      CounterBaseMSec = ReadLastMSec();
      setWindowTitle(CounterText(CounterBaseMSec));
    } else {
      setWindowTitle(TimeOfDay());
    }
    LagElapsed = false;
    lagTimer_->SetEnabled(false);
    ConnectionMSec = 0;
  } else {
    // Taken up again during a connection: the next busy probe carries the
    // running count on.
    LagElapsed = true;
    lagTimer_->SetEnabled(false);
    ui_->GreenLightShape->setActiveLight(TGraphicLight::alGray);
    ui_->GreenLightShape->setDarkLite(true);
    ui_->RedLightShape->setActiveLight(TGraphicLight::alGray);
    WriteLastMSec();
  }

  TimerBarOpen = true;

  for (QAction* action : popupMenu1_->actions()) {
    if (action->objectName() == QLatin1String("ResetTimer1")) {
      action->setEnabled(ManualReset());
    } else if (action->objectName() == QLatin1String("CloseTimerBar1")) {
      action->setEnabled(!AlwaysShown());
    }
  }
}

// A font larger than the default would clip the readings: the panel, and the
// bar with it, grow to fit (never below the designed layout), the lights
// staying at the panel's right.
void TTimeConectDlg::FitPanel() {
  TPanelClock* panel = ui_->CurrentTimeStatPanelClock;
  const QSize need = panel->FitSize();
  const int width = std::max(kPanelWidth, need.width());
  const int height = std::max(kBarHeight, need.height());
  panel->SetBounds(0, 0, width, height);
  ui_->GreenLightShape->move(width, ui_->GreenLightShape->y());
  ui_->RedLightShape->move(width + kLightsWidth / 2, ui_->RedLightShape->y());
  setFixedSize(width + kLightsWidth, height);
}

void TTimeConectDlg::CommPortCheckTimerTimer(QObject* /*sender*/) {
  const int16_t r = ProbePort();
  TGraphicLight* green = ui_->GreenLightShape;
  TGraphicLight* red = ui_->RedLightShape;

  if (r == IE_OPEN) {
    if (green->ActiveLight() == TGraphicLight::alGray) {
      red->setActiveLight(TGraphicLight::alGray);
      if (TimerLagTime > 0 && !LagElapsed) {
        // Setting the same interval and state again changes nothing, so the
        // lag counts from the first busy probe.
        lagTimer_->SetInterval(static_cast<uint32_t>(TimerLagTime) * 1000U);
        lagTimer_->SetEnabled(true);
      } else {
        if (!chrono1_->Running()) {
          CounterBaseMSec = ManualReset() ? ReadLastMSec() : 0;
          chrono1_->Start();
          ConnectionMSec = 0;
        }
        green->setActiveLight(TGraphicLight::alGreen);
        green->setDarkLite(false);
        ShowCounter();
        TimerBarOpen = true;
        LagElapsed = true;
        OnlineCounting = true;
      }
    } else if (!green->DarkLite()) {
      green->setDarkLite(true);
    } else {
      // The caption goes out before the lamp's repaint waits for the X
      // server, so that the server's answers to both come back together.
      chrono1_->Pause();
      ConnectionMSec = chrono1_->ElapsedMilliseconds();
      chrono1_->Resume();
      ShowCounter();
      green->setDarkLite(false);
    }
    return;  // a busy port never closes the bar
  }

  ReleaseProbe(r);
  if (green->ActiveLight() == TGraphicLight::alGreen) {
    green->setActiveLight(TGraphicLight::alGray);
    green->setDarkLite(true);
    chrono1_->Stop();
    ConnectionMSec = chrono1_->ElapsedMilliseconds();
    LagElapsed = false;
    OnlineCounting = false;
    WriteLastMSec();
  }
  // Not counting: the stored total exactly, as the next start shows it.
  setWindowTitle(ManualReset() ? CounterText(ShownMSec()) : TimeOfDay());
  Application().SetTitle(ProductTitle);
  red->setActiveLight(TGraphicLight::alRed);
  red->setDarkLite(false);
  if (UseTimerBar == 0 && TimerDisplayMode == 1 && !TimerBarOpenedByUser && TimerBarOpen && !OnlineCounting) {
    ::CloseTimerBar1Click(MainWindowDlg);
    TimerBarClosedByUser = false;
  }
}

void TTimeConectDlg::LagTimerTimer(QObject* /*sender*/) {
  lagTimer_->SetEnabled(false);
  LagElapsed = true;
}

void TTimeConectDlg::FormClose() {
  if (TimerBarPlacement == kCustomPlacement) {
    SavePosition();
  }
  TimerBarClosedByUser = true;
  TimerBarOpen = false;
  commPortCheckTimer_->SetEnabled(false);
  lagTimer_->SetEnabled(false);
}

void TTimeConectDlg::CloseTimerBar1Click(QObject* /*sender*/) {
  if (TimerBarOpen) {
    ::CloseTimerBar1Click(MainWindowDlg);
  }
}

void TTimeConectDlg::Options1Click(QObject* /*sender*/) {
  TToolBarHost* toolbar = MainWindowHost;
  if (toolbar == nullptr) {
    return;
  }
  OptionsFromTimerBar = true;
  if (TimerBarPlacement == kCustomPlacement) {
    SavePosition();
  }
  // The command may close this bar or open another; only an unchanged open
  // bar takes up the new settings.
  const QPointer<TTimeConectDlg> self(this);
  struct TClearFlag {
    ~TClearFlag() { OptionsFromTimerBar = false; }
  } clearFlag;
  {
    const TNestedLoop nested(nestedLoops_);
    toolbar->RunOptions();
  }
  OptionsFromTimerBar = false;
  if (closed_) {
    DeleteWhenSafe();
    return;
  }
  if (self == nullptr || !TimerBarOpen || TimerBarWindow != this || isHidden()) {
    return;
  }
  if (TimerBarPlacement == kCustomPlacement) {
    SavePosition();
  }
  FormCreate();
}

void TTimeConectDlg::ResetTimer1Click(QObject* /*sender*/) {
  ResetPrompt = "Are you sure you want to reset the counter?";
  {
    const TNestedLoop nested(nestedLoops_);
    TAskUserResetCounterDlg dialog(this);
    CenterOnScreen(dialog);
    ShowModal(dialog);
  }
  // A bar closed while the question was open has nothing left to reset.
  if (closed_) {
    DeleteWhenSafe();
    return;
  }
  if (DialogChoice != 1) {
    return;
  }
  ConnectionMSec = 0;
  CounterBaseMSec = 0;
  IniFile->WriteInteger(kTimerBar, kLastMSec, 0);
  setWindowTitle(CounterText(0));
  if (OnlineCounting) {
    chrono1_->Reset();
    chrono1_->Start();
  }
}

void TTimeConectDlg::ExitKelpdock1Click(QObject* /*sender*/) { EndProgram(0); }

void TTimeConectDlg::closeEvent(QCloseEvent* event) {
  RunGuarded([this] { FormClose(); });
  event->accept();
  closed_ = true;
  if (TimerBarWindow == this) {
    TimerBarWindow = nullptr;
  }
  DeleteWhenSafe();
}

// A dialog of the bar (its question, an error box it owns) lives on the stack
// of whoever runs it: deleting the bar under that loop would delete the
// dialog and return into a window that is gone.
bool TTimeConectDlg::InNestedLoop() const { return nestedLoops_ > 0 || !findChildren<QDialog*>().isEmpty(); }

void TTimeConectDlg::DeleteWhenSafe() {
  if (!InNestedLoop()) {
    if (reaper_ != nullptr) {
      reaper_->stop();
    }
    deleteLater();
    return;
  }
  if (reaper_ == nullptr) {
    reaper_ = new QTimer(this);
    reaper_->setInterval(50);
    connect(reaper_, &QTimer::timeout, this, [this] {
      if (!InNestedLoop()) {
        DeleteWhenSafe();
      }
    });
  }
  reaper_->start();
}

// ---------------------------------------------------------------------------
// The toolbar's commands

void ShowTimeBar1Click(QWidget* toolbar) {
  if (TimerBarOpen) {
    return;
  }
  TimerBarOpenedByUser = true;
  TimerBarOpen = true;
  auto* bar = new TTimeConectDlg(toolbar);
  bar->show();
  TimerBarWindow = bar;
  QAction* show = ToolBarItem(toolbar, "ShowTimerBar1");
  QAction* close = ToolBarItem(toolbar, "CloseTimerBar1");
  EnableItem(close, true);
  EnableItem(show, false);
  if (AlwaysShown()) {
    EnableItem(close, false);
    EnableItem(show, false);
  }
  BringWindowToTop(bar);
}

void CloseTimerBar1Click(QWidget* toolbar) {
  TimerBarOpenedByUser = false;
  TimerBarClosedByUser = true;
  EnableItem(ToolBarItem(toolbar, "CloseTimerBar1"), false);
  EnableItem(ToolBarItem(toolbar, "ShowTimerBar1"), true);
  TimerBarOpen = false;
  OnlineCounting = false;
  if (TimerBarWindow != nullptr) {
    QWidget* bar = TimerBarWindow;
    bar->close();  // its close steps run; the window goes once the handler is done
  }
}

void MainToolBarTimerTimer(QWidget* toolbar) {
  const int16_t r = ProbePort();
  if (!OnlineCounting && r == IE_OPEN && UseTimerBar == 0 && !TimerBarClosedByUser && !TimerBarOpen) {
    ShowTimeBar1Click(toolbar);
    TimerBarOpenedByUser = false;  // opened by the watch, not by the user
  }
  if (r == IE_OPEN) {
    return;
  }
  ReleaseProbe(r);
  TimerBarClosedByUser = false;  // the port has been seen free
  if (UseTimerBar == 0 && TimerDisplayMode == 1 && !TimerBarOpenedByUser && TimerBarOpen && !OnlineCounting) {
    CloseTimerBar1Click(toolbar);
    TimerBarClosedByUser = false;  // closed by the watch, not by the user
  }
}

void TimerBarStartUp(QWidget* toolbar) {
  if (AlwaysShown()) {
    ShowTimeBar1Click(toolbar);
    EnableItem(ToolBarItem(toolbar, "ShowTimerBar1"), false);
    EnableItem(ToolBarItem(toolbar, "CloseTimerBar1"), false);
  }
  if (UseTimerBar == 1) {
    EnableItem(ToolBarItem(toolbar, "ShowTimerBar1"), false);
  }
  EnableItem(ToolBarItem(toolbar, "CloseTimerBar1"), false);
}
