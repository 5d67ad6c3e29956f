#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

// The icon theme, found where the desktop publishes it and looked up through
// Qt's theme engine. Qt knows the theme only under the desktops it has a
// platform theme for; under a bare window manager it knows none (or only its
// hicolor fallback), so the name is looked for where desktops leave it.

// Where themes are searched, most important first: $XDG_DATA_HOME/icons,
// ~/.icons, then each $XDG_DATA_DIRS/icons.
QStringList IconThemeSearchPaths();
// The pixmaps folders, where older programs put icons without a theme: each
// $XDG_DATA_DIRS/pixmaps.
QStringList PixmapsDirs();

// Whether a theme of this name is installed in the search paths (it has an
// index.theme there).
bool IsIconThemeInstalled(const QString& name);

// The value of the string setting Net/IconThemeName in the bytes of an
// XSETTINGS property (the X settings daemon's list of settings); empty when
// it is not there or the bytes are malformed.
QString XSettingsIconThemeName(const QByteArray& settings);
// gtk-icon-theme-name in $XDG_CONFIG_HOME/gtk-3.0/settings.ini, else in
// /etc/gtk-3.0/settings.ini; empty when neither names one.
QString GtkIconThemeName();
// Theme= of the group Icons of kdeglobals in $XDG_CONFIG_HOME, else in the
// first of $XDG_CONFIG_DIRS that has one; empty when none names one.
QString KdeIconThemeName();

// The theme to use: `qtTheme` (what Qt's platform theme reports) when it is
// installed and not merely hicolor; else the first installed of the names the
// desktop publishes (`xsettingsTheme`, GTK's, KDE's); else the first installed
// of Adwaita and breeze; else hicolor.
QString ChooseIconTheme(const QString& qtTheme, const QString& xsettingsTheme);

// Sets Qt's theme engine up: the search paths above, the chosen theme,
// hicolor as the theme searched last, and the pixmaps folders for names no
// theme has. `xsettingsTheme` is the X settings daemon's name (empty without
// one). What Qt's platform theme reported is taken at the first call. Needs
// the GUI application.
void SetUpIconTheme(const QString& xsettingsTheme);

// A named icon at `pixels` x `pixels`, premultiplied: from the theme at that
// size (scaled to it when the theme's largest is smaller), else a file of the
// name in the pixmaps folders. A name with an image extension (".png",
// ".svg", ".xpm") is also tried without it. Null when there is none, and
// without a GUI application only the pixmaps are searched.
QImage ThemeIcon(const QString& name, int pixels);
