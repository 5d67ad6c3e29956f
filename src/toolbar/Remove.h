#pragma once

#include <QDialog>

#include <memory>

struct TToolBarHost;

namespace Ui {
class RemoveAppDlg;
}

// Lists the entries' captions; Remove (or a double click on a row) asks for
// confirmation and removes the selected entry. Ends with modal result 1 once
// Remove was chosen, whatever the confirmation's answer.
class TRemoveAppDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit TRemoveAppDlg(QWidget* owner);
  ~TRemoveAppDlg() override;

  void FormCreate();
  void Remove_BtnClick();
  void Cancel_BtnClick();
  void Help_BtnClick();

 private:
  std::unique_ptr<Ui::RemoveAppDlg> ui_;
};

// The toolbar's remove command: the dialog, then the rebuild after a removal.
void RemoveApplication(TToolBarHost& toolbar);

// The rebuild after a removal: the first entries again, the window's
// activation steps, and the remove button off once no entry is left.
void RebuildAfterRemove(TToolBarHost& toolbar);
