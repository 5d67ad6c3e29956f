#include "toolbar/Mainwin.h"

#include "about/About.h"
#include "app/AppEntries.h"
#include "app/Errmsg.h"
#include "app/Placement.h"
#include "app/Prefs.h"
#include "app/SharedState.h"
#include "app/Startup.h"
#include "controls/VisApp.h"
#include "options/Options.h"
#include "platform/base/ExitProcs.h"
#include "platform/base/Paths.h"
#include "platform/files/DesktopEntry.h"
#include "platform/files/Icons.h"
#include "platform/files/IniFile.h"
#include "platform/forms/Application.h"
#include "platform/forms/Artwork.h"
#include "platform/forms/Bevel.h"
#include "platform/forms/DragDrop.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Image.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/Panel.h"
#include "platform/forms/SpeedButton.h"
#include "platform/forms/Timer.h"
#include "platform/forms/WinHelp.h"
#include "platform/system/CurrentDir.h"
#include "platform/system/Metrics.h"
#include "platform/system/SingleInstance.h"
#include "timerbar/Timestat.h"
#include "toolbar/Addnew.h"
#include "toolbar/Autostart.h"
#include "toolbar/Chgorder.h"
#include "toolbar/Dragmove.h"
#include "toolbar/Execfile.h"
#include "toolbar/Findapp.h"
#include "toolbar/OpenAppDlg.h"
#include "toolbar/Remove.h"
#include "toolbar/Rmallico.h"
#include "toolbar/Shortcut.h"
#include "toolbar/WinChk.h"

#include "ui_MainWindowDlg.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kPitch = 48;  // every entry button stands on this pitch
constexpr int kMaxEntries = 100;

// A window's method as a handler entered through RunGuarded, taking the
// arguments its caller passes.
template <class... Args>
auto GuardedMethod(TMainWindowDlg* window, void (TMainWindowDlg::*method)(Args...)) {
  return Guarded([window, method](Args... args) { (window->*method)(args...); });
}

}  // namespace

TEntryButton::TEntryButton(QWidget* parent) : QPushButton(parent) { EntryIcon = new TImage(this); }

void TEntryButton::SetIconSource(const QString& file, int16_t index) {
  iconSource_ = file;
  iconIndex_ = index;
  iconPending_ = true;
}

void TEntryButton::LoadIcon() {
  if (!iconPending_) {
    return;
  }
  iconPending_ = false;
  const QPixmap icon = IconPixmap(iconSource_, iconIndex_, devicePixelRatioF());
  if (!icon.isNull()) {
    EntryIcon->setPicture(icon);
  }
}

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
  CreateMenu();
  CreateComponents();
  ConnectHandlers();
  new TEntryMover(*this);  // buttons can be moved with the mouse
  MainWindowDlg = this;
  RunGuarded([this] { FormCreate(); });
  created_ = true;
}

