#include "toolbar/Mainwin.h"

#include "app/AppEntries.h"
#include "app/Errmsg.h"
#include "app/Placement.h"
#include "app/Prefs.h"
#include "app/SharedState.h"
#include "app/Startup.h"
#include "controls/VisApp.h"
#include "platform/base/ExitProcs.h"
#include "platform/files/Icons.h"
#include "platform/files/IniFile.h"
#include "platform/forms/Application.h"
#include "platform/forms/Artwork.h"
#include "platform/forms/Bevel.h"
#include "platform/forms/DragDrop.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Image.h"
#include "platform/forms/Panel.h"
#include "platform/forms/SpeedButton.h"
#include "platform/forms/Timer.h"
#include "platform/system/Comm.h"
#include "platform/system/Metrics.h"
#include "platform/system/SingleInstance.h"
#include "timerbar/Timestat.h"
#include "toolbar/Dragmove.h"
#include "toolbar/Findapp.h"
#include "toolbar/MainwinCommands.h"
#include "toolbar/MainwinParts.h"

#include "ui_MainWindowDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace mainwin;

// What one entry's button is made from, read (with every dialog the entry
// needs) before the strip is touched.
struct TEntryPlan {
  int16_t Number = 0;
  QString Caption;
  QString IconSource;
  int16_t IconIndex = 0;
  bool IconRead = false;  // read already: the entry is in view after the build
  QPixmap Icon;
};

TMainWindowDlg::TMainWindowDlg(QWidget* parent)
    : TForm3D(parent), ui_(std::make_unique<Ui::MainWindowDlg>()) {
  ui_->setupUi(this);
  move(95, 161);  // the designed place, kept when the stored placement is none of ours
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  CreateWnd();
  setFocusProxy(ui_->MainToolBarPedestal);
  ui_->MoveLeftSpeedButton->setGlyph(ArtworkPixmap(artwork::kLeft));
  ui_->MoveRightSpeedButton->setGlyph(ArtworkPixmap(artwork::kRight));
  ui_->AddNewSpeedButton->setGlyph(ArtworkPixmap(artwork::kAdd));
  ui_->RemoveSpeedButton->setGlyph(ArtworkPixmap(artwork::kRemove));
  ui_->HelpSpeedButton->setGlyph(ArtworkPixmap(artwork::kHelp));
  FillInHost();
  commands_ = new TToolBarCommands(host_);
  CreateMenu();
  CreateComponents();
  ConnectHandlers();
  new TEntryMover(host_);  // buttons can be moved with the mouse
  MainWindowDlg = this;
  MainWindowHost = &host_;
  RunGuarded([this] { FormCreate(); });
  // A screen reader lists every button, in view or not.
  QAccessible::installActivationObserver(this);
  created_ = true;
}

TMainWindowDlg::~TMainWindowDlg() {
  QAccessible::removeActivationObserver(this);
  FormDestroy();
  // The application's hooks point into this window: they go with it.
  Application().OnMessage = nullptr;
  Application().OnIdle = nullptr;
  Application().OnMinimize = nullptr;
  Application().OnRestore = nullptr;
  SetInstanceMainWindow(nullptr);
  if (MainWindowDlg == this) {
    MainWindowDlg = nullptr;
  }
  if (MainWindowHost == &host_) {
    MainWindowHost = nullptr;
  }
}

TPanel* TMainWindowDlg::AppIconPanel() const { return ui_->AppIconPanel; }
TPanel* TMainWindowDlg::MainToolBarPedestal() const { return ui_->MainToolBarPedestal; }
TPanel* TMainWindowDlg::APanel() const { return ui_->APanel; }
TPanel* TMainWindowDlg::MainToolBarPanel() const { return ui_->MainToolBarPanel; }
TSpeedButton* TMainWindowDlg::MoveLeftSpeedButton() const { return ui_->MoveLeftSpeedButton; }
TSpeedButton* TMainWindowDlg::MoveRightSpeedButton() const { return ui_->MoveRightSpeedButton; }
TSpeedButton* TMainWindowDlg::AddNewSpeedButton() const { return ui_->AddNewSpeedButton; }
TSpeedButton* TMainWindowDlg::RemoveSpeedButton() const { return ui_->RemoveSpeedButton; }
TSpeedButton* TMainWindowDlg::HelpSpeedButton() const { return ui_->HelpSpeedButton; }
TSpeedButton* TMainWindowDlg::OptionsSpeedButton() const { return ui_->OptionsSpeedButton; }
TBevel* TMainWindowDlg::Bevel1() const { return ui_->Bevel1; }

QList<TEntryButton*> TMainWindowDlg::EntryButtons() {
  BuildEntryButtons(EntryCount());
  return StripButtons(ui_->MainToolBarPanel);
}

int TMainWindowDlg::EntryCount() const { return static_cast<int>(plans_.size()); }

