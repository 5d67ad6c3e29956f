#include "toolbar/Addnew.h"

#include "app/SharedState.h"
#include "controls/IconCtls.h"
#include "platform/base/Paths.h"
#include "platform/files/DesktopEntry.h"
#include "platform/forms/Application.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"
#include "platform/forms/WinHelp.h"

#include "ui_AddNewAppDlg.h"

TAddNewAppDlg::TAddNewAppDlg(QWidget* owner) : QDialog(owner), ui_(std::make_unique<Ui::AddNewAppDlg>()) {
  ui_->setupUi(this);
  SetBorderIcons(*this, 0);
  FixSize(*this);
  connect(ui_->Use_Btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { Use_BtnClick(); }); });
  connect(ui_->Cancel_Btn, &QPushButton::clicked, this,
          [this] { RunGuarded([this] { Cancel_BtnClick(); }); });
  connect(ui_->Help_Btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { Help_BtnClick(); }); });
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
    // The file has no icons (or is gone). A Linux program that the desktop
    // knows by an entry gets that entry's icon; anything else the default
    // icon library's.
    const QString entry = FindDesktopEntryForProgram(CurrentAppFile);
    if (!entry.isEmpty()) {
      ui_->NewAppIconListBox->SetFileName(entry);
      ui_->NewAppIconListBox->SetItemIndex(0);
      CurrentIconLibFile = entry;
    } else {
      ui_->NewAppIconListBox->SetFileName(DefaultIconLibFileName);
      ui_->NewAppIconListBox->SetItemIndex(DefaultIconIndex);
      CurrentIconLibFile = DefaultIconLibFileName;
    }
    UseDefaultIconLib = true;
  }
  BringWindowToTop(this);
}

void TAddNewAppDlg::Use_BtnClick() {
  done(QDialog::Accepted);
  CurrentIconIndex = static_cast<int16_t>(ui_->NewAppIconListBox->ItemIndex());
  CurrentAppCaption = ui_->NewAppCaptionText->text();
  // The path stands in front of the parameters; whatever the user did to it,
  // only what follows its length is kept.
  CurrentCommandLine = ui_->CommandLineEdit->text().mid(CurrentAppFile.str().size());
  DialogChoice = 1;
  CurrentWindowStyle = ui_->AppWindowStyleComboBox->currentText();
}

void TAddNewAppDlg::Cancel_BtnClick() {
  done(QDialog::Rejected);
  UseDefaultIconLib = false;
  CurrentIconLibFile = QString();
  DialogChoice = 0;
}

void TAddNewAppDlg::Help_BtnClick() { WinHelp(this, Application().HelpFile(), HELP_INDEX, 2); }

// Escape is the Cancel button.
void TAddNewAppDlg::reject() {
  RunGuarded([this] { Cancel_BtnClick(); });
}
