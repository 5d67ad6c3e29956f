/*
 * Carries out what the user asks of the toolbar: starting an entry's program, adding, changing,
 * removing and reordering entries, and opening options, help and about. The constructor makes one
 * program starter that all entries share, CreateMenu wires the pop-up items to the click methods,
 * and MenuFor must run before each pop-up so that the two per-entry items act on the right entry.
 * The adding paths meet in AddFile. Dialogs and commands exchange data through shared variables
 * such as CurrentAppFile and DialogChoice, so these are set before a dialog opens and read before
 * the next one does.
 */
#include "toolbar/MainwinCommands.h"

#include "about/About.h"
#include "app/AppEntries.h"
#include "app/Errmsg.h"
#include "app/Placement.h"
#include "app/SharedState.h"
#include "app/ToolBarHost.h"
#include "modify/Moddlg.h"
#include "options/Options.h"
#include "platform/base/ExitProcs.h"
#include "platform/base/Paths.h"
#include "platform/files/DesktopEntry.h"
#include "platform/files/IniFile.h"
#include "platform/forms/Application.h"
#include "platform/forms/DragDrop.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Image.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/Panel.h"
#include "platform/forms/SpeedButton.h"
#include "platform/forms/WinHelp.h"
#include "platform/system/CurrentDir.h"
#include "timerbar/Timestat.h"
#include "toolbar/Addapps.h"
#include "toolbar/Addnew.h"
#include "toolbar/Autostart.h"
#include "toolbar/Chgorder.h"
#include "toolbar/Comfrm.h"
#include "toolbar/EntryButton.h"
#include "toolbar/Execfile.h"
#include "toolbar/MainwinParts.h"
#include "toolbar/OpenAppDlg.h"
#include "toolbar/Remove.h"
#include "toolbar/Rmallico.h"
#include "toolbar/Scanapp.h"
#include "toolbar/Shortcut.h"
#include "toolbar/WinChk.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

using namespace mainwin;

// ---------------------------------------------------------------------------
// The pop-up menu

TToolBarCommands::TToolBarCommands(TToolBarHost& toolbar) : QObject(toolbar.Window), toolbar_(toolbar) {
  runExecFile_ = new TExecFile(toolbar_.Window);
  runExecFile_->setObjectName(QStringLiteral("RunExecFile"));
  runExecFile_->setWait(false);
  // A failed start comes back through RunExecFileFail, which asks this same object for its
  // ExecResult.
  runExecFile_->setOnFail(GuardedMethod(this, &TToolBarCommands::RunExecFileFail));

  checkWinExec_ = new TCheckWinExec(toolbar_.Window);
  checkWinExec_->setObjectName(QStringLiteral("CheckWinExec"));
}

