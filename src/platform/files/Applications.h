#pragma once

#include "platform/files/DesktopEntry.h"

#include <QString>
#include <QStringList>

#include <vector>

// The desktop's applications: the desktop entries of the applications folders
// (ApplicationDirs(), most important first). An entry is known by its desktop
// id, its path below the folder with "/" as "-" ("kde-app.desktop" for
// kde/app.desktop); of two files with one id the one in the more important
// folder wins, even when it hides the entry (Hidden=true deletes it).

// Not TApplication: that is the form library's application object, and two
// classes of one name in one program break each other's members.
struct TDesktopApp {
  QString Id;    // "org.example.App.desktop"
  QString File;  // the desktop entry's path
  TDesktopEntry Entry;
};

enum class TApplicationsWanted {
  Shown,      // what a menu of applications shows
  Startable,  // every entry that starts a program, those menus leave out included
};

// The desktops the user runs, from XDG_CURRENT_DESKTOP ("GNOME:Unity").
QStringList CurrentDesktops();

// Whether a menu on one of `desktops` shows the entry: not NoDisplay, and its
// OnlyShowIn names one of them (when it has one) and its NotShowIn none.
bool ShownOnDesktops(const TDesktopEntry& entry, const QStringList& desktops);

// The applications, sorted by name (letter case ignored, then by id).
// Shown: usable entries (DesktopEntryProblem() empty) with a name that a menu
// of the current desktops shows. Startable: every usable entry. Unreadable
// files and folders are skipped.
std::vector<TDesktopApp> ListApplications(TApplicationsWanted wanted = TApplicationsWanted::Shown);

// A usable entry of the applications folders with an icon that starts
// `program` (an absolute path to an executable file): its TryExec or the
// first word of its Exec, found through the PATH, names that file. Of several,
// the first whose icon can be found now, else the first. Empty when none does.
QString FindDesktopEntryForProgram(const QString& program);
