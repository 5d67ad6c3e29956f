#pragma once

#include <QString>

class QWidget;

// One running copy per user and settings file (two copies writing one file
// would undo each other's changes). The first copy holds a lock
// and listens on a local socket, both in the user's private runtime directory;
// a later copy finds the lock taken, asks the running copy to come forward,
// and ends.
//
// The runtime directory is $XDG_RUNTIME_DIR (as Qt finds it), else a folder
// kelpdock-<uid> in the temporary directory, made by us; either is used only
// when it is a real directory (no link) of this user that nobody else may
// write to. Without one there is no guard: a second copy can run, but nobody
// can keep the program from starting.
//
// Claims the lock for this copy, which uses `settingsFile`. True when another
// copy of the program that uses the same file already runs (the platform's
// previous-instance handle).
// The lock and the socket are released by ReleaseInstanceLock, which runs
// when the application quits and among the exit procedures.
bool PreviousInstanceRunning(const QString& settingsFile);

// True while this copy holds the lock.
bool HoldsInstanceLock();

// Why this copy, holding the lock, could not listen for later copies (they
// then cannot bring it forward); empty when it listens.
QString InstanceListenError();

// Asks the running copy to bring its main window forward: restored when it is
// minimised, raised otherwise. Waits briefly for the running copy to listen
// when it has only just started.
void ActivatePreviousInstanceWindow();

// The window the running copy brings forward when asked.
void SetInstanceMainWindow(QWidget* window);

// Closes and removes the socket and releases the lock.
void ReleaseInstanceLock();

// The key of the instance lock of the copies that use `settingsFile` (for
// tests and messages).
QString InstanceKey(const QString& settingsFile);

// The private directory that holds the lock and the socket; empty when there
// is none that is safe to use.
QString InstanceDirectory();
