#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class ConfirmRemoveDlg;
}

// "Are you sure you want to remove:" with the caption in RemoveAppCaption.
// Yes ends it with modal result 1; No (or Escape) closes it with 0.
class TConfirmRemoveDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit TConfirmRemoveDlg(QWidget* owner);
  ~TConfirmRemoveDlg() override;

  void FormCreate();
  void Yes_BtnClick();
  void No_BtnClick();

 private:
  std::unique_ptr<Ui::ConfirmRemoveDlg> ui_;
};

// Asks about RemoveAppCaption; true when the user said Yes.
bool ConfirmRemove(QWidget* owner);
