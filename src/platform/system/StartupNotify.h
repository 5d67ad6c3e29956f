#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Launch feedback on X11 (the desktop's startup-notification protocol): a
// started program finds its launch id in DESKTOP_STARTUP_ID, with the X
// server's time of the start in it, so that its first window is raised and
// focused as the user asked; for a program known to report back (a desktop
// entry with StartupNotify=true) the desktop is told "new:" at the start, so
// that it can show that the program is starting, and the program's own
// "remove:" ends it. Where there is no X display nothing happens and the id
// is empty. (Kelpdock runs on X11 also under Wayland, so the Wayland
// activation token is never ours to give.)

inline constexpr char kStartupIdVariable[] = "DESKTOP_STARTUP_ID";

struct TLaunchFeedback {
  QString Name;  // what the desktop shows while it starts
  QString Icon;  // a theme name or a path, may be empty
  bool Announce = false;
};

// A new launch id for the program file `program`, announced as `feedback`
// says; empty without an X display.
QByteArray BeginLaunchFeedback(const QString& program, const TLaunchFeedback& feedback);

// Ends an announced sequence whose program did not start.
void EndLaunchFeedback(const QByteArray& id);

// The protocol's message text: `kind` ("new", "remove") followed by the
// fields, each KEY=value with the value quoted where it needs to be, and
// the 20-byte pieces it travels in, the last one padded with NULs.
QByteArray LaunchMessage(const QByteArray& kind, const QList<QPair<QByteArray, QString>>& fields);
QList<QByteArray> LaunchMessagePieces(const QByteArray& message);
