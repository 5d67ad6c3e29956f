/*
 * Runs the Options dialog and applies its result to the toolbar and timer bar. Each notebook page
 * is built from the shared settings when it is first needed, and its handlers mostly change
 * widgets and flags. Apply builds the remaining pages, copies the widgets into the shared
 * settings, writes them to the ini file as one batch and puts the old settings back if that
 * throws. DialogChoice carries the answer out: RunOptionsCommand reads it once the dialog is gone
 * and acts only on 1. The nested Modify dialog uses the same variable, so it must be set last.
 */
#include "options/Options.h"

#include "app/AppEntries.h"
#include "app/Errmsg.h"
#include "app/Placement.h"
#include "app/Prefs.h"
#include "app/SharedState.h"
#include "app/Startup.h"
#include "app/ToolBarHost.h"
#include "controls/Feedback.h"
#include "controls/IconCtls.h"
#include "modify/Moddlg.h"
#include "platform/base/PlatformError.h"
#include "platform/files/IniFile.h"
#include "platform/forms/Application.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Image.h"
#include "platform/forms/Notebook.h"
#include "platform/forms/Panel.h"
#include "platform/forms/RadioGroup.h"
#include "platform/forms/SpinEdit.h"
#include "platform/forms/TabSet.h"
#include "platform/forms/WinHelp.h"
#include "platform/system/Comm.h"
#include "platform/system/Metrics.h"
#include "timerbar/Timestat.h"

#include "ui_OptionsAppearancePage.h"
#include "ui_OptionsDlg.h"
#include "ui_OptionsTimerBarPage.h"
#include "ui_OptionsUserPage.h"

#include <QAction>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>

#include <array>
#include <optional>

namespace {

// Placement values in the order of the radio buttons. The value 2 has no button, so item and value
// differ from the third button on: item 2 is value 3.
constexpr std::array<int16_t, 5> kPlacements{0, 1, 3, 4, 5};
// The index here is the item index in the port combo box, so the order must match the combo's
// items.
const std::array<QString, 5> kPorts{QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                                    QStringLiteral("LPT1"), QStringLiteral("LPT2")};

// Everything Apply may change in the shared state, so that a failed write
// leaves none of it half applied.
struct TPreferenceSnapshot {
  // The initialisers read the shared variables, so merely constructing the struct takes the
  // snapshot. A setting that Apply newly changes needs a field here and a line in Restore().
  TText toolBarCaption = ToolBarCaption;
  int16_t windowPlacement = WindowPlacement;
  int32_t windowPlacementX = WindowPlacementX;
  int32_t windowPlacementY = WindowPlacementY;
  int16_t windowViewSettings = WindowViewSettings;
  int32_t toolBarBarColor = ToolBarBarColor;
  int32_t oldToolBarBarColor = OldToolBarBarColor;
  int16_t maxIconsShown = MaxIconsShown;
  bool alwaysShowMaxIcons = AlwaysShowMaxIcons;
  TText defaultIconLibFileName = DefaultIconLibFileName;
  int16_t defaultIconIndex = DefaultIconIndex;
  int32_t timerBarAlertLevel = TimerBarAlertLevel;
  int16_t timerBarPlacement = TimerBarPlacement;
  int16_t timerBarCounterResetMode = TimerBarCounterResetMode;
  int16_t timerDisplayMode = TimerDisplayMode;
  int16_t useTimerBar = UseTimerBar;
  TBoundedText<6> appCommPortSettings = AppCommPortSettings;
  // The fonts are copied by value and Restore() writes them back through the pointers, so
  // TimerFont and OldTimerFont keep pointing at the same objects.
  TFont timerFont = *TimerFont;
  TFont oldTimerFont = *OldTimerFont;
  int16_t timerLagTime = TimerLagTime;