void TMainWindowDlg::accessibilityActiveChanged(bool active) {
  readerActive_ = active;
  if (active) {
    BuildEntryButtons(EntryCount());
  }
}

void TMainWindowDlg::FillInHost() {
  host_.Window = this;
  host_.IconPanel = ui_->AppIconPanel;
  host_.Strip = ui_->MainToolBarPanel;
  host_.StripFrame = ui_->MainToolBarPedestal;
  host_.RemoveButton = ui_->RemoveSpeedButton;
  host_.StripEntryCount = [this] { return EntryCount(); };
  host_.Rebuild = [this](int16_t reason, bool computeWidth) { RebuildToolBar(reason, computeWidth); };
  host_.Activate = [this] { FormActivate(); };
  host_.ScrollStep = [this](bool towardsLast) {
    if (towardsLast) {
      MoveRightSpeedButtonClick(this);
    } else {
      MoveLeftSpeedButtonClick(this);
    }
  };
  host_.RunOptions = [this] { OptionsSpeedButtonClick(this); };
}

void TMainWindowDlg::CreateMenu() {
  popupMenu_ = commands_->CreateMenu();
  // The menu belongs to the strip: a right click on the strip or on a button in
  // it opens the menu; elsewhere in the window nothing opens.
  ui_->MainToolBarPanel->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ui_->MainToolBarPanel, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // On a button (or its icon) the menu carries that entry's own items.
    QWidget* under = ui_->MainToolBarPanel->childAt(at);
    while (under != nullptr && qobject_cast<TEntryButton*>(under) == nullptr) {
      under = under->parentWidget() == ui_->MainToolBarPanel ? nullptr : under->parentWidget();
    }
    RunGuarded([&] { commands_->MenuFor(under != nullptr ? under->x() / kPitch + 1 : 0); });
    popupMenu_->popup(ui_->MainToolBarPanel->mapToGlobal(at));
  });
  ui_->AppIconPanel->setContextMenuPolicy(Qt::PreventContextMenu);
}

void TMainWindowDlg::CreateComponents() {
  kelpdockApp_ = new TVisualApp(this);
  kelpdockApp_->setObjectName(QStringLiteral("KelpdockApp"));
  kelpdockApp_->setHintColor(8454143);
  kelpdockApp_->setHintPause(800);
  kelpdockApp_->setIcon(ProgramIcon());
  kelpdockApp_->setTitle(QStringLiteral("Kelpdock v1.2"));

  // The port watch; it ticks from the window's creation on.
  mainToolBarTimer_ = new TTimer(this);
  mainToolBarTimer_->setObjectName(QStringLiteral("MainToolBarTimer"));
  mainToolBarTimer_->SetInterval(1500);
  mainToolBarTimer_->SetOnTimer([this](QObject* sender) { MainToolBarTimerTimer(sender); });
  mainToolBarTimer_->SetEnabled(true);
}

void TMainWindowDlg::MainToolBarTimerTimer(QObject* /*sender*/) { ::MainToolBarTimerTimer(this); }

void TMainWindowDlg::ConnectHandlers() {
  ui_->MoveLeftSpeedButton->OnClick = GuardedMethod(this, &TMainWindowDlg::MoveLeftSpeedButtonClick);
  ui_->MoveRightSpeedButton->OnClick = GuardedMethod(this, &TMainWindowDlg::MoveRightSpeedButtonClick);
  ui_->MoveLeftSpeedButton->OnMouseDown = GuardedMethod(this, &TMainWindowDlg::MoveLeftSpeedButtonMouseDown);
  ui_->MoveRightSpeedButton->OnMouseDown =
      GuardedMethod(this, &TMainWindowDlg::MoveRightSpeedButtonMouseDown);
  ui_->AddNewSpeedButton->OnClick = GuardedMethod(this, &TMainWindowDlg::AddNewSpeedButtonClick);
  ui_->HelpSpeedButton->OnClick = GuardedMethod(this, &TMainWindowDlg::HelpSpeedButtonClick);
  ui_->RemoveSpeedButton->OnClick = GuardedMethod(this, &TMainWindowDlg::RemoveSpeedButtonClick);
  ui_->OptionsSpeedButton->OnClick = GuardedMethod(this, &TMainWindowDlg::OptionsSpeedButtonClick);
  ui_->AppIconPanel->OnClick = GuardedMethod(this, &TMainWindowDlg::AppIconPanelClick);
  SetOnDropFiles(this, GuardedMethod(this, &TMainWindowDlg::WMDropFiles));
  // The wheel over the strip, its frame and its buttons (each button when it
  // is made) steps the strip.
  ui_->MainToolBarPedestal->installEventFilter(this);
  ui_->APanel->installEventFilter(this);
  ui_->MainToolBarPanel->installEventFilter(this);
}

// ---------------------------------------------------------------------------
// Layout and scrolling

