/*
 * Shows the three shared message lines in a modal dialog. The lines are copied to the labels once,
 * during construction, so they must be set before ShowErrorMessage is called.
 */
#include "app/Errmsg.h"

#include "app/SharedState.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"

#include "ui_ErrorMsgDlg.h"

TErrorMsgDlg::TErrorMsgDlg(QWidget* owner) : QDialog(owner), ui_(std::make_unique<Ui::ErrorMsgDlg>()) {
  ui_->setupUi(this);
  SetBorderIcons(*this, 0);
  FixSize(*this);
  connect(ui_->Button1, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button1Click(); }); });
  FormCreate();
}

TErrorMsgDlg::~TErrorMsgDlg() = default;

void TErrorMsgDlg::FormCreate() {
  // An empty line leaves its label empty; labels are not wrapped.
  if (!ErrorMsgLine1.isEmpty()) {
    ui_->ErrorMsgLabel1->setText(ErrorMsgLine1);
  }
  if (!ErrorMsgLine2.isEmpty()) {
    ui_->ErrorMsgLabel2->setText(ErrorMsgLine2);
  }
  if (!ErrorMsgLine3.isEmpty()) {
    ui_->ErrorMsgLabel3->setText(ErrorMsgLine3);
  }
  ui_->Button1->setFocus();
}

// Calls done() directly, because the class overrides reject() to do nothing.
void TErrorMsgDlg::Button1Click() { done(QDialog::Accepted); }

void ShowErrorMessage(QWidget* owner) {
  // Lives on the stack, so the dialog is gone once ShowModal has returned.
  TErrorMsgDlg dialog(owner);
  CenterOnScreen(dialog);
  ShowModal(dialog);
}
