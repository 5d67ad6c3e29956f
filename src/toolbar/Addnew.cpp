#include "toolbar/Addnew.h"

#include "app/CmdLine.h"
#include "app/SharedState.h"
#include "controls/IconCtls.h"
#include "modify/Moddlg.h"
#include "platform/base/Paths.h"
#include "platform/files/Applications.h"
#include "platform/files/DesktopEntry.h"
#include "platform/files/Icons.h"
#include "platform/forms/Application.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/WinHelp.h"
#include "toolbar/Addapps.h"

#include "ui_AddNewAppDlg.h"

TAddNewAppDlg::TAddNewAppDlg(QWidget* owner) : QDialog(owner), ui_(std::make_unique<Ui::AddNewAppDlg>()) {
  ui_->setupUi(this);
  SetBorderIcons(*this, 0);
  FixSize(*this);
  connect(ui_->Use_Btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { Use_BtnClick(); }); });
  connect(ui_->Cancel_Btn, &QPushButton::clicked, this,
          [this] { RunGuarded([this] { Cancel_BtnClick(); }); });
  connect(ui_->Help_Btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { Help_BtnClick(); }); });
  connect(ui_->Applications_Btn, &QPushButton::clicked, this, Guarded([this] { Applications_BtnClick(); }));
  FormCreate();
}

TAddNewAppDlg::~TAddNewAppDlg() = default;

void TAddNewAppDlg::FormCreate() {
  CurrentIconLibFile = QString();
  ui_->NewAppIconListBox->SetFileName(CurrentAppFile);
  ui_->CommandLineEdit->setText(ui_->NewAppIconListBox->FileName());
  ui_->NewAppCaptionText->setText(ExtractFileName(ui_->NewAppIconListBox->FileName()));
  // A desktop entry names its program itself, in the user's language.
  if (IsDesktopEntryFile(CurrentAppFile)) {
    const std::optional<TDesktopEntry> entry = ReadDesktopEntry(CurrentAppFile);
    if (entry && !entry->Name.isEmpty()) {
      ui_->NewAppCaptionText->setText(entry->Name);
    }
  }
  ui_->AppWindowStyleComboBox->setCurrentIndex(0);
}

void TAddNewAppDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RunGuarded([this] { FormActivate(); });
}

void TAddNewAppDlg::FormActivate() {
  if (ui_->NewAppIconListBox->Count() == 0) {
    // The file has no icons (or is gone): the default icon library's are
    // offered. A desktop entry, or a Linux program that the desktop starts
    // from an entry, keeps its own file as the icon source: its icon is the
    // theme's and shows once the theme is there, so the library is not stored.
    awaitsThemeIcon_ =
        IsDesktopEntryFile(CurrentAppFile) ||
        (IconComesFromTheme(CurrentAppFile) && !FindDesktopEntryForProgram(CurrentAppFile).isEmpty());
    ui_->NewAppIconListBox->SetFileName(DefaultIconLibFileName);
    ui_->NewAppIconListBox->SetItemIndex(DefaultIconIndex);
    if (!awaitsThemeIcon_) {
      CurrentIconLibFile = DefaultIconLibFileName;
      UseDefaultIconLib = true;
    }
  }
  BringWindowToTop(this);
}

void TAddNewAppDlg::Use_BtnClick() {
  // The path stands in front of the parameters. An edited path names another
  // program, or nothing: cutting its length off would keep a fragment of it.
  const TCommandLineBox box = ReadCommandLineBox(ui_->CommandLineEdit->text(), CurrentAppFile, QString());
  if (!box.Valid) {
    MessageBox(this, box.Message, ProductTitle, MB_OK | MB_ICONEXCLAMATION);
    ui_->CommandLineEdit->setFocus();
    return;  // the dialog stays open
  }
  done(QDialog::Accepted);
  // While the theme's icon is awaited the library is only shown: the entry
  // keeps its own file's one icon.
  CurrentIconIndex =
      awaitsThemeIcon_ ? int16_t(0) : static_cast<int16_t>(ui_->NewAppIconListBox->ItemIndex());
  CurrentAppCaption = ui_->NewAppCaptionText->text();
  CurrentCommandLine = box.Parameters;
  if (box.FileChanged) {
    CurrentAppFile = box.FileName;
    if (!UseDefaultIconLib) {
      // The icons offered were the first file's: take the new one's, or the
      // library's when it has none.
      const int count = ExtractIconCount(box.FileName);
      if (count <= 0) {
        UseDefaultIconLib = true;
        CurrentIconIndex = DefaultIconIndex;
      } else if (CurrentIconIndex < 0 || CurrentIconIndex >= count) {
        CurrentIconIndex = 0;
      }
    }
  }
  DialogChoice = 1;
  CurrentWindowStyle = WindowStyleText(*ui_->AppWindowStyleComboBox);
}

void TAddNewAppDlg::Cancel_BtnClick() {
  done(QDialog::Rejected);
  UseDefaultIconLib = false;
  CurrentIconLibFile = QString();
  DialogChoice = 0;
}

void TAddNewAppDlg::Help_BtnClick() { WinHelp(this, Application().HelpFile(), HELP_INDEX, 2); }

void TAddNewAppDlg::Applications_BtnClick() {
  QString chosen;
  {
    TApplicationsDlg applications(this, false);
    if (ShowModal(applications) != QDialog::Accepted || applications.ChosenFiles().isEmpty()) {
      return;
    }
    chosen = applications.ChosenFiles().front();
  }
  // The listed entries are usable ones; one that went bad since the list was
  // read is refused as the Add command refuses it.
  if (const QString why = DesktopEntryFileProblem(chosen); !why.isEmpty()) {
    MessageBox(this,
               QStringLiteral("Kelpdock cannot add ") + chosen + QStringLiteral(" to the toolbar: ") + why,
               ProductTitle, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  UseDefaultIconLib = false;
  CurrentAppFile = chosen;
  FormCreate();
  FormActivate();
  // Enter now means Use, not this button again.
  ui_->NewAppCaptionText->setFocus();
}

// Escape is the Cancel button.
void TAddNewAppDlg::reject() {
  RunGuarded([this] { Cancel_BtnClick(); });
}