namespace {

// The strip's width for a count of buttons. The count is held to what the
// list can hold, so that a huge or negative stored count neither overflows
// the 16-bit width nor turns it negative.
int16_t WidthForCount(int count) {
  return static_cast<int16_t>(std::clamp(count, 0, kMaxEntries) * kPitch + 2);
}

}  // namespace

void TMainWindowDlg::ComputeIdealToolBarWidth() {
  // A stored count the screen cannot hold (set on a larger screen, or at a
  // smaller scale) is shown as what fits; the preference stays as it is.
  ToolBarWidth = WidthForCount(std::min<int>(MaxIconsShown, FittingCount()));
}

// The most buttons whose window, with the arrows, the command column and the
// frame, fits the screen's width; both in device-independent pixels.
int TMainWindowDlg::FittingCount() const {
  const int screen = GetSystemMetrics(SM_CXSCREEN);
  const int A = ui_->AddNewSpeedButton->width();
  int n = kMaxEntries;
  while (n > 0 && 2 * A + WidthForCount(n) + 14 + FrameWidth() > screen) {
    --n;
  }
  return n;
}

int16_t TMainWindowDlg::ComputeMaxBarWidth() {
  // The least count whose strip reaches the screen's width, and two buttons
  // fewer: found from nothing, so that no stored count can push it past the
  // screen. The result is the shown count only; the stored preference
  // MaxIconsShown stays as the user chose it.
  const int screen = GetSystemMetrics(SM_CXSCREEN);
  int n = 0;
  while (n * kPitch + 2 < screen && n < kMaxEntries + 2) {
    ++n;
  }
  n -= 2;
  // Two buttons leave too little room for the arrows, the command column and
  // the frame on some screens: the whole window must fit.
  n = std::min(n, FittingCount());
  return WidthForCount(std::min<int>(n, TotalNumber));
}

// The width the window system's frame adds to the window: as it is once
// shown, and before that the platform's frame metric on both sides.
int TMainWindowDlg::FrameWidth() const {
  const QWindow* handle = windowHandle();
  if (isVisible() && handle != nullptr && !handle->frameMargins().isNull()) {
    return handle->frameMargins().left() + handle->frameMargins().right();
  }
  return 2 * GetSystemMetrics(SM_CXFRAME);
}

void TMainWindowDlg::SetupMainToolBar() {
  bool damaged = false;
  std::vector<TEntryPlan> plans = ReadEntryPlans(damaged);
  LayOutToolBar();
  if (ToolBarRebuildReason != 2) {
    RemoveEntryButtons();
  }
  CreateEntryButtons(std::move(plans));
  if (!damaged) {
    ui_->MainToolBarPanel->update();  // a damaged file leaves the strip unpainted
  }
}

// The count and every entry's keys, in entry order. The dialogs an entry
// needs (damaged file, missing program, no icon) run here, in the order the
// entries come, while the strip still shows the previous build whole.
std::vector<TEntryPlan> TMainWindowDlg::ReadEntryPlans(bool& damaged) {
  damaged = false;
  TotalNumber = ReadTotalNumber();
  const int16_t shown = CountForWidth(ToolBarWidth);
  std::vector<TEntryPlan> plans;
  // One look at the file serves the entries read up to the next dialog; a
  // dialog ends it, as the user (or what the dialog does) may change the file.
  std::optional<TIniBatch> snapshot;
  int16_t n = 1;
  while (n <= TotalNumber) {
    const QString section = AppSectionName(n);
    if (!snapshot) {
      snapshot.emplace(*IniFile);
    }
    CurrentAppCaption = IniFile->ReadString(section, QStringLiteral("AppCaption"), QString());
    const QString fileName =
        IniFile->ReadString(section, QStringLiteral("AppFileName"), QStringLiteral("Error"));
    const auto iconIndex =
        static_cast<int16_t>(IniFile->ReadInteger(section, QStringLiteral("AppFileIconIndex"), 0));
    const QString library =
        IniFile->ReadString(section, QStringLiteral("AppFileDefaultLibName"), QStringLiteral("ERROR"));
    if (fileName == QLatin1String("Error")) {
      snapshot.reset();
      ErrorMsgLine1 = "Your Kelpdock .INI file is damaged.";
      ErrorMsgLine2 = "Please restart Kelpdock. If this problem persists,";
      ErrorMsgLine3 = QStringLiteral("Please delete ") + IniFile->FileName() + QStringLiteral(".");
      ShowErrorMessage(this);
      damaged = true;  // the entries before it get their buttons
      break;
    }
    CurrentAppFile = fileName;
    CurrentIconIndex = iconIndex;

    if (!QFileInfo::exists(CurrentAppFile)) {
      snapshot.reset();
      PromptForMissingApplication(this);
      if (DialogChoice == -1) {
        EndProgram(0);
      }
      if (DialogChoice == 0) {
        RemoveAppEntry(n);
        continue;  // the entry behind it now has this number
      }
      if (DialogChoice == 1) {
        SetAppFileName(n, CurrentAppFile);
      }  // a cancelled search keeps the entry as it stands
    }

    TEntryPlan plan;
    plan.Number = n;
    plan.Caption = CurrentAppCaption;
    plan.IconSource = library != QLatin1String("ERROR") ? IconLibraryInUse(library) : CurrentAppFile.str();
    plan.IconIndex = CurrentIconIndex;
    // The buttons in view get their pictures now; for the others a look at
    // the file's icon directory tells whether there is one to read later.
    const auto findIcon = [&plan, n, shown, this] {
      if (n <= shown) {
        plan.Icon = IconPixmap(plan.IconSource, plan.IconIndex, devicePixelRatioF());
        plan.IconRead = true;
        return !plan.Icon.isNull();
      }
      return plan.IconIndex >= 0 && plan.IconIndex < ExtractIconCount(plan.IconSource);
    };
    bool hasIcon = findIcon();
    if (!hasIcon && IconComesFromTheme(plan.IconSource)) {
      // The theme's icon is not there (yet): the library's stands in, drawn
      // only, so the right one shows once the theme is installed.
      plan.IconSource = DefaultIconLibFileName;
      plan.IconIndex = DefaultIconIndex;
      hasIcon = findIcon();
    }
    if (!hasIcon) {
      snapshot.reset();
      ErrorMsgLine1 = "There is no icon information for";
      ErrorMsgLine2 = CurrentAppCaption + QStringLiteral(" button, so no icon will be");
      ErrorMsgLine3 = "will be displayed.";
      ShowErrorMessage(this);
      plan.IconRead = true;  // the button is made without an icon
      plan.Icon = QPixmap();
    }
    plans.push_back(std::move(plan));
    ++n;
  }
  return plans;
}

