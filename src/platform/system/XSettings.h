#pragma once

#include <QByteArray>
#include <QString>

// The X settings daemon's settings (XSETTINGS): desktops without a platform
// theme of Qt's (Xfce, LXDE, MATE, bare window managers running one) publish
// their icon theme, fonts and the like there.

// The raw settings property of the display's default screen (_XSETTINGS_SETTINGS
// on the owner of _XSETTINGS_S<screen>), read over a connection of our own
// that is closed again; empty when the display cannot be reached or no daemon
// runs. `display` is named as DISPLAY names it.
QByteArray ReadXSettings(const QString& display);

struct xcb_connection_t;

// The same over a connection already made (Qt's own, at start), for `screen`.
QByteArray ReadXSettings(xcb_connection_t* connection, int screen);

// Sets the icon theme up as the desktop publishes it (SetUpIconTheme), with
// the X settings daemon's name when the program runs on an X display.
void UseDesktopIconTheme();
