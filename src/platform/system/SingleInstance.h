#pragma once

#include <QString>

#include <functional>

class QWidget;

// One running copy per user and program directory. The first copy holds a lock
// and listens on a local socket; a later copy finds the lock taken, asks the
// running copy to come forward, and ends.
//
// Claims the lock for this copy. True when another copy of the program from
// the same directory already runs (the platform's previous-instance handle).
bool PreviousInstanceRunning();

// Asks the running copy to bring its main window forward: restored when it is
// minimised, raised otherwise. Waits briefly for the running copy to listen
// when it has only just started.
void ActivatePreviousInstanceWindow();

// The window the running copy brings forward when asked.
void SetInstanceMainWindow(QWidget* window);

// Releases the lock and the socket (tests; the process's end does it too).
void ReleaseInstanceLock();

// The key of this program directory's instance lock (for tests and messages).
QString InstanceKey();