// The fixed controls for the current ToolBarWidth; the strip goes back to
// its first entry.
void TMainWindowDlg::LayOutToolBar() {
  const int W = ToolBarWidth;
  TSpeedButton* addButton = ui_->AddNewSpeedButton;
  TSpeedButton* removeButton = ui_->RemoveSpeedButton;
  TSpeedButton* helpButton = ui_->HelpSpeedButton;
  const int A = addButton->width();

  // The command column.
  addButton->setGeometry(W + A + 4, ui_->AppIconPanel->BorderWidth(), A, ui_->AppIconPanel->height() / 3);
  removeButton->setGeometry(addButton->x(), addButton->y() + addButton->height(), removeButton->width(),
                            removeButton->height());
  helpButton->setGeometry(addButton->x(), removeButton->y() + removeButton->height(), helpButton->width(),
                          addButton->height());
  const int H3 = addButton->height() + removeButton->height() + helpButton->height();

  // The window's width; the resize handler holds it there.
  ToolBarWindowWidth = static_cast<int16_t>(2 * A + W + 14);
  resize(ToolBarWindowWidth, height());
  FormResize();

  // The strip.
  TPanel* strip = ui_->MainToolBarPanel;
  strip->resize(W + 4, strip->height());

  // The arrows.
  TSpeedButton* left = ui_->MoveLeftSpeedButton;
  TSpeedButton* right = ui_->MoveRightSpeedButton;
  left->setGeometry(strip->width() + 2, addButton->y(), A - 1, H3 / 2);
  right->setGeometry(strip->width() + 2, left->y() + left->height(), A - 1, H3 / 2 + 1);
  left->setEnabled(false);

  // The frame around arrows and commands.
  ui_->Bevel1->setGeometry(left->x() - 1, addButton->y() - 1, 2 * A, H3 + 1);

  // The pedestal; the strip goes back to its first entry, and the count the
  // scroll steps go by is the one this width holds.
  TPanel* pedestal = ui_->MainToolBarPedestal;
  pedestal->setGeometry(2, pedestal->y(), W + 3, pedestal->height());
  ui_->APanel->setGeometry(0, 0, pedestal->width(), pedestal->height());
  strip->move(2, strip->y());
  iconsShown_ = CountForWidth(W);
  FirstVisibleEntry = 1;
  LastVisibleEntry = iconsShown_;
}

// Buttons of an earlier build go, last first.
void TMainWindowDlg::RemoveEntryButtons() {
  const QList<TEntryButton*> buttons = StripButtons(ui_->MainToolBarPanel);
  for (qsizetype i = buttons.size() - 1; i >= 0; --i) {
    delete buttons[i];
  }
  plans_.clear();
  built_ = 0;
}

void TMainWindowDlg::CreateEntryButtons(std::vector<TEntryPlan> plans) {
  TPanel* strip = ui_->MainToolBarPanel;
  strip->resize(strip->width(), ui_->MainToolBarPedestal->height());
  plans_ = std::move(plans);
  built_ = 0;
  BringEntriesIntoView();
  if (readerActive_ || QAccessible::isActive()) {
    BuildEntryButtons(EntryCount());
  }
}