QMenu* TToolBarCommands::CreateMenu() {
  QWidget* window = toolbar_.Window;
  auto* menu = new QMenu(window);
  auto add = [menu](const char* name, const char* caption) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  auto separator = [menu](const char* name) {
    menu->addSeparator()->setObjectName(QString::fromLatin1(name));
  };

  connect(add("Options", "Options"), &QAction::triggered, this,
          Guarded([this, window] { OptionsSpeedButtonClick(window); }));
  connect(add("Options1", "Add an icon"), &QAction::triggered, this,
          Guarded([this, window] { AddNewSpeedButtonClick(window); }));
  connect(add("Add1", "Remove an icon"), &QAction::triggered, this,
          Guarded([this, window] { RemoveSpeedButtonClick(window); }));
  connect(add("RemoveAll1", "Remove All icons"), &QAction::triggered, this,
          Guarded([this, window] { RemoveAll1Click(window); }));
  connect(add("ChangeOrder", "Change Order"), &QAction::triggered, this,
          Guarded([this, window] { ChangeOrderClick(window); }));
  separator("N1");
  connect(add("ShowTimerBar1", "Show Timer Bar"), &QAction::triggered, this,
          Guarded([window] { ShowTimeBar1Click(window); }));
  connect(add("CloseTimerBar1", "Close Timer Bar"), &QAction::triggered, this,
          Guarded([window] { CloseTimerBar1Click(window); }));
  separator("N3");
  connect(add("AboutKelpdock1", "Help"), &QAction::triggered, this,
          Guarded([this, window] { HelpSpeedButtonClick(window); }));
  separator("N2");
  connect(add("About1", "About"), &QAction::triggered, this,
          Guarded([this, window] { About1Click(window); }));
  separator("N4");
  connect(add("Exit1", "Exit"), &QAction::triggered, this, Guarded([this, window] { Exit1Click(window); }));
  // The returned action serves as an anchor: each later insert goes directly before it, so the
  // inserted items appear in the order of the insert calls.
  QAction* autostart = AddAutostartItem(*menu, window);
  // Our own items stand in the last group, before the autostart item, so
  // the designed items keep their places.
  auto insert = [menu, autostart](const char* name, const QString& caption) {
    auto* action = new QAction(caption, menu);
    action->setObjectName(QString::fromLatin1(name));
    menu->insertAction(autostart, action);
    return action;
  };
  changeEntry_ = insert("ChangeEntry1", QString());
  removeEntry_ = insert("RemoveEntry1", QString());
  // menuEntry_ is read when the item is chosen, not when the menu is built, so one pair of items
  // serves whichever entry MenuFor last named.
  connect(changeEntry_, &QAction::triggered, this, Guarded([this] { ChangeEntryClick(menuEntry_); }));
  connect(removeEntry_, &QAction::triggered, this, Guarded([this] { RemoveEntryClick(menuEntry_); }));
  connect(insert("AddFromApplications1", QStringLiteral("Add from Applications...")), &QAction::triggered,
          this, Guarded([this, window] { AddFromApplicationsClick(window); }));
  // Until a right click names an entry, the Change and Remove items stay hidden.
  MenuFor(0);
  return menu;
}

void TToolBarCommands::MenuFor(int entry) {
  // A number outside 1 to TotalNumber counts as no entry: with 5 entries, 5 is kept and 6 becomes
  // 0.
  menuEntry_ = entry >= 1 && entry <= TotalNumber ? entry : 0;
  if (menuEntry_ > 0) {
    // A "&" in a caption is a letter here, not a shortcut mark.
    QString caption = ReadAppEntry(menuEntry_).AppCaption;
    // A caption of R&D becomes R&&D, which the menu shows as R&D.
    caption.replace(u'&', QStringLiteral("&&"));
    changeEntry_->setText(QStringLiteral("Change \"") + caption + QStringLiteral("\"..."));
    removeEntry_->setText(QStringLiteral("Remove \"") + caption + u'"');
  }
  changeEntry_->setVisible(menuEntry_ > 0);
  removeEntry_->setVisible(menuEntry_ > 0);
}

void TToolBarCommands::HelpSpeedButtonClick(QObject* /*sender*/) {
  WinHelp(toolbar_.Window, Application().HelpFile(), HELP_INDEX, 1);
}

void TToolBarCommands::About1Click(QObject* /*sender*/) {
  TAboutDlg about(toolbar_.Window);
  ShowModal(about);
}

void TToolBarCommands::Exit1Click(QObject* /*sender*/) { EndProgram(0); }

void ShowLimitMessage(QWidget* owner) {
  // The text goes to ShowErrorMessage through three shared lines. The 100 is spelled out here and
  // has to change together with kMaxEntries.
  ErrorMsgLine1 = "The current version of Kelpdock can only handle";
  ErrorMsgLine2 = "100 applications. You must remove a current application";
  ErrorMsgLine3 = "from the toolbar if you wish to add more applications.";
  ShowErrorMessage(owner);
}

// ---------------------------------------------------------------------------
// Running an entry

