#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class ApplicationsDlg;
}
class TApplicationsModel;
class TApplicationsFilter;

// The window that lists the desktop's applications for adding: a search box
// that filters as one types (name, generic name, keywords, program), a
// category box, and the list sorted by name, each row with its icon (read
// when the row first comes into view) and its comment as a tooltip. Enter or
// Add closes it with the chosen rows (ChosenFiles); Escape or Close with
// none.
class TApplicationsDlg final : public QDialog {
  Q_OBJECT

 public:
  // `several`: more than one row may be chosen.
  explicit TApplicationsDlg(QWidget* owner, bool several = true);
  ~TApplicationsDlg() override;

  // The desktop entries chosen, in the list's order; empty unless accepted.
  QStringList ChosenFiles() const { return chosen_; }
  // How many rows have had their icon read so far.
  int IconsRead() const;

  void SearchEditChange();
  void CategoryComboBoxChange();
  void Add_BtnClick();
  void Close_BtnClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void KeepARowCurrent();
  void ShowCount();

  std::unique_ptr<Ui::ApplicationsDlg> ui_;
  TApplicationsModel* model_ = nullptr;
  TApplicationsFilter* filter_ = nullptr;
  QStringList chosen_;
};