void TMainWindowDlg::BuildEntryButtons(qsizetype count) {
  count = std::min<qsizetype>(count, EntryCount());
  while (built_ < count) {
    BuildEntryButton(plans_[size_t(built_)]);
    ++built_;
  }
}

void TMainWindowDlg::BuildEntryButton(TEntryPlan& plan) {
  const int buttonHeight = ui_->MainToolBarPedestal->height() - 1;
  const int iconWidth = GetSystemMetrics(SM_CXICON);
  const int iconHeight = GetSystemMetrics(SM_CYICON);
  auto* button = new TEntryButton(ui_->MainToolBarPanel);
  if (!plan.IconRead) {
    button->SetIconSource(plan.IconSource, plan.IconIndex);
  } else if (!plan.Icon.isNull()) {
    button->EntryIcon->setPicture(plan.Icon);
    plan.Icon = QPixmap();  // the button holds it now
  }
  button->setGeometry((plan.Number - 1) * kPitch, 0, kPitch, buttonHeight);
  button->setToolTip(plan.Caption);
  button->setAccessibleName(plan.Caption);  // what a screen reader says for it
  button->setFocusPolicy(Qt::StrongFocus);
  connect(button, &QPushButton::clicked, this, Guarded([this, button] { AppIconPanelClick(button); }));
  button->EntryIcon->OnClick = GuardedMethod(this, &TMainWindowDlg::AppIconPanelClick);
  button->EntryIcon->setGeometry(5, (buttonHeight - iconHeight) / 2, iconWidth, iconHeight);
  button->setObjectName(QStringLiteral("AppSpeedButton") + QString::number(plan.Number));
  button->setText(QString());
  // A button out of view is made hidden: showing costs as much as making
  // it, and it shows when it comes into view.
  button->setVisible(plan.Number <= LastVisibleEntry);
  DragAcceptFiles(button, true);
  button->installEventFilter(this);
}

// The buttons in view get what they were made without: their pictures, and
// their place on screen.
void TMainWindowDlg::BringEntriesIntoView() {
  BuildEntryButtons(LastVisibleEntry);
  const QList<TEntryButton*> buttons = StripButtons(ui_->MainToolBarPanel);
  const qsizetype first = std::max<qsizetype>(FirstVisibleEntry, 1) - 1;
  const qsizetype last = std::min<qsizetype>(LastVisibleEntry, buttons.size());
  for (qsizetype i = first; i < last; ++i) {
    buttons[i]->LoadIcon();
    if (buttons[i]->isHidden()) {
      buttons[i]->show();
    }
  }
}