void TToolBarCommands::AppIconPanelClick(QObject* sender) {
  // Which entry: buttons stand on a 48-pixel pitch in the strip.
  const auto* button = qobject_cast<const TEntryButton*>(sender);
  // The sender may be the button itself or an image lying on it; in the second case the image's
  // parent is the button.
  if (button == nullptr) {
    if (const auto* icon = qobject_cast<const TImage*>(sender)) {
      button = qobject_cast<const TEntryButton*>(icon->parentWidget());
    }
  }
  if (button == nullptr) {
    return;
  }
  // Entries count from 1 while positions start at 0: a button at x 96 gives 96 / 48 + 1 = 3. This
  // holds only while the buttons keep to kPitch and stand in the order of the entries.
  const auto k = static_cast<int16_t>(button->x() / kPitch + 1);
  const QString section = AppSectionName(k);
  const QString fileName = IniFile->ReadString(section, QStringLiteral("AppFileName"), QString());
  const QString commandLine = IniFile->ReadString(section, QStringLiteral("AppCommandLine"), QString());
  const QString windowStyle =
      IniFile->ReadString(section, QStringLiteral("AppWindowStyle"), QStringLiteral("Normal"));
  // An entry without a stored file name has nothing to start.
  if (fileName.isEmpty()) {
    return;
  }
  const QString dir = StartDirectoryFor(fileName);
  // Set even when empty, because the starter is shared and would otherwise keep the directory of
  // the entry started before.
  runExecFile_->setFilePath(dir);
  if (!dir.isEmpty()) {
    // The directory goes to the started program alone: ours stays, so that
    // no mount is kept busy by us.
    QString current = dir;
    // The closing slash is dropped for the check: /opt/tool/ is tested as /opt/tool. The root /
    // would become empty, so it is tested as it stands.
    current.chop(1);
    CheckDirectory(current.isEmpty() ? dir : current);  // raises when it could not be entered
  }
  toolbar_.IconPanel->setFocus();
  UpdateWindow(toolbar_.Window);
  if (windowStyle == QLatin1String("Normal")) {
    runExecFile_->setWindowStyle(TExecFile::wsNormal);
  } else if (windowStyle == QLatin1String("Maximized")) {
    runExecFile_->setWindowStyle(TExecFile::wsMaximize);
  } else {
    // Any text other than the two above lands here, and the comparison minds letter case: a stored
    // "normal" starts the program minimized. A missing value has already become Normal through the
    // default given when it was read.
    runExecFile_->setWindowStyle(TExecFile::wsMinimize);
  }
  runExecFile_->setParameters(commandLine);
  runExecFile_->setFileName(fileName);
  runExecFile_->Execute();
}

void TToolBarCommands::RunExecFileFail(QObject* /*sender*/) {
  QString reason;
  checkWinExec_->ReasonText(runExecFile_->ExecResult(), reason);
  MessageBox(toolbar_.Window, QStringLiteral("Kelpdock is unable to run this application because ") + reason,
             Application().Title(), MB_OK);
}

// ---------------------------------------------------------------------------
// Adding entries

namespace {

bool IsShortcut(const QString& path) { return ExtractFileExt(path) == QLatin1String(".LNK"); }

void ShowShortcutMessage(QWidget* owner) {
  ErrorMsgLine1 = "Kelpdock is unable to locate the application associated";
  ErrorMsgLine2 = "with this shortcut. The shortcut may be invalid or";
  ErrorMsgLine3 = "the application associated with this shortcut may not exist.";
  ShowErrorMessage(owner);
}

// Why a dropped name cannot become an entry, or empty when it can. The
// settings file keeps one line per value, and an entry whose file is not there
// would only bring up the missing-program prompt at the next rebuild.
QString WhyNotAddable(const QString& name) {
  // The text returned here finishes the callers' sentence after its colon, so it starts in lower
  // case and ends with a full stop.
  if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'))) {
    return QStringLiteral("its name holds a line break, which the settings file cannot keep.");
  }
  const QFileInfo info(name);
  // The test follows symbolic links, so a link whose target is gone is refused here.
  if (!info.exists()) {
    return QStringLiteral("the file does not exist (a broken link, or a name that cannot be kept).");
  }
  if (!info.isFile() && !info.isDir()) {
    return QStringLiteral("it is neither a file nor a folder.");
  }
  if (info.isFile() && IsDesktopEntryFile(name)) {
    return DesktopEntryFileProblem(name);
  }
  return {};
}

}  // namespace

// The Open dialog of the Add command: the chosen file, or empty when the user
// cancelled.
QString TToolBarCommands::OpenAppDlgExecute() {
  TOpenAppDlg dialog(toolbar_.Window);
  return dialog.Execute();
}