TMainWindowDlg::~TMainWindowDlg() {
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

QList<TEntryButton*> TMainWindowDlg::EntryButtons() const {
  return ui_->MainToolBarPanel->findChildren<TEntryButton*>(Qt::FindDirectChildrenOnly);
}

void TMainWindowDlg::CreateMenu() {
  popupMenu_ = new QMenu(this);
  auto add = [this](const char* name, const char* caption) {
    QAction* action = popupMenu_->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  auto separator = [this](const char* name) {
    popupMenu_->addSeparator()->setObjectName(QString::fromLatin1(name));
  };

  connect(add("Options", "Options"), &QAction::triggered, this,
          Guarded([this] { OptionsSpeedButtonClick(this); }));
  connect(add("Options1", "Add an icon"), &QAction::triggered, this,
          Guarded([this] { AddNewSpeedButtonClick(this); }));
  connect(add("Add1", "Remove an icon"), &QAction::triggered, this,
          Guarded([this] { RemoveSpeedButtonClick(this); }));
  connect(add("RemoveAll1", "Remove All icons"), &QAction::triggered, this,
          Guarded([this] { RemoveAll1Click(this); }));
  connect(add("ChangeOrder", "Change Order"), &QAction::triggered, this,
          Guarded([this] { ChangeOrderClick(this); }));
  separator("N1");
  connect(add("ShowTimerBar1", "Show Timer Bar"), &QAction::triggered, this,
          Guarded([this] { ShowTimeBar1Click(this); }));
  connect(add("CloseTimerBar1", "Close Timer Bar"), &QAction::triggered, this,
          Guarded([this] { CloseTimerBar1Click(this); }));
  separator("N3");
  connect(add("AboutKelpdock1", "Help"), &QAction::triggered, this,
          Guarded([this] { HelpSpeedButtonClick(this); }));
  separator("N2");
  connect(add("About1", "About"), &QAction::triggered, this, Guarded([this] { About1Click(this); }));
  separator("N4");
  connect(add("Exit1", "Exit"), &QAction::triggered, this, Guarded([this] { Exit1Click(this); }));
  AddAutostartItem(*popupMenu_, this);

  // The menu belongs to the strip: a right click on the strip or on a button in
  // it opens the menu; elsewhere in the window nothing opens.
  ui_->MainToolBarPanel->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ui_->MainToolBarPanel, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popupMenu_->popup(ui_->MainToolBarPanel->mapToGlobal(at)); });
  ui_->AppIconPanel->setContextMenuPolicy(Qt::PreventContextMenu);
}

