/*
 * Asks whether the entry captioned in RemoveAppCaption should go and turns the modal result into a
 * bool. The constructor copies the caption into the label, so the shared variable must be set
 * before ConfirmRemove is called.
 */
#include "toolbar/Comfrm.h"

#include "app/SharedState.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"

#include "ui_ConfirmRemoveDlg.h"

TConfirmRemoveDlg::TConfirmRemoveDlg(QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::ConfirmRemoveDlg>()) {
  ui_->setupUi(this);
  SetBorderIcons(*this, 0);
  FixSize(*this);
  SetDefaultButton(ui_->Yes_Btn);
  SetCancelButton(*this, ui_->No_Btn);
  connect(ui_->Yes_Btn, &QPushButton::clicked, this, Guarded([this] { Yes_BtnClick(); }));
  connect(ui_->No_Btn, &QPushButton::clicked, this, Guarded([this] { No_BtnClick(); }));
  FormCreate();
}

TConfirmRemoveDlg::~TConfirmRemoveDlg() = default;

void TConfirmRemoveDlg::FormCreate() { ui_->RemoveAppLabel->setText(RemoveAppCaption); }

void TConfirmRemoveDlg::Yes_BtnClick() { done(1); }

void TConfirmRemoveDlg::No_BtnClick() { done(0); }

bool ConfirmRemove(QWidget* owner) {
  TConfirmRemoveDlg confirm(owner);
  CenterOnScreen(confirm);
  // Only the 1 from Yes_BtnClick counts as consent; every other result means No.
  return ShowModal(confirm) == 1;
}
