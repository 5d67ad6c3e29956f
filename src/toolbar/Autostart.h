#pragma once

#include <QString>

class QAction;
class QMenu;
class QWidget;

// The desktop session's autostart entry for this program, a desktop entry
// file in $XDG_CONFIG_HOME/autostart (~/.config/autostart when the variable
// is unset or not an absolute path).
QString AutostartEntryPath();
// Whether the desktop starts the program: the entry is there and not Hidden.
bool AutostartEntryExists();

// The entry's text for starting `program`, with `--settings settingsFile`
// when a settings file is given; empty when a path cannot stand in a desktop
// entry (a line break, or no absolute path).
QByteArray AutostartEntryText(const QString& program, const QString& settingsFile = QString());

// Writes the entry for the running program and the settings file named on
// its command line, so that the desktop starts the same copy with the same
// list (one atomic replacement; through a symbolic link the file it leads to,
// and a link that leads nowhere is refused), or removes it. False with the reason in `why` when that cannot
// be done.
bool WriteAutostartEntry(QString& why);
bool RemoveAutostartEntry(QString& why);

// Appends the check item "Start with the desktop" to the menu: it shows
// whether the entry exists each time the menu opens, and checking or
// unchecking it writes or removes the entry (a failure is reported in a
// message box owned by `owner`).
QAction* AddAutostartItem(QMenu& menu, QWidget* owner);
