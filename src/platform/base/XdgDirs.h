#pragma once

#include <QString>
#include <QStringList>

// The desktop's base folders as the XDG Base Directory rules give them: a
// variable that is unset, empty or not an absolute path takes its default, and
// relative entries of a list are left out.

// $XDG_DATA_HOME, else ~/.local/share.
QString XdgDataHome();
// $XDG_DATA_DIRS, else /usr/local/share and /usr/share.
QStringList XdgDataDirs();
// $XDG_CONFIG_HOME, else ~/.config.
QString XdgConfigHome();
// $XDG_CONFIG_DIRS, else /etc/xdg.
QStringList XdgConfigDirs();