  void Restore() const {
    ToolBarCaption = toolBarCaption;
    WindowPlacement = windowPlacement;
    WindowPlacementX = windowPlacementX;
    WindowPlacementY = windowPlacementY;
    WindowViewSettings = windowViewSettings;
    ToolBarBarColor = toolBarBarColor;
    OldToolBarBarColor = oldToolBarBarColor;
    MaxIconsShown = maxIconsShown;
    AlwaysShowMaxIcons = alwaysShowMaxIcons;
    DefaultIconLibFileName = defaultIconLibFileName;
    DefaultIconIndex = defaultIconIndex;
    TimerBarAlertLevel = timerBarAlertLevel;
    TimerBarPlacement = timerBarPlacement;
    TimerBarCounterResetMode = timerBarCounterResetMode;
    TimerDisplayMode = timerDisplayMode;
    UseTimerBar = useTimerBar;
    AppCommPortSettings = appCommPortSettings;
    *TimerFont = timerFont;
    *OldTimerFont = oldTimerFont;
    TimerLagTime = timerLagTime;
  }
};

// The colour is passed separately because a QFont carries none.
TFont FromQFont(const QFont& font, int32_t colour) {
  TFont result;
  result.Name = font.family();
  // pointSize() is -1 for a font whose size was set in pixels; such a font gets 9 points.
  result.Size = font.pointSize() > 0 ? font.pointSize() : 9;
  result.Color = colour;
  result.Bold = font.bold();
  result.Italic = font.italic();
  result.Underline = font.underline();
  result.StrikeOut = font.strikeOut();
  return result;
}

// The font picker of the platform we imitate offered the font's colour among
// its effects; Qt's offers none, so the sixteen colours go into its effects
// box (with the font's own colour when it is none of them).
QComboBox* AddColourChoice(QFontDialog& dialog, int32_t colour) {
  // The values hold blue in the high byte and red in the low one: 0x0000FF is Red and 0xFF0000 is
  // Blue.
  static const std::array<std::pair<const char*, int32_t>, 16> kColours{{
      {"Black", 0x000000},
      {"Maroon", 0x000080},
      {"Green", 0x008000},
      {"Olive", 0x008080},
      {"Navy", 0x800000},
      {"Purple", 0x800080},
      {"Teal", 0x808000},
      {"Gray", 0x808080},
      {"Silver", 0xC0C0C0},
      {"Red", 0x0000FF},
      {"Lime", 0x00FF00},
      {"Yellow", 0x00FFFF},
      {"Blue", 0xFF0000},
      {"Fuchsia", 0xFF00FF},
      {"Aqua", 0xFFFF00},
      {"White", 0xFFFFFF},
  }};
  // This relies on the inner layout of Qt's own font dialog, so the caller must have switched the
  // native dialog off. When no group box with a layout is found, the result is null and the caller
  // keeps the colour it had.
  const QList<QGroupBox*> boxes = dialog.findChildren<QGroupBox*>();
  if (boxes.isEmpty() || boxes.constFirst()->layout() == nullptr) {
    return nullptr;
  }
  // The group box owns the combo, so the returned pointer is good only as long as the dialog
  // lives.
  auto* combo = new QComboBox(boxes.constFirst());
  combo->setObjectName(QStringLiteral("FontColorComboBox"));
  for (const auto& [name, value] : kColours) {
    QPixmap swatch(12, 12);
    swatch.fill(ColorToQColor(value));
    combo->addItem(QIcon(swatch), QString::fromLatin1(name), value);
  }
  int index = combo->findData(colour);
  // A colour outside the table is appended as a 17th item, index 16, so that accepting the dialog
  // without touching the combo gives the same colour back.
  if (index < 0) {
    QPixmap swatch(12, 12);
    swatch.fill(ColorToQColor(colour));
    combo->addItem(QIcon(swatch), QStringLiteral("Custom"), colour);
    index = combo->count() - 1;
  }
  combo->setCurrentIndex(index);
  auto* label = new QLabel(QStringLiteral("&Color:"), boxes.constFirst());
  label->setBuddy(combo);
  boxes.constFirst()->layout()->addWidget(label);
  boxes.constFirst()->layout()->addWidget(combo);
  return combo;
}

}  // namespace

// Turns a stored placement into its radio button: 3 gives item 2. A value without a button, such
// as 2, gives -1, which callers have to expect.
int PlacementItem(int16_t placement) {
  for (int i = 0; i < static_cast<int>(kPlacements.size()); ++i) {
    if (kPlacements.at(i) == placement) {
      return i;
    }
  }
  return -1;
}

// The reverse of PlacementItem: item 2 gives 3. at() throws for an item outside 0 to 4, so callers
// rule out -1 (no button chosen) first.
int16_t PlacementValue(int item) { return kPlacements.at(item); }

// Expects the name as StoredPortName leaves it, without the blank: "COM1" gives 0 and "LPT2" gives
// 4.
int PortItem(const QString& stored) {
  for (int i = 0; i < static_cast<int>(kPorts.size()); ++i) {
    if (kPorts.at(i) == stored) {
      return i;
    }
  }
  return 5;  // "LPT 3", and whatever else was stored
}

// Turns the combo's text into the form that is stored and looked up: "LPT 3" becomes "LPT3". The
// limit of 6 is that of AppCommPortSettings. It is applied before the blank goes, so the blank
// counts towards it, and only the first blank is removed.
QString StoredPortName(const QString& typed) {
  QString name = CutText(typed, 6);
  const qsizetype blank = name.indexOf(QLatin1Char(' '));
  if (blank >= 0) {
    name.remove(blank, 1);
  }
  return name;
}

TOptionsDlg::TOptionsDlg(QWidget* owner) : QDialog(owner), ui_(std::make_unique<Ui::OptionsDlg>()) {
  ui_->setupUi(this);
  SetBorderIcons(*this, 0);
  FixSize(*this);
  CenterOnScreen(*this);
  // The buttons' panel shows no hints.
  ui_->ButtonPanel->setProperty("ShowHint", false);
  SetDefaultButton(ui_->OK_Btn);
  SetCancelButton(*this, ui_->Button2);
  ConnectHandlers();
  // A page's widgets are most of the dialog's making: each page is built when
  // it first comes to the top, or when Apply reads it.
  connect(ui_->Notebook, &QStackedWidget::currentChanged, this, [this](int index) { EnsurePage(index); });
  // Comes after the connections, because it selects the start page and the page-change handlers
  // must already be in place.
  FormCreate();
}