void TMainWindowDlg::FillInToolBar() {
  TotalNumber = ReadTotalNumber();
  if (TotalNumber > iconsShown_) {
    ui_->MoveLeftSpeedButton->setEnabled(false);
    ui_->MoveRightSpeedButton->setEnabled(true);
  } else {
    ui_->MoveLeftSpeedButton->setVisible(true);
    ui_->MoveRightSpeedButton->setVisible(true);
    ui_->MoveLeftSpeedButton->setEnabled(false);
    ui_->MoveRightSpeedButton->setEnabled(false);
  }
  ui_->OptionsSpeedButton->setEnabled(true);
  ui_->MainToolBarPanel->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TMainWindowDlg::MoveToolBarRight() {
  TPanel* strip = ui_->MainToolBarPanel;
  strip->setGeometry(strip->x() - kPitch, strip->y(), strip->width() + kPitch, strip->height());
  strip->update();
}

void TMainWindowDlg::MoveToolBarLeft() {
  TPanel* strip = ui_->MainToolBarPanel;
  strip->setGeometry(strip->x() + kPitch, strip->y(), strip->width() - kPitch, strip->height());
  strip->update();
}

void TMainWindowDlg::MoveRightSpeedButtonClick(QObject* /*sender*/) {
  TotalNumber = ReadTotalNumber();
  if (LastVisibleEntry < TotalNumber) {
    MoveToolBarRight();
    FirstVisibleEntry = static_cast<int16_t>(FirstVisibleEntry + 1);
    LastVisibleEntry = static_cast<int16_t>(FirstVisibleEntry + iconsShown_ - 1);
    ui_->MoveLeftSpeedButton->setEnabled(true);
    BringEntriesIntoView();
  }
  if (LastVisibleEntry == TotalNumber) {
    ui_->MoveRightSpeedButton->setEnabled(false);
    ui_->MoveLeftSpeedButton->setEnabled(true);
  } else {
    ui_->MoveRightSpeedButton->setEnabled(true);
  }
}

void TMainWindowDlg::MoveLeftSpeedButtonClick(QObject* /*sender*/) {
  if (FirstVisibleEntry > 1) {
    MoveToolBarLeft();
    FirstVisibleEntry = static_cast<int16_t>(FirstVisibleEntry - 1);
    LastVisibleEntry = static_cast<int16_t>(FirstVisibleEntry + iconsShown_ - 1);
    ui_->MoveRightSpeedButton->setEnabled(true);
  }
  if (FirstVisibleEntry == 1) {
    ui_->MoveLeftSpeedButton->setEnabled(false);
    ui_->MoveRightSpeedButton->setEnabled(true);
  } else {
    ui_->MoveLeftSpeedButton->setEnabled(true);
  }
}

void TMainWindowDlg::PageBy(void (TMainWindowDlg::*step)(QObject*), QObject* sender) {
  for (int i = 0; i < iconsShown_; ++i) {
    (this->*step)(sender);
  }
}

void TMainWindowDlg::MoveLeftSpeedButtonMouseDown(QObject* sender, Qt::MouseButton button) {
  if (button == Qt::RightButton) {
    PageBy(&TMainWindowDlg::MoveLeftSpeedButtonClick, sender);
  }
}

void TMainWindowDlg::MoveRightSpeedButtonMouseDown(QObject* sender, Qt::MouseButton button) {
  if (button == Qt::RightButton) {
    PageBy(&TMainWindowDlg::MoveRightSpeedButtonClick, sender);
  }
}

// The wheel over the strip steps it as the arrows do: one step per notch
// (120 eighths of a degree, gathered from finer wheels), away from the user
// to the left, towards the user to the right.
void TMainWindowDlg::MainToolBarPanelMouseWheel(int delta) {
  constexpr int kNotch = 120;
  wheelRest_ += delta;
  while (wheelRest_ >= kNotch) {
    wheelRest_ -= kNotch;
    MoveLeftSpeedButtonClick(this);
  }
  while (wheelRest_ <= -kNotch) {
    wheelRest_ += kNotch;
    MoveRightSpeedButtonClick(this);
  }
}

void TMainWindowDlg::RebuildToolBar(int16_t reason, bool computeWidth) {
  if (!computeWidth) {
    // A new order of the same entries keeps the width.
  } else if (AlwaysShowMaxIcons) {
    ToolBarWidth = ComputeMaxBarWidth();
  } else {
    ComputeIdealToolBarWidth();
  }
  FirstVisibleEntry = 1;
  LastVisibleEntry = CountForWidth(ToolBarWidth);
  ToolBarRebuildReason = reason;
  SetupMainToolBar();
  FillInToolBar();
}

void TMainWindowDlg::FormResize() {
  // Held at its size: neither the user nor the desktop can resize it.
  if (ToolBarWindowWidth > 0 && ToolBarWindowHeight > 0 &&
      (width() != ToolBarWindowWidth || height() != ToolBarWindowHeight || minimumSize() != maximumSize())) {
    setFixedSize(ToolBarWindowWidth, ToolBarWindowHeight);
  }
  ui_->AppIconPanel->setGeometry(rect());
}

// ---------------------------------------------------------------------------
// Window events

void TMainWindowDlg::FormCreate() {
  ConfigureStartUp();
  ToolBarRebuildReason = 2;
  DragAcceptFiles(this, true);
  Application().OnMessage = [this](TMsg& msg, bool& handled) { AppMessage(msg, handled); };
  Application().OnIdle = [this](QObject* sender, bool& done) { AppIdle(sender, done); };
  Application().OnMinimize = [this](QObject*) { FormHide(); };
  Application().OnRestore = [this](QObject*) { FormShow(); };
  if (AlwaysShowMaxIcons) {
    ToolBarWidth = ComputeMaxBarWidth();
  } else {
    ComputeIdealToolBarWidth();
  }
  LastVisibleEntry = static_cast<int16_t>(FirstVisibleEntry + CountForWidth(ToolBarWidth) - 1);
  // The count read with the preferences is already held at 100; the file's
  // own number tells whether entries were left out.
  if (TotalNumber > kMaxEntries || StoredTotalNumber() > kMaxEntries) {
    ShowLimitMessage(this);
    TotalNumber = kMaxEntries;
  }
  ToolBarWindowHeight = static_cast<int16_t>(height() + 2);
  SetupMainToolBar();
  PlaceAtStart();
  ui_->AppIconPanel->setColor(ToolBarBarColor);
  setWindowTitle(ToolBarCaption);
  switch (WindowViewSettings) {
    case 0:
      SetStayOnTop(*this, false);
      break;
    case 1:
      SetStayOnTop(*this, true);
      break;
    case 2:
      startMinimized_ = true;
      break;
    default:
      break;
  }
  FillInToolBar();
  ui_->MoveLeftSpeedButton->setEnabled(false);
  if (TotalNumber == 0) {
    ui_->RemoveSpeedButton->setEnabled(false);
  }
  SetInstanceMainWindow(this);
  SetFormActivation(
      this, [this] { FormActivate(); }, [this] { FormDeactivate(); });
  TimerBarStartUp(this);
}

void TMainWindowDlg::PlaceAtStart() {
  switch (WindowPlacement) {
    case 0:
    case 1:
    case 3:
    case 4:
      PlaceWindowInCorner(this, WindowPlacement);
      break;
    case 5:
      MoveWindow(this, WindowPlacementX, WindowPlacementY, GetWindowRect(this).Width(),
                 GetWindowRect(this).Height(), true);
      break;
    default:
      break;
  }
}

void TMainWindowDlg::ShowAtStart() {
  // Joining the system bus takes a while: the port services start once the
  // toolbar is on screen, still long before the port watch's first look.
  AfterFirstPaint(
      this, [] { StartCommServices(); }, kPortServicesLatestMs);
  if (startMinimized_) {
    showMinimized();
  } else {
    show();
  }
}

void TMainWindowDlg::AcceptDropsEverywhere() {
  DragAcceptFiles(this, true);
  DragAcceptFiles(ui_->MainToolBarPanel, true);
  DragAcceptFiles(ui_->AppIconPanel, true);
  DragAcceptFiles(ui_->MainToolBarPedestal, true);
  const QList<TEntryButton*> buttons =
      StripButtons(ui_->MainToolBarPanel);  // the ones not made yet accept when made
  for (qsizetype i = buttons.size() - 1; i >= 0; --i) {
    DragAcceptFiles(buttons[i], true);
  }
}

void TMainWindowDlg::FormActivate() {
  AcceptDropsEverywhere();
  LoadPreferences();
}

void TMainWindowDlg::FormDeactivate() { SavePreferences(); }

void TMainWindowDlg::FormClose() {
  if (WindowPlacement == 5) {
    const TRect outer = GetWindowRect(this);
    TIniBatch batch(*IniFile);
    IniFile->WriteInteger(QStringLiteral("Settings"), QStringLiteral("WindowPlacementX"), outer.Left);
    IniFile->WriteInteger(QStringLiteral("Settings"), QStringLiteral("WindowPlacementY"), outer.Top);
    batch.Commit();
    WindowPlacementX = outer.Left;
    WindowPlacementY = outer.Top;
  }
}

void TMainWindowDlg::FormShow() { UpdateWindow(this); }

void TMainWindowDlg::FormHide() {}

void TMainWindowDlg::FormDestroy() {}

void TMainWindowDlg::FormKeyDown(int key, Qt::KeyboardModifiers /*shift*/) {
  if (key == Qt::Key_PageDown) {
    PageBy(&TMainWindowDlg::MoveRightSpeedButtonClick, this);
  } else if (key == Qt::Key_PageUp) {
    PageBy(&TMainWindowDlg::MoveLeftSpeedButtonClick, this);
  }
}

void TMainWindowDlg::AppIdle(QObject* /*sender*/, bool& /*done*/) { UpdateWindow(this); }

bool TMainWindowDlg::IsToolBarWindow(const QObject* target) const {
  return target == ui_->MainToolBarPanel || target == this || target == ui_->AppIconPanel ||
         target == ui_->MainToolBarPedestal;
}

void TMainWindowDlg::AppMessage(TMsg& msg, bool& handled) {
  if (msg.Message == WM_CHAR && IsToolBarWindow(msg.Window)) {
    if (msg.WParam == 'R' || msg.WParam == 'r') {
      PageBy(&TMainWindowDlg::MoveRightSpeedButtonClick, this);
    } else if (msg.WParam == 'L' || msg.WParam == 'l') {
      PageBy(&TMainWindowDlg::MoveLeftSpeedButtonClick, this);
    }
    return;  // dispatched as usual
  }
  if (msg.Message == WM_DROPFILES &&
      (IsToolBarWindow(msg.Window) || qobject_cast<const TEntryButton*>(msg.Window) != nullptr)) {
    SendDropFiles(this, msg.Drop);
    handled = true;
  }
}

// ---------------------------------------------------------------------------
// Qt events routed to the handlers

void TMainWindowDlg::closeEvent(QCloseEvent* event) {
  RunGuarded([this] { FormClose(); });
  event->accept();
}

void TMainWindowDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

void TMainWindowDlg::keyPressEvent(QKeyEvent* event) {
  // Shift+F10 is the menu key of keyboards without one.
  if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
    QWidget* target = focusWidget() != nullptr ? focusWidget() : this;
    const QPoint at(target->width() / 2, target->height() / 2);
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &menu);
    return;
  }
  RunGuarded([&] { FormKeyDown(event->key(), event->modifiers()); });
  QWidget::keyPressEvent(event);
}