// Appends the entry the Add dialog described and rebuilds the toolbar.
void TToolBarCommands::AddFile(const QString& /*file*/, bool fromDrop) {
  // The entry is taken from the shared Current values that the Add dialog left, not from the file
  // parameter, so call this only after DialogChoice came back as 1.
  TAppEntry entry;
  entry.AppCaption = CurrentAppCaption;
  entry.AppFileName = CurrentAppFile;
  entry.AppCommandLine = CurrentCommandLine;
  entry.AppWindowStyle = CurrentWindowStyle;
  entry.AppFileIconIndex = CurrentIconIndex;
  AppendAppEntry(entry, fromDrop, CurrentIconLibFile);
  toolbar_.Rebuild(1, true);
  toolbar_.Activate();
}

void TToolBarCommands::AddNewSpeedButtonClick(QObject* /*sender*/) {
  if (TotalNumber >= kMaxEntries) {
    ShowLimitMessage(toolbar_.Window);
    return;
  }
  UseDefaultIconLib = false;
  QString fileName = OpenAppDlgExecute();
  if (fileName.isEmpty()) {
    return;
  }
  if (IsShortcut(fileName)) {
    fileName = ResolveShortcutBesideDialog(toolbar_.Window, fileName);  // kept whole, up to the entry's bound
    if (fileName.isEmpty()) {
      return;  // the user ended the search
    }
    // An empty result and the word ERROR mean different things: empty is the user's own choice and
    // stays silent, ERROR is a search without success and is reported.
    if (fileName == QLatin1String("ERROR")) {
      ShowShortcutMessage(toolbar_.Window);
      return;
    }
  }
  // A desktop entry that starts nothing would only fail at its first click.
  if (IsDesktopEntryFile(fileName)) {
    if (const QString why = DesktopEntryFileProblem(fileName); !why.isEmpty()) {
      MessageBox(
          toolbar_.Window,
          QStringLiteral("Kelpdock cannot add ") + fileName + QStringLiteral(" to the toolbar: ") + why,
          ProductTitle, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  }
  // The Add dialog is given only its owner window; the file reaches it through this shared
  // variable.
  CurrentAppFile = fileName;
  {
    TAddNewAppDlg dialog(toolbar_.Window);
    CenterOnScreen(dialog);
    ShowModal(dialog);
  }
  if (DialogChoice != 1) {
    return;
  }
  AddFile(CurrentAppFile, false);
  // The rebuild may have changed the toolbar's size, so these four placements are applied again.
  // With another value, 2 for example, the window is not moved here.
  if (WindowPlacement == 0 || WindowPlacement == 1 || WindowPlacement == 3 || WindowPlacement == 4) {
    PlaceWindowInCorner(toolbar_.Window, WindowPlacement);
  }
  if (!toolbar_.RemoveButton->isEnabled()) {
    toolbar_.RemoveButton->setEnabled(true);
  }
}

void TToolBarCommands::WMDropFiles(TDropFiles* drop) {
  // The index 0xFFFF asks for the number of dropped files instead of a name.
  const uint32_t count = DragQueryFile(drop, 0xFFFF);
  for (uint32_t i = 0; i < count; ++i) {
    QString name;
    DragQueryFile(drop, i, name, 255);
    // Tested again for each file, since the ones before it in the same drop may have filled the
    // toolbar.
    if (TotalNumber >= kMaxEntries) {
      ShowLimitMessage(toolbar_.Window);
      break;
    }
    if (IsShortcut(name)) {
      name = ResolveShortcutBesideDialog(toolbar_.Window, name);
      if (name.isEmpty()) {
        break;  // the user ended the search
      }
      if (name == QLatin1String("ERROR")) {
        ShowShortcutMessage(toolbar_.Window);
        break;
      }
    }
    if (const QString why = WhyNotAddable(name); !why.isEmpty()) {
      MessageBox(toolbar_.Window,
                 QStringLiteral("Kelpdock cannot add ") + name + QStringLiteral(" to the toolbar: ") + why,
                 ProductTitle, MB_OK | MB_ICONEXCLAMATION);
      // A refused file is skipped alone, while a failed shortcut or a full toolbar ends the whole
      // drop.
      continue;
    }
    UseDefaultIconLib = false;
    CurrentAppFile = name;
    {
      TAddNewAppDlg dialog(toolbar_.Window);
      CenterOnScreen(dialog);
      ShowModal(dialog);
    }
    if (DialogChoice == 1) {
      AddFile(CurrentAppFile, true);
      if (!toolbar_.RemoveButton->isEnabled()) {
        toolbar_.RemoveButton->setEnabled(true);
      }
    }
  }
  // The breaks above leave only the loop, so the drop is finished on those paths as well.
  DragFinish(drop);
}

void TToolBarCommands::AddFromApplicationsClick(QObject* /*sender*/) {
  if (TotalNumber >= kMaxEntries) {
    ShowLimitMessage(toolbar_.Window);
    return;
  }
  QStringList chosen;
  {
    TApplicationsDlg applications(toolbar_.Window);
    CenterOnScreen(applications);
    if (ShowModal(applications) != QDialog::Accepted) {
      return;
    }
    // The list is taken while the dialog still exists; the loop below makes its own dialogs only
    // after this one is gone.
    chosen = applications.ChosenFiles();
  }
  bool added = false;
  for (const QString& file : chosen) {
    // With 98 entries and five files that all pass, two are added, then the third brings the limit
    // message and ends the loop.
    if (TotalNumber >= kMaxEntries) {
      ShowLimitMessage(toolbar_.Window);
      break;
    }
    if (const QString why = WhyNotAddable(file); !why.isEmpty()) {
      MessageBox(toolbar_.Window,
                 QStringLiteral("Kelpdock cannot add ") + file + QStringLiteral(" to the toolbar: ") + why,
                 ProductTitle, MB_OK | MB_ICONEXCLAMATION);
      continue;
    }
    // The record is the Add dialog's, answered with Use as it comes up.
    UseDefaultIconLib = false;
    CurrentAppFile = file;
    {
      TAddNewAppDlg dialog(toolbar_.Window);
      // This dialog is never shown, so its activation step has to be called by hand before Use is
      // pressed on its behalf.
      dialog.FormActivate();
      dialog.Use_BtnClick();
    }
    if (DialogChoice == 1) {
      AddFile(CurrentAppFile, false);
      added = true;
    }
  }
  if (!added) {
    // Placement and the remove button are seen to once after the last file, and not at all when
    // nothing was added.
    return;
  }
  if (WindowPlacement == 0 || WindowPlacement == 1 || WindowPlacement == 3 || WindowPlacement == 4) {
    PlaceWindowInCorner(toolbar_.Window, WindowPlacement);
  }
  if (!toolbar_.RemoveButton->isEnabled()) {
    toolbar_.RemoveButton->setEnabled(true);
  }
}

// ---------------------------------------------------------------------------
// Removing and reordering entries; the Options command

void TToolBarCommands::ChangeEntryClick(int entry) {
  if (entry < 1 || entry > TotalNumber || IniFile == nullptr) {
    return;
  }
  ReadEntryForModify(entry);
  ModifyApplication(toolbar_.Window);
  if (DialogChoice != 1) {
    return;
  }
  {
    // The changed values are written as one batch, and the rebuild waits until that batch is
    // committed and closed.
    TIniBatch batch(*IniFile);
    WriteModifiedEntry(entry);
    batch.Commit();
  }
  toolbar_.Rebuild(4, true);
}

void TToolBarCommands::RemoveEntryClick(int entry) {
  if (entry < 1 || entry > TotalNumber) {
    return;
  }
  // The caption is set first because ConfirmRemove is given only the owner window, so the name has
  // to travel through shared state.
  RemoveAppCaption = ReadAppEntry(entry).AppCaption;
  if (!ConfirmRemove(toolbar_.Window)) {
    return;
  }
  RemoveAppEntry(entry);
  // The Remove dialog's path ends in the same call, which also switches the remove button off when
  // no entry is left.
  RebuildAfterRemove(toolbar_);
}

void TToolBarCommands::RemoveSpeedButtonClick(QObject* /*sender*/) { RemoveApplication(toolbar_); }

void TToolBarCommands::OptionsSpeedButtonClick(QObject* /*sender*/) { RunOptionsCommand(toolbar_); }

void TToolBarCommands::RemoveAll1Click(QObject* /*sender*/) { RemoveAllApplications(toolbar_); }

void TToolBarCommands::ChangeOrderClick(QObject* /*sender*/) { ChangeOrder(toolbar_); }