TOptionsDlg::~TOptionsDlg() = default;

namespace {

// Connects a button to a member function. The dialog is the context object, so the connection ends
// with it and the captured pointer is not used afterwards.
template <class Handler>
void ConnectClick(TOptionsDlg* dialog, QAbstractButton* button, Handler handler) {
  QObject::connect(button, &QAbstractButton::clicked, dialog,
                   Guarded([dialog, handler] { (dialog->*handler)(); }));
}

}  // namespace

void TOptionsDlg::ConnectHandlers() {
  ConnectClick(this, ui_->OK_Btn, &TOptionsDlg::OK_BtnClick);
  ConnectClick(this, ui_->Button2, &TOptionsDlg::Button2Click);
  ConnectClick(this, ui_->Help_Btn, &TOptionsDlg::Help_BtnClick);
  ui_->TabSet->OnClick = [this](QObject* /*sender*/) { TabSetClick(); };
  ui_->Notebook->OnPageChanged = [this](QObject* /*sender*/) { NotebookPageChanged(); };
}

// Builds the page at this index unless that is already done; a null pointer marks a page not built
// yet. It may therefore be called freely, and code that touches a page's widgets must have called
// it first.
void TOptionsDlg::EnsurePage(int index) {
  const QWidget* page = ui_->Notebook->widget(index);
  if (page == ui_->AppearancePage && !appearance_) {
    BuildAppearancePage();
  } else if (page == ui_->UserPage && !user_) {
    BuildUserPage();
  } else if (page == ui_->TimerBarPage && !timerBar_) {
    BuildTimerBarPage();
  }
}

namespace {

// Widgets made inside a page already on the screen stay hidden until shown
// (those the form hides stay hidden), and join the focus chain behind the
// dialog's buttons: they go back right behind their page, in the order they
// were made, so that the first focus and the Tab order are those of a page
// made with the dialog.
void ShowMadeControls(QWidget* page) {
  // Direct children are enough, since showing a parent also shows the children that were not
  // hidden explicitly. The attribute tells a control the form hid on purpose from one that was
  // never shown.
  for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!control->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
      control->show();
    }
  }
  const Qt::FocusPolicy policy = page->focusPolicy();
  page->setFocusPolicy(Qt::TabFocus);  // the chain is only set between widgets that take focus
  // Each control is linked behind the one before it, starting from the page itself, which is why
  // the page needs a focus policy for the duration of the loop.
  QWidget* previous = page;
  for (QWidget* control : page->findChildren<QWidget*>()) {
    if (control->focusPolicy() == Qt::NoFocus) {
      continue;
    }
    // The parts of a control (a spin box's edit) move with it.
    bool part = false;
    // Looks for an ancestor below the page that takes focus itself. The line edit in a spin box
    // has one and is skipped; a button in a plain group box has none and is linked.
    for (QWidget* up = control->parentWidget(); up != page && !part; up = up->parentWidget()) {
      part = up->focusPolicy() != Qt::NoFocus;
    }
    if (!part) {
      QWidget::setTabOrder(previous, control);
      previous = control;
    }
  }
  // The page took focus only for the linking; left that way it would be a Tab stop of its own.
  page->setFocusPolicy(policy);
}

}  // namespace

void TOptionsDlg::EnsureAllPages() {
  for (int i = 0; i < ui_->Notebook->count(); ++i) {
    EnsurePage(i);
  }
}

// Each page is filled from the shared state as FormCreate would have filled
// it (the numbers are FormCreate's steps).
void TOptionsDlg::BuildAppearancePage() {
  // Set before the widgets are made, so that an EnsurePage call arriving meanwhile does not build
  // the page a second time.
  appearance_ = std::make_unique<Ui::OptionsAppearancePage>();
  appearance_->setupUi(ui_->AppearancePage);
  ShowMadeControls(ui_->AppearancePage);
  ConnectClick(this, appearance_->ChangeColor, &TOptionsDlg::ChangeColorClick);
  ConnectClick(this, appearance_->Revert_ToolBarColor, &TOptionsDlg::Revert_ToolBarColorClick);
  ConnectClick(this, appearance_->ChangeAppIcon, &TOptionsDlg::ChangeAppIconClick);
  appearance_->ToolBarCaptionEdit->setText(ToolBarCaption);                               // 3
  appearance_->ToolBarPlacementRadioGroup->SetItemIndex(PlacementItem(WindowPlacement));  // 4
  appearance_->WindowViewRadioGroup->SetItemIndex(WindowViewSettings);
  appearance_->ToolBarColorBox->setColor(ToolBarBarColor);        // 5
  // Entries count from 1 and list rows from 0, so entry n lands in row n - 1. ChangeAppIconClick
  // and OK_BtnClick add the 1 back.
  for (int n = 1; n <= TotalNumber && IniFile != nullptr; ++n) {  // 12
    appearance_->AppIconListBox->addItem(
        IniFile->ReadString(AppSectionName(n), QStringLiteral("AppCaption"), QString()));
  }
  if (TotalNumber > 0) {
    appearance_->AppIconListBox->setCurrentRow(0);
  }
}

