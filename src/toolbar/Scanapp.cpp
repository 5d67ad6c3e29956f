#include "toolbar/Scanapp.h"

#include "app/SharedState.h"
#include "platform/base/Paths.h"
#include "platform/forms/Application.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"
#include "platform/forms/MessageBox.h"
#include "platform/system/Drives.h"
#include "platform/system/FileSearch.h"
#include "toolbar/OPSYSTM.h"
#include "toolbar/Shortcut.h"

#include "ui_FoundAppDlg.h"

#include <QTimer>

TFoundAppDlg::TFoundAppDlg(QWidget* owner) : QDialog(owner), ui_(std::make_unique<Ui::FoundAppDlg>()) {
  ui_->setupUi(this);
  SetBorderIcons(*this, 0);
  FixSize(*this);
  connect(ui_->Use_Btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { Use_BtnClick(); }); });
  connect(ui_->Close_Btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { Close_BtnClick(); }); });
}

TFoundAppDlg::~TFoundAppDlg() = default;

void TFoundAppDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!searched_) {
    searched_ = true;
    // Search once the dialog is on screen, so the hourglass has a window to show over.
    QTimer::singleShot(0, this, [this] { RunGuarded([this] { FormActivate(); }); });
  }
}

bool TFoundAppDlg::FoundAppAdd(const QString& dir, const TSearchRec& entry, void* dialog) {
  auto* self = static_cast<TFoundAppDlg*>(dialog);
  self->ui_->ListBox1->addItem(CutText(dir + entry.Name, 255));
  return true;
}

void TFoundAppDlg::FormActivate() {
  TSystemInfo info;
  DriveLetters = info.DriveLetters();
  const QString mask = ExtractFileName(SearchAppFile);
  for (const QChar letter : DriveLetters.str()) {
    const QString root = DriveRoot(letter);
    {
      const THourglass hourglass;  // the only sign of progress while a drive is walked
      ui_->ListBox1->clear();
      ui_->ListBox1->setUpdatesEnabled(false);
      SearchFiles(root, mask, this, &TFoundAppDlg::FoundAppAdd);
      ui_->ListBox1->setUpdatesEnabled(true);
      ui_->ListBox1->update();
    }
    if (ui_->ListBox1->count() > 0) {
      break;
    }
  }
  if (ui_->ListBox1->count() == 0) {
    MessageBox(this, QStringLiteral("The missing application was not found!"), ProductTitle,
               MB_OK | MB_ICONINFORMATION);
    DialogChoice = 0;
    done(QDialog::Rejected);
    return;
  }
  ui_->ListBox1->setCurrentRow(0);
  ui_->ListBox1->setFocus();
}

void TFoundAppDlg::Use_BtnClick() {
  DialogChoice = 1;
  if (QListWidgetItem* item = ui_->ListBox1->currentItem()) {
    CurrentAppFile = item->text();
  } else {
    DialogChoice = 0;  // nothing picked: treated as closed without a choice
  }
  done(QDialog::Accepted);
}

void TFoundAppDlg::Close_BtnClick() {
  DialogChoice = 0;
  done(QDialog::Rejected);
}

// Escape is the Close button.
void TFoundAppDlg::reject() {
  RunGuarded([this] { Close_BtnClick(); });
}
