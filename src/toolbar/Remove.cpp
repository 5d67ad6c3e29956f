/*
 * Lets the user pick one entry from a list and takes it off the toolbar. RemoveApplication shows
 * the dialog, which removes the entry itself after a confirmation, and rebuilds the toolbar once
 * the dialog is gone. RebuildAfterRemove stands apart so that a removal made without this dialog
 * can end the same way.
 */
#include "toolbar/Remove.h"

#include "app/AppEntries.h"
#include "app/SharedState.h"
#include "app/ToolBarHost.h"
#include "platform/forms/Application.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"
#include "platform/forms/SpeedButton.h"
#include "platform/forms/WinHelp.h"
#include "toolbar/Comfrm.h"

#include "ui_RemoveAppDlg.h"

TRemoveAppDlg::TRemoveAppDlg(QWidget* owner) : QDialog(owner), ui_(std::make_unique<Ui::RemoveAppDlg>()) {
  ui_->setupUi(this);
  SetBorderIcons(*this, 0);
  FixSize(*this);
  SetDefaultButton(ui_->Remove_Btn);
  SetCancelButton(*this, ui_->Cancel_Btn);
  connect(ui_->Remove_Btn, &QPushButton::clicked, this, Guarded([this] { Remove_BtnClick(); }));
  connect(ui_->AppsListBox, &QListWidget::itemDoubleClicked, this, Guarded([this] { Remove_BtnClick(); }));
  connect(ui_->Cancel_Btn, &QPushButton::clicked, this, Guarded([this] { Cancel_BtnClick(); }));
  connect(ui_->Help_Btn, &QPushButton::clicked, this, Guarded([this] { Help_BtnClick(); }));
  ui_->AppsListBox->setFocus();  // the arrow keys walk the list at once
  RunGuarded([this] { FormCreate(); });
}

TRemoveAppDlg::~TRemoveAppDlg() = default;

void TRemoveAppDlg::FormCreate() {
  for (const QString& caption : ReadAppCaptions()) {
    auto* row = new QListWidgetItem(caption, ui_->AppsListBox);
    row->setSizeHint(QSize(0, 15));
  }
  // With no captions the current row stays -1, the case Remove_BtnClick turns away.
  ui_->AppsListBox->setCurrentRow(0);
}

void TRemoveAppDlg::Remove_BtnClick() {
  const int sel = ui_->AppsListBox->currentRow();
  if (sel < 0) {
    return;  // an empty list
  }
  // This sets the result and hides the dialog but does not leave the method, so the list can still
  // be read below.
  done(1);
  RemoveAppCaption = ui_->AppsListBox->item(sel)->text();
  if (ConfirmRemove(this)) {
    // Rows count from 0 and entries from 1, so row 2 is entry 3; the rows must therefore keep the
    // order of ReadAppCaptions.
    RemoveAppEntry(sel + 1);
  }
}

void TRemoveAppDlg::Cancel_BtnClick() { done(QDialog::Rejected); }

void TRemoveAppDlg::Help_BtnClick() { WinHelp(this, Application().HelpFile(), HELP_INDEX, 2); }

void RemoveApplication(TToolBarHost& toolbar) {
  int result = 0;
  {
    TRemoveAppDlg dialog(toolbar.Window);
    CenterOnScreen(dialog);
    result = ShowModal(dialog);
  }
  if (result == 1) {
    RebuildAfterRemove(toolbar);
  }
}

void RebuildAfterRemove(TToolBarHost& toolbar) {
  toolbar.Rebuild(3, true);
  toolbar.Activate();
  if (TotalNumber == 0) {
    toolbar.RemoveButton->setEnabled(false);
  }
}
