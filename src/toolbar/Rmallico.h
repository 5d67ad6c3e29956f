#pragma once

#include <QDialog>

#include <memory>

struct TToolBarHost;

namespace Ui {
class RemoveAllIconsDlg;
}

// "Are you sure you want to remove all icons?": Yes sets DialogChoice to 1,
// No (or Escape) to 0.
class TRemoveAllIconsDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit TRemoveAllIconsDlg(QWidget* owner);
  ~TRemoveAllIconsDlg() override;

  void FormCreate();
  void Yes_BtnClick();
  void No_BtnClick();

 protected:
  // Escape answers No: nothing is removed.
  void reject() override;

 private:
  std::unique_ptr<Ui::RemoveAllIconsDlg> ui_;
};

// The toolbar's "Remove All icons" command.
void RemoveAllApplications(TToolBarHost& toolbar);