void TOptionsDlg::BuildUserPage() {
  user_ = std::make_unique<Ui::OptionsUserPage>();
  user_->setupUi(ui_->UserPage);
  ShowMadeControls(ui_->UserPage);
  ConnectClick(this, user_->ChangeDefaultLib_Btn, &TOptionsDlg::ChangeDefaultLib_BtnClick);
  ConnectClick(this, user_->Use_Btn, &TOptionsDlg::Use_BtnClick);
  ConnectClick(this, user_->AlwaysShowMaxIconsCheckbox, &TOptionsDlg::AlwaysShowMaxIconsCheckboxClick);
  connect(user_->DefaultIconListBox, &TIconListBox::OnDblClick, this, Guarded([this] { Use_BtnClick(); }));
  user_->DefaultIconListBox->SetFileName(DefaultIconLibFileName);  // 8
  user_->DefaultIconListBox->SetItemIndex(DefaultIconIndex);
  user_->DefaultFileFilterComboBox->clear();  // 9
  user_->DefaultFileFilterComboBox->addItem(DefaultIconLibFileName);
  // Apply reads the library name from this edit text, so it has to show the current library even
  // if the user never touches it.
  user_->DefaultFileFilterComboBox->setEditText(DefaultIconLibFileName);
  user_->VisibleIconsOnToolBarSpinEdit->setValue(MaxIconsShown);      // 6, 10
  user_->AlwaysShowMaxIconsCheckbox->setChecked(AlwaysShowMaxIcons);  // 11
  // The number of visible icons cannot be edited while the maximum is always shown;
  // AlwaysShowMaxIconsCheckboxClick keeps to the same rule afterwards.
  user_->GroupBox5->setEnabled(!AlwaysShowMaxIcons);
  user_->VisibleIconsOnToolBarSpinEdit->setEnabled(!AlwaysShowMaxIcons);
}

void TOptionsDlg::BuildTimerBarPage() {
  timerBar_ = std::make_unique<Ui::OptionsTimerBarPage>();
  timerBar_->setupUi(ui_->TimerBarPage);
  ShowMadeControls(ui_->TimerBarPage);
  ConnectClick(this, timerBar_->ClockFont_Btn, &TOptionsDlg::ClockFont_BtnClick);
  ConnectClick(this, timerBar_->Button3, &TOptionsDlg::Revert_TimerBarFontClick);
  ConnectClick(this, timerBar_->UseTimerBarCheckBox, &TOptionsDlg::UseTimerBarCheckBoxClick);
  connect(timerBar_->AleartResSpinEdit, &QSpinBox::textChanged, this,
          Guarded([this] { AleartResSpinEditChange(); }));
  timerBar_->AleartResSpinEdit->OnKeyPress = [this](QObject* /*sender*/, QChar& key) {
    AleartResSpinEditKeyPress(key);
  };
  connect(timerBar_->COMMPORTComboBox, &QComboBox::currentTextChanged, this,
          Guarded([this] { ShowPortDevice(); }));
  // What the network manager knows may arrive while the dialog is up.
  WhenCommServicesChange(this, Guarded([this] { ShowPortDevice(); }));
  timerBar_->AleartResSpinEdit->setValue(TimerBarAlertLevel);  // 13
  // Set directly as well, because setValue() reports nothing when the value is already there. The
  // minimum is taken before narrowing: 40000 gives 100, while casting first would give -25536.
  timerBar_->ResAlertMeter->SetPercent(static_cast<int16_t>(std::min<int32_t>(TimerBarAlertLevel, 100)));
  const int timerPlacement = PlacementItem(TimerBarPlacement);  // 14
  // A stored value that matches no button leaves the selection the form came with. The same holds
  // for the reset mode and the display mode below.
  if (timerPlacement >= 0) {
    timerBar_->TimerBarPlacmentRadioGroup->SetItemIndex(timerPlacement);
  }
  if (TimerBarCounterResetMode == 0 || TimerBarCounterResetMode == 1) {  // 15
    timerBar_->CounterResetModeRadioGroup->SetItemIndex(TimerBarCounterResetMode);
  }
  // UseTimerBar is reversed: 0 means the timer bar is used and 1 that it is not.
  timerBar_->UseTimerBarCheckBox->setChecked(UseTimerBar == 0);  // 16
  EnableTimerBarSettings(UseTimerBar == 0);
  if (TimerDisplayMode == 0 || TimerDisplayMode == 1) {  // 17
    timerBar_->TimerDisplayModeRadioGroup->SetItemIndex(TimerDisplayMode);
  }
  timerBar_->COMMPORTComboBox->setCurrentIndex(PortItem(AppCommPortSettings));  // 19
  // Called directly because the combo reports no change when the stored port is the item it
  // already shows, and the hint would then stay empty.
  ShowPortDevice();
  timerBar_->TimerLagTimeSpinEdit->setValue(TimerLagTime);  // 20
}

