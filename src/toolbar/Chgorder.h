#pragma once

#include <QDialog>
#include <QList>

#include <cstdint>
#include <memory>

struct TToolBarHost;

namespace Ui {
class ChangeOrderDlg;
}

// Moves entries up and down the list. Each row remembers the old position of
// its entry, so equal captions never get mixed up. OK writes the new order
// (DialogChoice 1); Cancel writes nothing (DialogChoice 0).
class TChangeOrderDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit TChangeOrderDlg(QWidget* owner);
  ~TChangeOrderDlg() override;

  void FormCreate();
  void AppListBoxClick();
  void AppListBoxExit();
  void Up_BtnClick();
  void Down_BtnClick();
  void OK_BtnClick();
  void Cancel_BtnClick();

  // The old positions in the order the rows stood when last taken.
  const QList<int>& CurrentOrder() const { return order_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MoveSelectedRow(int by);
  void TakeOrder();

  std::unique_ptr<Ui::ChangeOrderDlg> ui_;
  int16_t SelectedOrderIndex = 0;
  QList<int> order_;
};

// The toolbar's "Change Order" command.
void ChangeOrder(TToolBarHost& toolbar);

// Rebuilds the toolbar after its entries were put in a new order: the first
// entries are shown again, the width stays.
void RebuildAfterReorder(TToolBarHost& toolbar);