bool TMainWindowDlg::EntryButtonKey(TEntryButton* button, const QKeyEvent& key) {
  const auto k = static_cast<int16_t>(button->x() / kPitch + 1);
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
    button->click();  // as Space does
    return true;
  }
  // The focus moves on past the ends of the strip in view: buttons out of
  // view are hidden, so the strip scrolls first.
  int step = 0;
  if ((key.key() == Qt::Key_Tab && modifiers == Qt::NoModifier) || key.key() == Qt::Key_Right) {
    step = 1;
  } else if (key.key() == Qt::Key_Backtab || (key.key() == Qt::Key_Tab && modifiers == Qt::ShiftModifier) ||
             key.key() == Qt::Key_Left) {
    step = -1;
  }
  const int next = k + step;
  if (step == 0 || next < 1 || next > EntryCount()) {
    // The arrows stay in the strip; Tab goes on to the commands.
    return step != 0 && key.key() != Qt::Key_Tab && key.key() != Qt::Key_Backtab;
  }
  ScrollEntryIntoView(next);
  BuildEntryButtons(next);
  StripButtons(ui_->MainToolBarPanel)[next - 1]->setFocus(step > 0 ? Qt::TabFocusReason
                                                                   : Qt::BacktabFocusReason);
  return true;
}

void TMainWindowDlg::ScrollEntryIntoView(int k) {
  RunGuarded([&] {
    while (k > LastVisibleEntry && LastVisibleEntry < TotalNumber) {
      MoveRightSpeedButtonClick(this);
    }
    while (k < FirstVisibleEntry && FirstVisibleEntry > 1) {
      MoveLeftSpeedButtonClick(this);
    }
  });
}

