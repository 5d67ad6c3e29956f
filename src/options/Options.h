#pragma once

#include "platform/forms/Font.h"

#include <QDialog>

#include <cstdint>
#include <memory>

namespace Ui {
class OptionsDlg;
class OptionsAppearancePage;
class OptionsUserPage;
class OptionsTimerBarPage;
}  // namespace Ui

// The Options dialog: every preference of the toolbar and the timer bar on
// three notebook pages chosen by the tabs along its bottom edge, and the
// Modify dialog for one entry. Apply copies the controls into the shared
// state, writes the modified entry and all preferences as one replacement of
// kelpdock.ini, loads them back and restarts a timer bar the user opened;
// DialogChoice is 1 after Apply, 0 after Cancel. Some buttons change shared
// values at once (see each handler); those stay changed after Cancel until the
// preferences are next loaded.
class TOptionsDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit TOptionsDlg(QWidget* owner);
  ~TOptionsDlg() override;

  void FormCreate();
  void TabSetClick();
  void NotebookPageChanged();
  void ChangeColorClick();
  void Revert_ToolBarColorClick();
  void ChangeAppIconClick();
  void ChangeDefaultLib_BtnClick();
  void Use_BtnClick();
  void AlwaysShowMaxIconsCheckboxClick();
  void AleartResSpinEditChange();
  void AleartResSpinEditKeyPress(QChar& key);
  void ClockFont_BtnClick();
  void Revert_TimerBarFontClick();
  void UseTimerBarCheckBoxClick();
  void OK_BtnClick();
  void Button2Click();
  void Help_BtnClick();

  // The pickers' own values: what they open on next.
  int32_t ColorDialogColor() const { return colorDialogColor_; }
  const TFont& FontDialogFont() const { return fontDialogFont_; }

 protected:
  void reject() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ConnectHandlers();
  // Builds the notebook's page `index` unless it is built.
  void EnsurePage(int index);
  void EnsureAllPages();
  void BuildAppearancePage();
  void BuildUserPage();
  void BuildTimerBarPage();
  void EnableTimerBarSettings(bool enabled);
  void ShowPortDevice();

  std::unique_ptr<Ui::OptionsDlg> ui_;
  std::unique_ptr<Ui::OptionsAppearancePage> appearance_;
  std::unique_ptr<Ui::OptionsUserPage> user_;
  std::unique_ptr<Ui::OptionsTimerBarPage> timerBar_;
  bool DefaultIconChosen = false;
  bool EntryModified = false;
  bool TimerFontChanged = false;
  int32_t colorDialogColor_ = 0;  // the picker's last confirmed colour
  TFont fontDialogFont_;
};

// The radio item of a stored placement (0, 1, 3, 4, 5), -1 for any other
// value; and back.
int PlacementItem(int16_t placement);
int16_t PlacementValue(int item);

// The port combo's item for a stored port name (any name it does not know is
// "LPT 3"), and the name Apply stores for a typed text: cut to 6 characters,
// the first blank taken out.
int PortItem(const QString& stored);
QString StoredPortName(const QString& typed);

// The toolbar's Options command: shows the dialog owned by `toolbar` and,
// after Apply, brings the toolbar and the timer bar to the new settings.
struct TToolBarHost;
void RunOptionsCommand(TToolBarHost& toolbar);
