/*
 * Holds the single definition of each program-wide variable, and InitSharedState, which puts them
 * all back to their start values. It has to run before ConfigureStartUp, which then fills in the
 * program directory, the settings file and the preferences; run later, it would wipe them again.
 * The fonts and the settings file are owned through their pointers here, while the window pointers
 * are only borrowed.
 */
#include "app/SharedState.h"

#include "platform/files/IniFile.h"

TText ToolBarCaption;
int16_t WindowPlacement;
int32_t WindowPlacementX;
int32_t WindowPlacementY;
int16_t WindowViewSettings;
int32_t ToolBarBarColor;
int32_t OldToolBarBarColor;
int16_t MaxIconsShown;
bool AlwaysShowMaxIcons;
TText DefaultIconLibFileName;
int16_t DefaultIconIndex;

int32_t TimerBarAlertLevel;
int16_t TimerBarPlacement;
int16_t TimerBarCounterResetMode;
int16_t TimerDisplayMode;
int16_t UseTimerBar;
int16_t TimerBarAlwaysOnTop;
TBoundedText<6> AppCommPortSettings;
// Null until InitSharedState has run, so nothing may use the fonts before that.
TFont* TimerFont = nullptr;
TFont* OldTimerFont = nullptr;
int16_t TimerLagTime;

bool TimerBarClosedByUser;
bool OnlineCounting;
bool LagElapsed;
int32_t ConnectionMSec;
int32_t CounterBaseMSec;
TText ResetPrompt;

int16_t TotalNumber;

QWidget* MainWindowDlg = nullptr;
TToolBarHost* MainWindowHost = nullptr;
// Owning pointer: whoever replaces it deletes the old object first, as InitSharedState and
// ConfigureStartUp both do.
TIniFile* IniFile = nullptr;
// Kept without a trailing separator, so file names are added with a leading one: "/opt/kelpdock" +
// "/KDICOLIB.DLL".
TText ProgramDir;
QString NamedIniFileName;
TBoundedText<24> VersionText;
TText ProductTitle;
TText ErrorMsgLine1;
TText ErrorMsgLine2;
TText ErrorMsgLine3;
int16_t DialogChoice;
int16_t FirstVisibleEntry;
int16_t LastVisibleEntry;
int16_t ToolBarWidth;
int16_t ToolBarWindowWidth;
int16_t ToolBarWindowHeight;
int16_t ToolBarRebuildReason;
TText CurrentAppFile;
TBoundedText<45> CurrentAppCaption;
int16_t CurrentIconIndex;
TText CurrentCommandLine;
TText CurrentWindowStyle;
bool UseDefaultIconLib;
TText CurrentIconLibFile;
bool TimerBarOpen;
bool TimerBarOpenedByUser;
bool OptionsFromTimerBar;
QWidget* TimerBarWindow = nullptr;

TText ShortcutTarget;
TText SearchAppFile;
TText DriveLetters;

TText EditAppFile;
TText EditAppProgramFile;
bool EditAppHasIconLib;
int16_t EditAppIconIndex;
TText EditAppCaption;
TText EditAppCommandLine;
TText EditAppWindowStyle;
int16_t NewAppIconIndex;
TText NewAppCaption;
TText NewAppCommandLine;
TText NewAppWindowStyle;
TText NewAppFile;
bool NewAppOwnIcon;
TBoundedText<35> RemoveAppCaption;

void InitSharedState() {
  ToolBarCaption = "";
  WindowPlacement = 0;
  WindowPlacementX = 0;
  WindowPlacementY = 0;
  WindowViewSettings = 0;
  ToolBarBarColor = -16;  // clBtnFace
  OldToolBarBarColor = 0;
  MaxIconsShown = 8;
  AlwaysShowMaxIcons = false;
  DefaultIconLibFileName = "";
  DefaultIconIndex = 0;

  TimerBarAlertLevel = 0;
  TimerBarPlacement = 0;
  TimerBarCounterResetMode = 0;
  TimerDisplayMode = 0;
  UseTimerBar = 0;
  TimerBarAlwaysOnTop = 0;
  AppCommPortSettings = "COM1";
  // The fonts live until the process ends; a restart of the state gives fresh ones.
  delete TimerFont;
  delete OldTimerFont;
  // Each call makes new objects, so a font pointer copied before the call dangles afterwards. The
  // two are separate, and a change to one leaves the other as it was.
  TimerFont = new TFont;
  OldTimerFont = new TFont;
  TimerLagTime = 0;

  TimerBarClosedByUser = false;
  OnlineCounting = false;
  LagElapsed = false;
  ConnectionMSec = 0;
  CounterBaseMSec = 0;
  ResetPrompt = "";

  TotalNumber = 0;

  // The windows are forgotten, not deleted; their lifetime is managed elsewhere.
  MainWindowDlg = nullptr;
  MainWindowHost = nullptr;
  // A restart of the state (tests) closes the file of the previous run.
  delete IniFile;
  // Stays null until ConfigureStartUp opens the settings. LoadPortSettings reads through this
  // pointer without a test, so it must come after that.
  IniFile = nullptr;
  ProgramDir = "";
  // This also drops a file named by --settings, so the name has to be stored after this call and
  // before ConfigureStartUp, which passes it to LocateSettings.
  NamedIniFileName.clear();
  VersionText = "Version 1.2.0";
  ProductTitle = "Kelpdock v1.2";
  ErrorMsgLine1 = "";
  ErrorMsgLine2 = "";
  ErrorMsgLine3 = "";
  DialogChoice = 0;
  // First 1 and last 0 make an empty range, 0 - 1 + 1 = 0 entries, in keeping with TotalNumber
  // being 0.
  FirstVisibleEntry = 1;
  LastVisibleEntry = 0;
  ToolBarWidth = 0;
  ToolBarWindowWidth = 0;
  ToolBarWindowHeight = 0;
  ToolBarRebuildReason = 0;
  CurrentAppFile = "";
  CurrentAppCaption = "";
  CurrentIconIndex = 0;
  CurrentCommandLine = "";
  CurrentWindowStyle = "";
  UseDefaultIconLib = false;
  CurrentIconLibFile = QString();
  TimerBarOpen = false;
  TimerBarOpenedByUser = false;
  OptionsFromTimerBar = false;
  TimerBarWindow = nullptr;

  ShortcutTarget = "";
  SearchAppFile = "";
  DriveLetters = "";

  EditAppFile = "";
  EditAppProgramFile = "";
  EditAppHasIconLib = false;
  EditAppIconIndex = 0;
  EditAppCaption = "";
  EditAppCommandLine = "";
  EditAppWindowStyle = "";
  NewAppIconIndex = 0;
  NewAppCaption = "";
  NewAppCommandLine = "";
  NewAppWindowStyle = "";
  NewAppFile = "";
  NewAppOwnIcon = false;
  RemoveAppCaption = "";
}
