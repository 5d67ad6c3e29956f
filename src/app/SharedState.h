#pragma once

// The program-wide variables shared by every window of the program. There is
// one of each for the whole run; InitSharedState() gives each its start value.

#include "platform/base/Text.h"
#include "platform/forms/Font.h"

#include <QString>

#include <cstdint>

class TIniFile;
class QWidget;
struct TToolBarHost;

using TText = TBoundedText<255>;

// Preferences of the toolbar (section Settings).
extern TText ToolBarCaption;
extern int16_t WindowPlacement;
extern int32_t WindowPlacementX;
extern int32_t WindowPlacementY;
extern int16_t WindowViewSettings;
extern int32_t ToolBarBarColor;
extern int32_t OldToolBarBarColor;
extern int16_t MaxIconsShown;
extern bool AlwaysShowMaxIcons;
extern TText DefaultIconLibFileName;
extern int16_t DefaultIconIndex;

// Preferences of the timer bar (section Timer Bar Settings).
extern int32_t TimerBarAlertLevel;
extern int16_t TimerBarPlacement;
extern int16_t TimerBarCounterResetMode;
extern int16_t TimerDisplayMode;
extern int16_t UseTimerBar;
extern int16_t TimerBarAlwaysOnTop;
extern TBoundedText<6> AppCommPortSettings;
extern TFont* TimerFont;
extern TFont* OldTimerFont;
extern int16_t TimerLagTime;

// Timer bar run-time state.
extern bool TimerBarClosedByUser;
extern bool OnlineCounting;
extern bool LagElapsed;
extern int32_t ConnectionMSec;
extern int32_t CounterBaseMSec;
extern TText ResetPrompt;

// Application entries (section AppsInfo).
extern int16_t TotalNumber;

// Run-time state.
extern QWidget* MainWindowDlg;        // the toolbar window, once it exists
extern TToolBarHost* MainWindowHost;  // what the other windows may ask of it
extern TIniFile* IniFile;
// The settings file named on the command line (--settings FILE); empty when
// none was, and the program finds its own. Not bounded: it is a path.
extern QString NamedIniFileName;
extern TText ProgramDir;
extern TBoundedText<24> VersionText;
extern TText ProductTitle;
extern TText ErrorMsgLine1;
extern TText ErrorMsgLine2;
extern TText ErrorMsgLine3;
extern int16_t DialogChoice;
extern int16_t FirstVisibleEntry;
extern int16_t LastVisibleEntry;
extern int16_t ToolBarWidth;
extern int16_t ToolBarWindowWidth;
extern int16_t ToolBarWindowHeight;
extern int16_t ToolBarRebuildReason;
extern TText CurrentAppFile;
extern TBoundedText<45> CurrentAppCaption;
extern int16_t CurrentIconIndex;
extern TText CurrentCommandLine;
extern TText CurrentWindowStyle;
extern bool UseDefaultIconLib;
// The icon library of the entry being added while UseDefaultIconLib is set
// (DefaultIconLibFileName).
extern TText CurrentIconLibFile;
extern bool TimerBarOpen;
extern bool TimerBarOpenedByUser;
extern bool OptionsFromTimerBar;
extern QWidget* TimerBarWindow;

// Shortcut search and missing-application search.
extern TText ShortcutTarget;
extern TText SearchAppFile;
extern TText DriveLetters;

// Entry edit buffers shared by the Options and Modify dialogs.
extern TText EditAppFile;
// The entry's own program file (its AppFileName), which the command-line box
// of Modify shows; EditAppFile is where its icons come from, a library maybe.
// Empty: the icon source is the program.
extern TText EditAppProgramFile;
// Whether the entry's icons come from an icon library of its own (its
// AppFileDefaultLibName, which EditAppFile then names).
extern bool EditAppHasIconLib;
extern int16_t EditAppIconIndex;
extern TText EditAppCaption;
extern TText EditAppCommandLine;
extern TText EditAppWindowStyle;
extern int16_t NewAppIconIndex;
extern TText NewAppCaption;
extern TText NewAppCommandLine;
extern TText NewAppWindowStyle;
// The program the command-line box of Modify now names, when it no longer
// begins with the program it showed; empty when the entry keeps its program file.
extern TText NewAppFile;
// The user switched the entry's library off: its icon comes from its own
// program file again, and its AppFileDefaultLibName is to go.
extern bool NewAppOwnIcon;

// The caption shown by the removal confirmation.
extern TBoundedText<35> RemoveAppCaption;

// Gives every shared variable its start value and creates the two font
// objects (program entry, step 2). Tests call it to start clean.
void InitSharedState();