void TMainWindowDlg::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  RunGuarded([this] { FormShow(); });
}

void TMainWindowDlg::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  RunGuarded([this] { FormHide(); });
}

void TMainWindowDlg::changeEvent(QEvent* event) { QWidget::changeEvent(event); }

bool TMainWindowDlg::eventFilter(QObject* watched, QEvent* event) {
  const bool overStrip = watched == ui_->MainToolBarPedestal || watched == ui_->APanel ||
                         watched == ui_->MainToolBarPanel || qobject_cast<TEntryButton*>(watched) != nullptr;
  if (event->type() == QEvent::Wheel && overStrip) {
    const QPoint angle = static_cast<QWheelEvent*>(event)->angleDelta();
    const int delta = std::abs(angle.y()) >= std::abs(angle.x()) ? angle.y() : angle.x();
    RunGuarded([&] { MainToolBarPanelMouseWheel(delta); });
    event->accept();
    return true;
  }
  if (event->type() == QEvent::FocusIn) {
    // A focus set from outside (a screen reader's focus action, say) lands
    // on a button that may be out of view: the strip follows it, as it does
    // for the focus keys. The focus a window gives back on activation, or
    // Qt moves on when a button goes, leaves the strip where it is.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (auto* button = qobject_cast<TEntryButton*>(watched);
        button != nullptr && (reason == Qt::OtherFocusReason || reason == Qt::ShortcutFocusReason)) {
      ScrollEntryIntoView(button->x() / kPitch + 1);
    }
  }
  if (event->type() == QEvent::KeyPress) {
    if (auto* button = qobject_cast<TEntryButton*>(watched);
        button != nullptr && EntryButtonKey(button, *static_cast<QKeyEvent*>(event))) {
      event->accept();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// The handlers of the commands, which live with the commands

void TMainWindowDlg::HelpSpeedButtonClick(QObject* sender) { commands_->HelpSpeedButtonClick(sender); }
void TMainWindowDlg::About1Click(QObject* sender) { commands_->About1Click(sender); }
void TMainWindowDlg::Exit1Click(QObject* sender) { commands_->Exit1Click(sender); }
void TMainWindowDlg::AppIconPanelClick(QObject* sender) { commands_->AppIconPanelClick(sender); }
void TMainWindowDlg::RunExecFileFail(QObject* sender) { commands_->RunExecFileFail(sender); }
void TMainWindowDlg::AddNewSpeedButtonClick(QObject* sender) { commands_->AddNewSpeedButtonClick(sender); }
void TMainWindowDlg::WMDropFiles(TDropFiles* drop) { commands_->WMDropFiles(drop); }
void TMainWindowDlg::RemoveSpeedButtonClick(QObject* sender) { commands_->RemoveSpeedButtonClick(sender); }
void TMainWindowDlg::OptionsSpeedButtonClick(QObject* sender) { commands_->OptionsSpeedButtonClick(sender); }
void TMainWindowDlg::RemoveAll1Click(QObject* sender) { commands_->RemoveAll1Click(sender); }
void TMainWindowDlg::ChangeOrderClick(QObject* sender) { commands_->ChangeOrderClick(sender); }
TExecFile* TMainWindowDlg::RunExecFile() const { return commands_->RunExecFile(); }
