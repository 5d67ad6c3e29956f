#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class CantLocateAppDlg;
}

// The prompt for an entry whose program file is not where the entry says:
// search the drives for it (Yes), remove the entry, or end the program. The
// answer is left in DialogChoice: 1 a replacement is in CurrentAppFile, 0
// remove the entry, -1 end the program, kKeepEntry (Scanapp.h: a cancelled
// search) leave the entry as it is.
class TCantLocateAppDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit TCantLocateAppDlg(QWidget* owner);
  ~TCantLocateAppDlg() override;

  void FormCreate();
  void Yes_BtnClick();
  void Remove_BtnClick();
  void Exit_BtnClick();

 protected:
  // No button is the cancel button: Escape does nothing.
  void reject() override {}

 private:
  std::unique_ptr<Ui::CantLocateAppDlg> ui_;
};

// Shows the prompt for the missing CurrentAppFile modally; the answer is in
// DialogChoice afterwards.
void PromptForMissingApplication(QWidget* owner);
