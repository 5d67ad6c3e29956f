#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class AddNewAppDlg;
}

// The Add dialog: caption, parameters, icon and window style of the file in
// CurrentAppFile. Its answers come back through the shared variables:
// DialogChoice (1 Use, 0 Cancel), CurrentAppCaption, CurrentCommandLine,
// CurrentWindowStyle, CurrentIconIndex and UseDefaultIconLib.
class TAddNewAppDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit TAddNewAppDlg(QWidget* owner);
  ~TAddNewAppDlg() override;

  void FormCreate();
  void FormActivate();
  void Use_BtnClick();
  void Cancel_BtnClick();
  void Help_BtnClick();
  // Takes the file from the desktop's applications instead: the dialog then
  // proposes what it proposes for that desktop entry.
  void Applications_BtnClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  std::unique_ptr<Ui::AddNewAppDlg> ui_;
  // The file's own icon comes from the desktop's theme but is not there now:
  // the library's icons are shown in the meantime, and none is stored.
  bool awaitsThemeIcon_ = false;
};
