/*
 * Asks what to do about an entry whose program is missing and hands the answer back in the shared
 * DialogChoice, since the dialog's own result is Accepted for all three buttons.
 */
#include "toolbar/Findapp.h"

#include "app/SharedState.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"
#include "toolbar/Scanapp.h"

#include "ui_CantLocateAppDlg.h"

TCantLocateAppDlg::TCantLocateAppDlg(QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::CantLocateAppDlg>()) {
  ui_->setupUi(this);
  SetBorderIcons(*this, 0);
  FixSize(*this);
  connect(ui_->Yes_Btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { Yes_BtnClick(); }); });
  connect(ui_->Remove_Btn, &QPushButton::clicked, this,
          [this] { RunGuarded([this] { Remove_BtnClick(); }); });
  connect(ui_->Exit_Button, &QPushButton::clicked, this, [this] { RunGuarded([this] { Exit_BtnClick(); }); });
  FormCreate();
}

// Defined here because unique_ptr can delete Ui::CantLocateAppDlg only where that type is
// complete.
TCantLocateAppDlg::~TCantLocateAppDlg() = default;

void TCantLocateAppDlg::FormCreate() { ui_->AppLabel->setText(CurrentAppFile); }

void TCantLocateAppDlg::Yes_BtnClick() {
  // Set before the search runs, so that a cancelled search can leave kKeepEntry here; set
  // afterwards, it would overwrite that answer.
  DialogChoice = 1;
  SearchAppFile = CurrentAppFile;
  {
    TFoundAppDlg search(this);
    CenterOnScreen(search);
    ShowModal(search);
  }
  done(QDialog::Accepted);
}

void TCantLocateAppDlg::Remove_BtnClick() {
  DialogChoice = 0;
  done(QDialog::Accepted);
}

// Only records the choice: ReadEntryPlans ends the program on reading -1.
void TCantLocateAppDlg::Exit_BtnClick() {
  DialogChoice = -1;
  done(QDialog::Accepted);
}

void PromptForMissingApplication(QWidget* owner) {
  TCantLocateAppDlg prompt(owner);
  CenterOnScreen(prompt);
  ShowModal(prompt);
}
