#pragma once

#include "app/ToolBarHost.h"
#include "controls/Form3d.h"
#include "toolbar/EntryButton.h"

#include <QAccessible>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class TPanel;
class TSpeedButton;
class TBevel;
class TImage;
class TTimer;
class TExecFile;
class TToolBarCommands;
class TVisualApp;
struct TMsg;
class TDropFiles;
class TEntryButton;
class QKeyEvent;
struct TEntryPlan;

namespace Ui {
class MainWindowDlg;
}

// The toolbar window: the strip of application buttons, the arrows, the command
// column, the pop-up menu and the window's hooks. Its dialogs, the mover and
// the timer bar reach it only through its TToolBarHost.
// Mainwin.cpp holds its creation, layout, paging and keys; its menu and what
// its command handlers run are a TToolBarCommands (MainwinCommands.h).
class TMainWindowDlg final : public TForm3D, private QAccessible::ActivationObserver {
  Q_OBJECT

 public:
  // Builds the window from its form and runs the creation sequence (which may
  // end the program when a copy already runs).
  explicit TMainWindowDlg(QWidget* parent = nullptr);
  ~TMainWindowDlg() override;

  // Shows the window as the creation sequence left it (normal or minimised),
  // and starts the port services once it is painted, or at the latest this
  // long after (the port watch first looks after 1500 ms).
  void ShowAtStart();
  static constexpr int kPortServicesLatestMs = 250;

  // Layout and scrolling.
  void ComputeIdealToolBarWidth();
  int16_t ComputeMaxBarWidth();
  void SetupMainToolBar();
  void FillInToolBar();
  void MoveToolBarLeft();
  void MoveToolBarRight();
  void MoveLeftSpeedButtonClick(QObject* sender);
  void MoveRightSpeedButtonClick(QObject* sender);
  void MoveLeftSpeedButtonMouseDown(QObject* sender, Qt::MouseButton button);
  void MoveRightSpeedButtonMouseDown(QObject* sender, Qt::MouseButton button);
  // Recomputes the width (unless told not to), shows the first entries and
  // builds the buttons again.
  void RebuildToolBar(int16_t reason, bool computeWidth = true);
  void MainToolBarPanelMouseWheel(int delta);

  // How many buttons the strip was built to show at once: the count that its
  // width holds, which paging and LastVisibleEntry go by. It is not the
  // stored MaxIconsShown: with AlwaysShowMaxIcons it is what fits the screen,
  // and a reload of the preferences changes neither it nor the width.
  int16_t IconsShown() const { return iconsShown_; }

  // Window events and commands.
  void FormCreate();
  void FormActivate();
  void FormDeactivate();
  void FormClose();
  void FormShow();
  void FormHide();
  void FormDestroy();
  void FormResize();
  void FormKeyDown(int key, Qt::KeyboardModifiers shift);
  void HelpSpeedButtonClick(QObject* sender);
  void About1Click(QObject* sender);
  void Exit1Click(QObject* sender);
  void AppIdle(QObject* sender, bool& done);
  void AppMessage(TMsg& msg, bool& handled);

  // Running an entry.
  void AppIconPanelClick(QObject* sender);
  void RunExecFileFail(QObject* sender);

  // Adding entries.
  void AddNewSpeedButtonClick(QObject* sender);
  void WMDropFiles(TDropFiles* drop);

  // Removing and reordering entries.
  void RemoveSpeedButtonClick(QObject* sender);
  void OptionsSpeedButtonClick(QObject* sender);
  void RemoveAll1Click(QObject* sender);
  void ChangeOrderClick(QObject* sender);

  // Controls of the form, by their designed names.
  TPanel* AppIconPanel() const;
  TPanel* MainToolBarPedestal() const;
  TPanel* APanel() const;
  TPanel* MainToolBarPanel() const;
  TSpeedButton* MoveLeftSpeedButton() const;
  TSpeedButton* MoveRightSpeedButton() const;
  TSpeedButton* AddNewSpeedButton() const;
  TSpeedButton* RemoveSpeedButton() const;
  TSpeedButton* HelpSpeedButton() const;
  TSpeedButton* OptionsSpeedButton() const;
  TBevel* Bevel1() const;
  QMenu* PopupMenu() const { return popupMenu_; }
  TTimer* MainToolBarTimer() const { return mainToolBarTimer_; }
  TExecFile* RunExecFile() const;

  // The entry buttons in the strip, first entry first: every entry's, the
  // ones not made yet made now (out of view, they stay hidden).
  QList<TEntryButton*> EntryButtons();
  // How many entries the strip holds, their buttons made or not.
  int EntryCount() const;

  // What the dialogs, the mover and the timer bar may ask of the window.
  TToolBarHost& Host() { return host_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateMenu();
  void CreateComponents();
  void MainToolBarTimerTimer(QObject* sender);
  void ConnectHandlers();
  // The steps of SetupMainToolBar: every dialog an entry needs runs while
  // its plan is read, before the strip is touched.
  std::vector<TEntryPlan> ReadEntryPlans(bool& damaged);
  void LayOutToolBar();
  void RemoveEntryButtons();
  void CreateEntryButtons(std::vector<TEntryPlan> plans);
  // Makes the buttons of the first `count` entries that have none yet, in
  // entry order (the focus chain follows the order they are made in).
  void BuildEntryButtons(qsizetype count);
  void BuildEntryButton(TEntryPlan& plan);
  void accessibilityActiveChanged(bool active) override;
  void BringEntriesIntoView();
  // One page: `step` as many times as the strip shows buttons.
  void PageBy(void (TMainWindowDlg::*step)(QObject*), QObject* sender);
  void AcceptDropsEverywhere();
  void PlaceAtStart();
  int FrameWidth() const;
  int FittingCount() const;
  bool IsToolBarWindow(const QObject* target) const;
  // Return and Enter on an entry button, and the focus keys that would leave
  // the strip in view; true when the key was taken.
  bool EntryButtonKey(TEntryButton* button, const QKeyEvent& key);
  // Scrolls the strip until entry k is in view.
  void ScrollEntryIntoView(int k);
  void FillInHost();

  std::unique_ptr<Ui::MainWindowDlg> ui_;
  TToolBarHost host_;
  QMenu* popupMenu_ = nullptr;
  TTimer* mainToolBarTimer_ = nullptr;
  TToolBarCommands* commands_ = nullptr;
  TVisualApp* kelpdockApp_ = nullptr;
  int16_t iconsShown_ = 0;
  // What the strip's buttons are made from, first entry first; the first
  // built_ have their buttons. Making a button costs about as much as
  // reading its entry, and most of a long strip is out of view, so a
  // button is made when it comes into view or something asks for it.
  std::vector<TEntryPlan> plans_;
  qsizetype built_ = 0;
  bool readerActive_ = false;  // as the last change of accessibility told
  int wheelRest_ = 0;          // wheel movement short of a whole step
  bool startMinimized_ = false;
  bool created_ = false;
};
