#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class AskUserResetCounterDlg;
}

// Asks whether to reset the on-line counter: ResetPrompt is the question,
// DialogChoice the answer (1 Yes, 0 No).
class TAskUserResetCounterDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit TAskUserResetCounterDlg(QWidget* owner);
  ~TAskUserResetCounterDlg() override;

  void FormCreate();
  void Yes_BtnClick();
  void No_BtnClick();

 protected:
  // Escape answers No, so a stale answer of an earlier dialog never counts.
  void reject() override { No_BtnClick(); }

 private:
  std::unique_ptr<Ui::AskUserResetCounterDlg> ui_;
};
