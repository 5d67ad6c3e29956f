#pragma once

#include <QDialog>

#include <memory>

class QComboBox;

namespace Ui {
class ModNewAppDlg;
}

// Changes one entry. The caller fills EditAppFile (the entry's icon source
// file), EditAppProgramFile (its program, shown in the command-line box),
// EditAppHasIconLib (the icons come from a library of the entry's own),
// EditAppCaption, EditAppCommandLine, EditAppWindowStyle and
// EditAppIconIndex, shows the dialog, and reads back DialogChoice (1 Apply,
// 0 Cancel), NewAppCaption, NewAppCommandLine, NewAppWindowStyle,
// NewAppIconIndex, UseDefaultIconLib, NewAppOwnIcon (the entry's library is
// switched off) and NewAppFile (the entry's new program file when the user
// named another one in the command-line box, else empty).
class TModNewAppDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit TModNewAppDlg(QWidget* owner);
  ~TModNewAppDlg() override;

  void FormCreate();
  void FormActivate();
  void UseDefaultIconLibCheckBoxClick();
  void ChangeDefaultLib_BtnClick();
  void Use_BtnClick();
  void Cancel_BtnClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  // The file chosen in OpenDefaultIconLibDlg, or empty when cancelled.
  QString OpenDefaultIconLibDlgExecute();

  std::unique_ptr<Ui::ModNewAppDlg> ui_;
};

// Creates the Modify dialog and shows it modally (centred); the answers are in
// the shared variables afterwards.
void ModifyApplication(QWidget* owner);

// Fills the edit buffers from entry k, as every change of an entry starts.
void ReadEntryForModify(int k);

// Writes the Modify dialog's answers into entry k: caption, icon, parameters
// and window style, where its icon comes from, and the program when the user
// named another one. The caller commits (a batch) and rebuilds.
void WriteModifiedEntry(int k);

// The window style a style box stands for, always one of its items: a word
// typed in another letter case ("maximized") is that item; any other word
// leaves the selected item. The Add and Modify dialogs share it.
QString WindowStyleText(const QComboBox& styles);
