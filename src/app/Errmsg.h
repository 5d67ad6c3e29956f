#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class ErrorMsgDlg;
}

// The program's three-line message: the caller fills ErrorMsgLine1 to
// ErrorMsgLine3 (all three, every time) and calls ShowErrorMessage.
class TErrorMsgDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit TErrorMsgDlg(QWidget* owner);
  ~TErrorMsgDlg() override;

  void FormCreate();
  void Button1Click();

 protected:
  // Escape does nothing; only OK closes the message.
  void reject() override {}

 private:
  std::unique_ptr<Ui::ErrorMsgDlg> ui_;
};

// Shows the message of the three shared lines modally, owned by `owner`.
void ShowErrorMessage(QWidget* owner);
