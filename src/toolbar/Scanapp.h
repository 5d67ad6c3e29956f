#pragma once

#include <QDialog>

#include <memory>

struct TSearchRec;

namespace Ui {
class FoundAppDlg;
}

// The search for a missing program: the usable drives are searched in order
// for files named like SearchAppFile, stopping after the first drive with a
// match; the user picks one. DialogChoice: 1 with the pick in CurrentAppFile,
// 0 when nothing was found or the user closed the dialog.
class TFoundAppDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit TFoundAppDlg(QWidget* owner);
  ~TFoundAppDlg() override;

  void FormActivate();
  void Use_BtnClick();
  void Close_BtnClick();

  // The search callback: lists every match on the drive.
  static bool FoundAppAdd(const QString& dir, const TSearchRec& entry, void* dialog);

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  std::unique_ptr<Ui::FoundAppDlg> ui_;
  bool searched_ = false;
};