void TMainWindowDlg::CreateComponents() {
  kelpdockApp_ = new TVisualApp(this);
  kelpdockApp_->setObjectName(QStringLiteral("KelpdockApp"));
  kelpdockApp_->setHintColor(8454143);
  kelpdockApp_->setHintPause(800);
  kelpdockApp_->setIcon(ProgramIcon());
  kelpdockApp_->setTitle(QStringLiteral("Kelpdock v1.2"));

  runExecFile_ = new TExecFile(this);
  runExecFile_->setObjectName(QStringLiteral("RunExecFile"));
  runExecFile_->setWait(false);
  runExecFile_->setOnFail(GuardedMethod(this, &TMainWindowDlg::RunExecFileFail));

  checkWinExec_ = new TCheckWinExec(this);
  checkWinExec_->setObjectName(QStringLiteral("CheckWinExec"));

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

namespace {

// The number of buttons a strip of this width shows.
int16_t CountForWidth(int width) { return static_cast<int16_t>(std::max(0, (width - 2) / kPitch)); }

// The strip's width for a count of buttons. The count is held to what the
// list can hold, so that a huge or negative stored count neither overflows
// the 16-bit width nor turns it negative.
int16_t WidthForCount(int count) {
  return static_cast<int16_t>(std::clamp(count, 0, kMaxEntries) * kPitch + 2);
}

}  // namespace

void TMainWindowDlg::ComputeIdealToolBarWidth() { ToolBarWidth = WidthForCount(MaxIconsShown); }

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
  const int A = ui_->AddNewSpeedButton->width();
  while (n > 0 && 2 * A + WidthForCount(n) + 14 + FrameWidth() > screen) {
    --n;
  }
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
  const std::vector<TEntryPlan> plans = ReadEntryPlans(damaged);
  LayOutToolBar();
  if (ToolBarRebuildReason != 2) {
    RemoveEntryButtons();
  }
  CreateEntryButtons(plans);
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
  int16_t n = 1;
  while (n <= TotalNumber) {
    const QString section = AppSectionName(n);
    QString fileName;
    QString library;
    int16_t iconIndex = 0;
    {
      // One look at the file for the entry's keys; it ends before any dialog.
      TIniBatch snapshot(*IniFile);
      CurrentAppCaption = IniFile->ReadString(section, QStringLiteral("AppCaption"), QString());
      fileName = IniFile->ReadString(section, QStringLiteral("AppFileName"), QStringLiteral("Error"));
      iconIndex = static_cast<int16_t>(IniFile->ReadInteger(section, QStringLiteral("AppFileIconIndex"), 0));
      library =
          IniFile->ReadString(section, QStringLiteral("AppFileDefaultLibName"), QStringLiteral("ERROR"));
    }
    if (fileName == QLatin1String("Error")) {
      ErrorMsgLine1 = "Your Kelpdock .INI file is damaged.";
      ErrorMsgLine2 = "Please restart Kelpdock. If this problem persist,";
      ErrorMsgLine3 = QStringLiteral("Please delete ") + IniFile->FileName() + QStringLiteral(".");
      ShowErrorMessage(this);
      damaged = true;  // the entries before it get their buttons
      break;
    }
    CurrentAppFile = fileName;
    CurrentIconIndex = iconIndex;

    if (!QFileInfo::exists(CurrentAppFile)) {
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
    plan.IconSource = library != QLatin1String("ERROR") ? library : CurrentAppFile.str();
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
  const QList<TEntryButton*> buttons = EntryButtons();
  for (qsizetype i = buttons.size() - 1; i >= 0; --i) {
    delete buttons[i];
  }
}

void TMainWindowDlg::CreateEntryButtons(const std::vector<TEntryPlan>& plans) {
  TPanel* strip = ui_->MainToolBarPanel;
  TPanel* pedestal = ui_->MainToolBarPedestal;
  const int buttonHeight = pedestal->height() - 1;
  const int iconWidth = GetSystemMetrics(SM_CXICON);
  const int iconHeight = GetSystemMetrics(SM_CYICON);
  strip->resize(strip->width(), pedestal->height());
  int x = 0;
  for (const TEntryPlan& plan : plans) {
    auto* button = new TEntryButton(strip);
    if (!plan.IconRead) {
      button->SetIconSource(plan.IconSource, plan.IconIndex);
    } else if (!plan.Icon.isNull()) {
      button->EntryIcon->setPicture(plan.Icon);
    }
    button->setGeometry(x, 0, kPitch, buttonHeight);
    button->setToolTip(plan.Caption);
    button->setFocusPolicy(Qt::StrongFocus);
    connect(button, &QPushButton::clicked, this, Guarded([this, button] { AppIconPanelClick(button); }));
    button->EntryIcon->OnClick = GuardedMethod(this, &TMainWindowDlg::AppIconPanelClick);
    button->EntryIcon->setGeometry(5, (buttonHeight - iconHeight) / 2, iconWidth, iconHeight);
    button->setObjectName(QStringLiteral("AppSpeedButton") + QString::number(plan.Number));
    button->setText(QString());
    // A button out of view is made hidden: showing costs as much as making
    // it, and it shows when it comes into view.
    button->setVisible(plan.Number <= iconsShown_);
    DragAcceptFiles(button, true);
    button->installEventFilter(this);
    x += kPitch;
  }
  BringEntriesIntoView();
}

// The buttons in view get what they were made without: their pictures, and
// their place on screen.
void TMainWindowDlg::BringEntriesIntoView() {
  const QList<TEntryButton*> buttons = EntryButtons();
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
// Window events and commands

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
    ShowLimitMessage();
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
  const QList<TEntryButton*> buttons = EntryButtons();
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

void TMainWindowDlg::HelpSpeedButtonClick(QObject* /*sender*/) {
  WinHelp(this, Application().HelpFile(), HELP_INDEX, 1);
}

void TMainWindowDlg::About1Click(QObject* /*sender*/) {
  TAboutDlg about(this);
  ShowModal(about);
}

void TMainWindowDlg::Exit1Click(QObject* /*sender*/) { EndProgram(0); }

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

void TMainWindowDlg::ShowLimitMessage() {
  ErrorMsgLine1 = "The current version of Kelpdock can only handle";
  ErrorMsgLine2 = "100 applications. You must remove a current application";
  ErrorMsgLine3 = "from the toolbar if you wish to add more applications.";
  ShowErrorMessage(this);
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
  RunGuarded([&] { FormKeyDown(event->key(), event->modifiers()); });
  QWidget::keyPressEvent(event);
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
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Running an entry

void TMainWindowDlg::AppIconPanelClick(QObject* sender) {
  // Which entry: buttons stand on a 48-pixel pitch in the strip.
  const auto* button = qobject_cast<const TEntryButton*>(sender);
  if (button == nullptr) {
    if (const auto* icon = qobject_cast<const TImage*>(sender)) {
      button = qobject_cast<const TEntryButton*>(icon->parentWidget());
    }
  }
  if (button == nullptr) {
    return;
  }
  const auto k = static_cast<int16_t>(button->x() / kPitch + 1);
  const QString section = AppSectionName(k);
  const QString fileName = IniFile->ReadString(section, QStringLiteral("AppFileName"), QString());
  const QString commandLine = IniFile->ReadString(section, QStringLiteral("AppCommandLine"), QString());
  const QString windowStyle =
      IniFile->ReadString(section, QStringLiteral("AppWindowStyle"), QStringLiteral("Normal"));
  if (fileName.isEmpty()) {
    return;
  }
  const QString dir = StartDirectoryFor(fileName);
  runExecFile_->setFilePath(dir);
  if (!dir.isEmpty()) {
    // The directory goes to the started program alone: ours stays, so that
    // no mount is kept busy by us.
    QString current = dir;
    current.chop(1);
    CheckDirectory(current.isEmpty() ? dir : current);  // raises when it could not be entered
  }
  ui_->AppIconPanel->setFocus();
  UpdateWindow(this);
  if (windowStyle == QLatin1String("Normal")) {
    runExecFile_->setWindowStyle(TExecFile::wsNormal);
  } else if (windowStyle == QLatin1String("Maximized")) {
    runExecFile_->setWindowStyle(TExecFile::wsMaximize);
  } else {
    runExecFile_->setWindowStyle(TExecFile::wsMinimize);
  }
  runExecFile_->setParameters(commandLine);
  runExecFile_->setFileName(fileName);
  runExecFile_->Execute();
}

void TMainWindowDlg::RunExecFileFail(QObject* /*sender*/) {
  QString reason;
  checkWinExec_->ErrorText(runExecFile_->ExecResult(), reason);
  MessageBox(this, QStringLiteral("Kelpdock is unable to run this application because ") + reason,
             Application().Title(), MB_OK);
}

// ---------------------------------------------------------------------------
// Adding entries

namespace {

bool IsShortcut(const QString& path) { return ExtractFileExt(path) == QLatin1String(".LNK"); }

void ShowShortcutMessage(QWidget* owner) {
  ErrorMsgLine1 = "Kelpdock is unable to locate the application associated";
  ErrorMsgLine2 = "with this shortcut. The shortcat may be invalid or";
  ErrorMsgLine3 = "the application associated with this short may not exist.";
  ShowErrorMessage(owner);
}

// Why a dropped name cannot become an entry, or empty when it can. The
// settings file keeps one line per value, and an entry whose file is not there
// would only bring up the missing-program prompt at the next rebuild.
QString WhyNotAddable(const QString& name) {
  if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'))) {
    return QStringLiteral("its name holds a line break, which the settings file cannot keep.");
  }
  const QFileInfo info(name);
  if (!info.exists()) {
    return QStringLiteral("the file does not exist (a broken link, or a name that cannot be kept).");
  }
  if (!info.isFile() && !info.isDir()) {
    return QStringLiteral("it is neither a file nor a folder.");
  }
  if (info.isFile() && IsDesktopEntryFile(name)) {
    return DesktopEntryFileProblem(name);
  }
  return {};
}

}  // namespace

// The Open dialog of the Add command: the chosen file, or empty when the user
// cancelled.
QString TMainWindowDlg::OpenAppDlgExecute() {
  TOpenAppDlg dialog(this);
  return dialog.Execute();
}

// Appends the entry the Add dialog described and rebuilds the toolbar.
void TMainWindowDlg::AddFile(const QString& /*file*/, bool fromDrop) {
  TAppEntry entry;
  entry.AppCaption = CurrentAppCaption;
  entry.AppFileName = CurrentAppFile;
  entry.AppCommandLine = CurrentCommandLine;
  entry.AppWindowStyle = CurrentWindowStyle;
  entry.AppFileIconIndex = CurrentIconIndex;
  AppendAppEntry(entry, fromDrop, CurrentIconLibFile);
  RebuildToolBar(1);
  FormActivate();
}

void TMainWindowDlg::AddNewSpeedButtonClick(QObject* /*sender*/) {
  if (TotalNumber >= kMaxEntries) {
    ShowLimitMessage();
    return;
  }
  UseDefaultIconLib = false;
  QString fileName = OpenAppDlgExecute();
  if (fileName.isEmpty()) {
    return;
  }
  if (IsShortcut(fileName)) {
    fileName = ResolveShortcut(fileName);  // kept whole, up to the entry's own bound
    if (fileName == QLatin1String("ERROR")) {
      ShowShortcutMessage(this);
      return;
    }
  }
  // A desktop entry that starts nothing would only fail at its first click.
  if (IsDesktopEntryFile(fileName)) {
    if (const QString why = DesktopEntryFileProblem(fileName); !why.isEmpty()) {
      MessageBox(
          this, QStringLiteral("Kelpdock cannot add ") + fileName + QStringLiteral(" to the toolbar: ") + why,
          ProductTitle, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  }
  CurrentAppFile = fileName;
  {
    TAddNewAppDlg dialog(this);
    CenterOnScreen(dialog);
    ShowModal(dialog);
  }
  if (DialogChoice != 1) {
    return;
  }
  AddFile(CurrentAppFile, false);
  if (WindowPlacement == 0 || WindowPlacement == 1 || WindowPlacement == 3 || WindowPlacement == 4) {
    PlaceWindowInCorner(this, WindowPlacement);
  }
  if (!ui_->RemoveSpeedButton->isEnabled()) {
    ui_->RemoveSpeedButton->setEnabled(true);
  }
}

void TMainWindowDlg::WMDropFiles(TDropFiles* drop) {
  const uint32_t count = DragQueryFile(drop, 0xFFFF);
  for (uint32_t i = 0; i < count; ++i) {
    QString name;
    DragQueryFile(drop, i, name, 255);
    if (TotalNumber >= kMaxEntries) {
      ShowLimitMessage();
      break;
    }
    if (IsShortcut(name)) {
      name = ResolveShortcut(name);
      if (name == QLatin1String("ERROR")) {
        ShowShortcutMessage(this);
        break;
      }
    }
    if (const QString why = WhyNotAddable(name); !why.isEmpty()) {
      MessageBox(this,
                 QStringLiteral("Kelpdock cannot add ") + name + QStringLiteral(" to the toolbar: ") + why,
                 ProductTitle, MB_OK | MB_ICONEXCLAMATION);
      continue;
    }
    UseDefaultIconLib = false;
    CurrentAppFile = name;
    {
      TAddNewAppDlg dialog(this);
      CenterOnScreen(dialog);
      ShowModal(dialog);
    }
    if (DialogChoice == 1) {
      AddFile(CurrentAppFile, true);
      if (!ui_->RemoveSpeedButton->isEnabled()) {
        ui_->RemoveSpeedButton->setEnabled(true);
      }
    }
  }
  DragFinish(drop);
}

// ---------------------------------------------------------------------------
// Removing and reordering entries (the dialogs and their steps live with them)

void TMainWindowDlg::RemoveSpeedButtonClick(QObject* /*sender*/) { RemoveApplication(*this); }

void TMainWindowDlg::OptionsSpeedButtonClick(QObject* /*sender*/) { RunOptionsCommand(*this); }

void TMainWindowDlg::RemoveAll1Click(QObject* /*sender*/) { RemoveAllApplications(*this); }

void TMainWindowDlg::ChangeOrderClick(QObject* /*sender*/) { ChangeOrder(*this); }
