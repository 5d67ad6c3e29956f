#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class AboutDlg;
}

// The About box: the program's picture, name and version, closed with OK.
class TAboutDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutDlg(QWidget* owner);
  ~TAboutDlg() override;

  void FormCreate();
  void FormShow();
  void OK_BTNClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::AboutDlg> ui_;
};
