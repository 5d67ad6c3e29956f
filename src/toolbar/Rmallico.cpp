/*
 * Asks for confirmation and then clears the whole toolbar. The dialog's answer travels through
 * DialogChoice, which RemoveAllApplications reads once the dialog is closed; only 1 leads to the
 * removal and the rebuild.
 */
#include "toolbar/Rmallico.h"

#include "app/AppEntries.h"
#include "app/SharedState.h"
#include "app/ToolBarHost.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"
#include "platform/forms/SpeedButton.h"

#include "ui_RemoveAllIconsDlg.h"

TRemoveAllIconsDlg::TRemoveAllIconsDlg(QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::RemoveAllIconsDlg>()) {
  ui_->setupUi(this);
  SetBorderIcons(*this, 0);
  FixSize(*this);
  connect(ui_->Yes_Btn, &QPushButton::clicked, this, Guarded([this] { Yes_BtnClick(); }));
  connect(ui_->No_Btn, &QPushButton::clicked, this, Guarded([this] { No_BtnClick(); }));
  FormCreate();
}

TRemoveAllIconsDlg::~TRemoveAllIconsDlg() = default;

void TRemoveAllIconsDlg::FormCreate() { setWindowTitle(ProductTitle); }

void TRemoveAllIconsDlg::Yes_BtnClick() {
  DialogChoice = 1;
  done(QDialog::Accepted);
}

void TRemoveAllIconsDlg::No_BtnClick() {
  DialogChoice = 0;
  done(QDialog::Rejected);
}

void TRemoveAllIconsDlg::reject() {
  // Going through No_BtnClick sets DialogChoice to 0, as the button itself would.
  RunGuarded([this] { No_BtnClick(); });
}

void RemoveAllApplications(TToolBarHost& toolbar) {
  // Cleared first, as the shared variable may still hold a 1 from an earlier dialog.
  DialogChoice = 0;
  {
    TRemoveAllIconsDlg dialog(toolbar.Window);
    CenterOnScreen(dialog);
    ShowModal(dialog);
  }
  if (DialogChoice != 1) {
    return;
  }
  RemoveAllAppEntries();
  toolbar.Rebuild(4, true);
  if (toolbar.RemoveButton->isEnabled()) {
    toolbar.RemoveButton->setEnabled(false);
  }
}
