#pragma once

#include <QObject>

class QAction;
class QMenu;
class QWidget;
class TCheckWinExec;
class TDropFiles;
class TExecFile;
struct TToolBarHost;

// The toolbar's commands: its pop-up menu and what the menu, the command
// column and the entry buttons run. The toolbar window owns them and passes
// its handlers on to them; they reach the window only through its host.
class TToolBarCommands final : public QObject {
  Q_OBJECT

 public:
  explicit TToolBarCommands(TToolBarHost& toolbar);

  // Builds the pop-up menu, owned by the window, with an action per item.
  QMenu* CreateMenu();
  // Readies the menu for a right click on entry `entry`'s button (its own
  // Change and Remove items), or elsewhere (0: without them).
  void MenuFor(int entry);

  void HelpSpeedButtonClick(QObject* sender);
  void About1Click(QObject* sender);
  void Exit1Click(QObject* sender);

  // Running an entry.
  void AppIconPanelClick(QObject* sender);
  void RunExecFileFail(QObject* sender);

  // Adding entries.
  void AddNewSpeedButtonClick(QObject* sender);
  void WMDropFiles(TDropFiles* drop);
  // Adds the applications chosen in the applications window, each as the Add
  // dialog would add it when nothing in it is changed.
  void AddFromApplicationsClick(QObject* sender);

  // One entry's own items: the Modify dialog for it, applied as Options
  // applies it; the confirmation, then the removal.
  void ChangeEntryClick(int entry);
  void RemoveEntryClick(int entry);

  // Removing and reordering entries; the settings.
  void RemoveSpeedButtonClick(QObject* sender);
  void OptionsSpeedButtonClick(QObject* sender);
  void RemoveAll1Click(QObject* sender);
  void ChangeOrderClick(QObject* sender);

  TExecFile* RunExecFile() const { return runExecFile_; }

 private:
  void AddFile(const QString& file, bool fromDrop);
  QString OpenAppDlgExecute();

  TToolBarHost& toolbar_;
  QAction* changeEntry_ = nullptr;
  QAction* removeEntry_ = nullptr;
  int menuEntry_ = 0;  // the entry whose button the menu was opened on
  TExecFile* runExecFile_ = nullptr;
  TCheckWinExec* checkWinExec_ = nullptr;
};

// "The current version of Kelpdock can only handle 100 applications..."
void ShowLimitMessage(QWidget* owner);
