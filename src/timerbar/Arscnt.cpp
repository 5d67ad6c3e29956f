/*
 * Fills a Yes/No dialog from shared texts at construction and leaves the answer in DialogChoice
 * before it closes, so ResetPrompt must be set before the dialog is made.
 */
#include "timerbar/Arscnt.h"

#include "app/SharedState.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"

#include "ui_AskUserResetCounterDlg.h"

TAskUserResetCounterDlg::TAskUserResetCounterDlg(QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::AskUserResetCounterDlg>()) {
  ui_->setupUi(this);
  SetBorderIcons(*this, 0);
  FixSize(*this);
  connect(ui_->Yes_Btn, &QPushButton::clicked, this, Guarded([this] { Yes_BtnClick(); }));
  connect(ui_->No_Btn, &QPushButton::clicked, this, Guarded([this] { No_BtnClick(); }));
  RunGuarded([this] { FormCreate(); });
}

TAskUserResetCounterDlg::~TAskUserResetCounterDlg() = default;

void TAskUserResetCounterDlg::FormCreate() {
  setWindowTitle(ProductTitle);
  ui_->PromptLabel->setText(ResetPrompt);
}

void TAskUserResetCounterDlg::Yes_BtnClick() {
  DialogChoice = 1;
  done(QDialog::Accepted);
}

// Escape arrives here too, through reject(), so this ends with done(): calling reject() would come
// straight back.
void TAskUserResetCounterDlg::No_BtnClick() {
  DialogChoice = 0;
  done(QDialog::Rejected);
}