// Prepares what the pages are built from, then selects and builds the first one. The library check
// and the reading of TotalNumber must come before EnsurePage, since the page builders read both.
void TOptionsDlg::FormCreate() {
  // This flag and the two at step 21 start false for each opening, so that Apply takes an icon, an
  // entry or a font only if a handler of this dialog marked it.
  DefaultIconChosen = false;                          // 1
  ui_->TabSet->SetTabs(ui_->Notebook->Pages());       // 2
  if (!QFileInfo(DefaultIconLibFileName).isFile()) {  // 7
    DefaultIconLibFileName = ProgramDir.str() + QStringLiteral("/kdicolib.dll");
    ErrorMsgLine1 = QStringLiteral("Kelpdock is unable to locate the default icon library.");
    ErrorMsgLine2 = QStringLiteral("Kelpdock will use the KDICOLIB.DLL instead.");
    ErrorMsgLine3 = QString();
    ShowErrorMessage(this);
  }
  // 12: held within the entries the toolbar handles, as everywhere else.
  TotalNumber = IniFile != nullptr ? ReadTotalNumber() : int16_t{0};
  // The font picker works on this copy; OK_BtnClick moves it into TimerFont when TimerFontChanged
  // is set.
  fontDialogFont_ = *TimerFont;  // 18
  EntryModified = false;         // 21
  TimerFontChanged = false;
  if (OptionsFromTimerBar) {  // 22
    ui_->Notebook->SetActivePage(QStringLiteral("Timer Bar Preferences"));
    ui_->TabSet->SetTabIndex(ui_->Notebook->PageIndex());
  } else {
    ui_->Notebook->SetPageIndex(0);
    ui_->TabSet->SetTabIndex(0);
  }
  // A stacked widget that already has the page on top emits no currentChanged, so the start page
  // is built explicitly.
  EnsurePage(ui_->Notebook->PageIndex());
  BringWindowToTop(this);  // 23
}

void TOptionsDlg::EnableTimerBarSettings(bool enabled) {
  // Switches the widgets inside the group, at any depth, and not the group box itself. The timer
  // bar page must have been built.
  for (QWidget* control : timerBar_->TimerBarSettingsGroupBox->findChildren<QWidget*>()) {
    control->setEnabled(enabled);
  }
}

// The combo's hint names the device the port stands for on this machine, or
// the network connection it follows.
void TOptionsDlg::ShowPortDevice() {
  // The text goes through the same conversion as in Apply, so the hint speaks of the name that
  // would be stored: "LPT 3" is looked up as "LPT3".
  const QString name = StoredPortName(timerBar_->COMMPORTComboBox->currentText());
  const QString device = CommDevicePath(name);
  QString hint;
  // A network connection is tried first, so a name that follows one never gets the hints about
  // device files further down.
  if (const std::optional<QString> connection = CommNetworkConnection(name)) {
    hint = name + QStringLiteral(" follows the NetworkManager connection \"") + *connection +
           QStringLiteral("\"");
    // An empty connection name counts as unknown without asking NetworkManager.
    switch (connection->isEmpty() ? TConnectionKnown::Unknown : CommConnectionKnown(*connection)) {
      case TConnectionKnown::Known:
        hint += QStringLiteral(", which NetworkManager knows: the port is in use while it is activated.");
        break;
      case TConnectionKnown::Unknown:
        hint +=
            QStringLiteral(", which NetworkManager does not know: the timer bar will never see it in use.");
        break;
      case TConnectionKnown::NoService:
        hint +=
            QStringLiteral(", but NetworkManager is not running: the timer bar will never see it in use.");
        break;
      // A passing state: ShowPortDevice is also registered for service changes and then replaces
      // this text.
      case TConnectionKnown::Asking:
        hint += QStringLiteral(" (NetworkManager is being asked about it).");
        break;
    }
  } else if (device.isEmpty()) {
    hint = name + QStringLiteral(" is no port name: the timer bar will never see it in use.");
  } else if (!QFileInfo::exists(device)) {
    hint =
        name + QStringLiteral(" is ") + device + QStringLiteral(", which does not exist on this computer.");
  } else {
    hint = name + QStringLiteral(" is ") + device + QStringLiteral(" on this computer.");
  }
  timerBar_->COMMPORTComboBox->setToolTip(hint);
}

void TOptionsDlg::TabSetClick() {
  // Built before it comes to the top, so that the focus can move into it.
  EnsurePage(ui_->TabSet->TabIndex());
  ui_->Notebook->SetPageIndex(ui_->TabSet->TabIndex());
}

void TOptionsDlg::NotebookPageChanged() {
  // Only the user page needs work on coming to the top: its icon list is redrawn and the picture
  // beside it shows the default icon. The others return at once.
  if (ui_->Notebook->ActivePage() != QLatin1String("User Preferences")) {
    return;
  }
  EnsurePage(ui_->Notebook->PageIndex());
  user_->DefaultIconListBox->update();
  const QPixmap* icon = user_->DefaultIconListBox->GetIcon(DefaultIconIndex);
  // The library may have no icon at the stored index; the picture then stays as it is.
  if (icon != nullptr) {
    user_->DefaultIconImage->setPicture(*icon);
  }
}

void TOptionsDlg::ChangeColorClick() {
  // The picker starts from the colour the box shows, so a small change is a
  // small step from there.
  QColorDialog dialog(ColorToQColor(appearance_->ToolBarColorBox->Color()), this);
  dialog.setObjectName(QStringLiteral("ColorDialog"));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (ShowModal(dialog) != QDialog::Accepted) {
    return;
  }
  // Only the colour box changes here. ToolBarBarColor takes the box's colour in OK_BtnClick.
  colorDialogColor_ = QColorToColor(dialog.currentColor());
  appearance_->ToolBarColorBox->setColor(colorDialogColor_);
}

void TOptionsDlg::Revert_ToolBarColorClick() {
  // OK_BtnClick puts the toolbar's colour here before it takes a new one, so this is the colour
  // from before the last change. It too goes only into the box until Apply.
  appearance_->ToolBarColorBox->setColor(OldToolBarBarColor);
  appearance_->ToolBarColorBox->repaint();
}

void TOptionsDlg::ChangeAppIconClick() {
  const int i = appearance_->AppIconListBox->currentRow();
  if (i < 0 || IniFile == nullptr) {
    return;
  }
  // Row 0 is entry 1. The entry is read into the Edit variables, the Modify dialog shows them and
  // leaves its answers in the New variables, and nothing is written to the file before Apply.
  ReadEntryForModify(i + 1);
  ModifyApplication(this);
  // DialogChoice is read at once because this dialog uses it for its own answer too. The flag
  // follows the last Modify dialog: cancelling that one clears it.
  EntryModified = DialogChoice == 1;
}

void TOptionsDlg::ChangeDefaultLib_BtnClick() {
  QFileDialog dialog(this, QStringLiteral("Locate Default Icon Library"));
  dialog.setObjectName(QStringLiteral("ChangeDefaultIconLibOpenDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Names on Linux keep their case: both spellings of each extension.
  dialog.setNameFilters(
      {QStringLiteral("Icon Library(*.exe,*.dll,*.ico) (*.exe *.dll *.ico *.EXE *.DLL *.ICO)"),
       QStringLiteral("All files (*)")});
  // An accepted dialog may still return no file; the second test is what makes constFirst() valid
  // below.
  if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return;
  }
  DefaultIconLibFileName = dialog.selectedFiles().constFirst();
  user_->DefaultFileFilterComboBox->setEditText(DefaultIconLibFileName);
  user_->DefaultIconListBox->SetFileName(DefaultIconLibFileName);
}

// Serves both the button and a double click in the list. It shows the icon and sets the flag;
// DefaultIconIndex itself is set in OK_BtnClick, from the row selected at that time.
void TOptionsDlg::Use_BtnClick() {
  const int index = user_->DefaultIconListBox->ItemIndex();
  const QPixmap* icon = index >= 0 ? user_->DefaultIconListBox->GetIcon(index) : nullptr;
  if (icon == nullptr) {
    return;
  }
  user_->DefaultIconImage->setPicture(*icon);
  user_->DefaultIconImage->repaint();
  DefaultIconChosen = true;
}

void TOptionsDlg::AlwaysShowMaxIconsCheckboxClick() {
  const bool checked = user_->AlwaysShowMaxIconsCheckbox->isChecked();
  user_->GroupBox5->setEnabled(!checked);
  user_->VisibleIconsOnToolBarSpinEdit->setEnabled(!checked);
  AlwaysShowMaxIcons = checked;
}

void TOptionsDlg::AleartResSpinEditChange() {
  timerBar_->ResAlertMeter->SetPercent(static_cast<int16_t>(timerBar_->AleartResSpinEdit->value()));
}

// Checks the text in the box rather than the key. An empty box is let through, so that the user
// can clear it before typing a new number; anything else that is not an integer throws.
void TOptionsDlg::AleartResSpinEditKeyPress(QChar& /*key*/) {
  const QString text = timerBar_->AleartResSpinEdit->Text();
  if (text.isEmpty()) {
    return;
  }
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok) {
    throw EPlatformError(QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value"));
  }
  timerBar_->AleartResSpinEdit->setValue(value);
  // setValue() signals only a real change, so the meter is brought up to date here in either case.
  AleartResSpinEditChange();
}

void TOptionsDlg::ClockFont_BtnClick() {
  // The picker lists the faces that are installed: a face name that stands
  // for another one (Arial for Liberation Sans) is offered as that face, and
  // comes back under its own name unless the user picked another face.
  QFont start = fontDialogFont_.ToQFont();
  const QString installed = QFontInfo(start).family();
  start.setFamily(installed);
  QFontDialog dialog(start, this);
  dialog.setObjectName(QStringLiteral("FontDialog"));
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  QComboBox* colours = AddColourChoice(dialog, fontDialogFont_.Color);
  if (ShowModal(dialog) != QDialog::Accepted) {
    return;
  }
  // Saved before fontDialogFont_ is overwritten. With Arial stored and Liberation Sans installed
  // in its place, an unchanged face comes back as Liberation Sans and gets the name Arial again.
  const QString name = fontDialogFont_.Name;
  fontDialogFont_ = FromQFont(dialog.currentFont(),
                              colours != nullptr ? colours->currentData().toInt() : fontDialogFont_.Color);
  if (dialog.currentFont().family() == installed) {
    fontDialogFont_.Name = name;
  }
  // Without this flag Apply ignores the picked font. OldTimerFont then takes the font in use
  // before the pick, which is what Revert_TimerBarFontClick goes back to.
  TimerFontChanged = true;
  *OldTimerFont = *TimerFont;
}

void TOptionsDlg::Revert_TimerBarFontClick() {
  *TimerFont = *OldTimerFont;
  // The picker's copy has to follow: Apply copies it over TimerFont, and a font picked earlier
  // would otherwise come back.
  fontDialogFont_ = *OldTimerFont;
  TimerFontChanged = true;
}

void TOptionsDlg::UseTimerBarCheckBoxClick() {
  const bool checked = timerBar_->UseTimerBarCheckBox->isChecked();
  UseTimerBar = checked ? 0 : 1;
  EnableTimerBarSettings(checked);
}

void TOptionsDlg::OK_BtnClick() {
  // Apply reads every page: those not shown yet hold what they were opened with.
  EnsureAllPages();
  // Must stand before the first assignment below, as Restore() can only bring back what the
  // variables held at this point.
  const TPreferenceSnapshot before;
  try {
    const int placement = appearance_->ToolBarPlacementRadioGroup->ItemIndex();  // 1
    // -1 means no button is chosen. The stored placement then stays, and PlacementValue, which
    // would throw, is not called.
    if (placement >= 0) {
      WindowPlacement = PlacementValue(placement);
    }
    WindowViewSettings = static_cast<int16_t>(appearance_->WindowViewRadioGroup->ItemIndex());  // 2
    // The old colour is saved before the new one overwrites it; the other way round, reverting
    // would have nothing to go back to.
    OldToolBarBarColor = ToolBarBarColor;                                                       // 3
    ToolBarBarColor = appearance_->ToolBarColorBox->Color();
    ToolBarCaption = appearance_->ToolBarCaptionEdit->text();                             // 4
    MaxIconsShown = static_cast<int16_t>(user_->VisibleIconsOnToolBarSpinEdit->value());  // 5
    DefaultIconLibFileName = user_->DefaultFileFilterComboBox->currentText();             // 6
    // The selection in the list may have moved without the user choosing the icon, so it counts
    // only after Use_BtnClick.
    if (DefaultIconChosen) {                                                              // 7
      DefaultIconIndex = static_cast<int16_t>(user_->DefaultIconListBox->ItemIndex());
    }
    TimerBarAlertLevel = timerBar_->AleartResSpinEdit->value();                     // 8
    const int timerPlacement = timerBar_->TimerBarPlacmentRadioGroup->ItemIndex();  // 9
    if (timerPlacement >= 0) {
      TimerBarPlacement = PlacementValue(timerPlacement);
    }
    TimerBarCounterResetMode =
        static_cast<int16_t>(timerBar_->CounterResetModeRadioGroup->ItemIndex());  // 10
    TimerDisplayMode = static_cast<int16_t>(timerBar_->TimerDisplayModeRadioGroup->ItemIndex());
    if (TimerFontChanged) {  // 11
      *OldTimerFont = *TimerFont;
      *TimerFont = fontDialogFont_;
    }
    UseTimerBar = timerBar_->UseTimerBarCheckBox->isChecked() ? 0 : 1;                 // 12
    TimerLagTime = static_cast<int16_t>(timerBar_->TimerLagTimeSpinEdit->value());     // 13
    AppCommPortSettings = StoredPortName(timerBar_->COMMPORTComboBox->currentText());  // 14
    AlwaysShowMaxIcons = user_->AlwaysShowMaxIconsCheckbox->isChecked();               // 16

    // The entry and the preferences reach the file as one replacement (15, 17).
    const int entry = appearance_->AppIconListBox->currentRow() + 1;
    // currentRow() is -1 when no row is selected, which makes entry 0, and the tests below then
    // leave the entries alone.
    if (IniFile != nullptr) {
      // If either write throws, the block is left without reaching Commit(), and the handler below
      // restores the shared state to match the file.
      TIniBatch batch(*IniFile);
      if (EntryModified && entry > 0) {
        WriteModifiedEntry(entry);
      }
      SavePreferences();
      batch.Commit();
    }
    if (EntryModified && entry > 0) {
      // The list shows the new caption only after the commit, so a failed write leaves the old
      // caption in place.
      appearance_->AppIconListBox->item(entry - 1)->setText(NewAppCaption);
    }
  } catch (...) {
    // Nothing of this Apply stays in memory when the file kept its old state.
    before.Restore();
    // Thrown on to the guard that ConnectClick put around the handler. done() is not reached, so
    // the dialog stays open with the user's input.
    throw;
  }
  LoadPreferences();  // 17: the shared state is what the file holds
  ReloadPortSettings();
  // 18: the timer bar the user opened is built anew with the new settings.
  if (TimerBarOpenedByUser && MainWindowDlg != nullptr) {
    CloseTimerBar1Click(MainWindowDlg);
    ShowTimeBar1Click(MainWindowDlg);
  }
  // Set at the very end because a Modify dialog opened from here may have left its own answer,
  // such as 0 for Cancel.
  DialogChoice = 1;  // 19
  done(QDialog::Accepted);
}

void TOptionsDlg::Button2Click() {
  DialogChoice = 0;
  // A Modify dialog that was accepted earlier may have left this set; its answers are dropped
  // along with this dialog.
  UseDefaultIconLib = false;
  done(QDialog::Rejected);
}

void TOptionsDlg::Help_BtnClick() { WinHelp(this, Application().HelpFile(), HELP_INDEX, 1); }

// Ctrl+Tab and Ctrl+Shift+Tab go round the pages; no control of the dialog
// takes those keys for itself.
void TOptionsDlg::keyPressEvent(QKeyEvent* event) {
  const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
  if (control && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
    // Qt usually reports Shift+Tab as Key_Backtab, but Key_Tab with the Shift modifier is taken as
    // backwards too.
    const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier) != 0;
    ui_->TabSet->SelectNext(!back);
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Escape is the Cancel button.
void TOptionsDlg::reject() {
  // Qt also calls reject() when the window is closed, so that way out sets DialogChoice to 0 as
  // well. Button2Click ends in done(), which does not come back here.
  RunGuarded([this] { Button2Click(); });
}

void RunOptionsCommand(TToolBarHost& toolbar) {
  {
    // The inner block destroys the dialog before the toolbar is changed; the answers outlive it in
    // the shared variables.
    TOptionsDlg dialog(toolbar.Window);  // 1
    ShowModal(dialog);
  }
  if (DialogChoice != 1) {  // 2
    return;
  }
  toolbar.IconPanel->setColor(ToolBarBarColor);  // 3
  toolbar.Window->setWindowTitle(ToolBarCaption);
  // Any value other than 0 and 1 leaves the window's stacking as it is.
  if (WindowViewSettings == 0) {  // 4
    SetStayOnTop(*toolbar.Window, false);
  } else if (WindowViewSettings == 1) {
    SetStayOnTop(*toolbar.Window, true);
  }
  toolbar.Rebuild(4, true);   // 5
  switch (WindowPlacement) {  // 6
    case 0:
    case 1:
    case 3:
    case 4:
      PlaceWindowInCorner(toolbar.Window, WindowPlacement);
      break;
    case 5: {
      // Placement 5 does not move the window: its present position becomes the stored one, and
      // both coordinates go to the file in one batch.
      const TRect rect = GetWindowRect(toolbar.Window);
      WindowPlacementX = rect.Left;
      WindowPlacementY = rect.Top;
      if (IniFile != nullptr) {
        TIniBatch batch(*IniFile);
        IniFile->WriteInteger(QStringLiteral("Settings"), QStringLiteral("WindowPlacementX"), rect.Left);
        IniFile->WriteInteger(QStringLiteral("Settings"), QStringLiteral("WindowPlacementY"), rect.Top);
        batch.Commit();
      }
      break;
    }
    default:
      break;
  }
  // The window may have no such action, in which case there is nothing to enable.
  if (QAction* show = toolbar.Window->findChild<QAction*>(QStringLiteral("ShowTimerBar1"))) {  // 7
    show->setEnabled(UseTimerBar != 1);
  }
  if (TimerDisplayMode == 0 && !TimerBarOpen) {  // 8
    ShowTimeBar1Click(toolbar.Window);
  }
  // In display mode 1 an open timer bar is closed unless the user opened it.
  if (!TimerBarOpenedByUser && TimerDisplayMode == 1 && TimerBarOpen) {  // 9
    CloseTimerBar1Click(toolbar.Window);
  }
  // Comes after step 8, so that a bar opened there does not stay open when the timer bar is
  // switched off. Unlike step 9, it also closes a bar the user opened.
  if (UseTimerBar == 1 && TimerBarOpen) {  // 10
    CloseTimerBar1Click(toolbar.Window);
  }
}
