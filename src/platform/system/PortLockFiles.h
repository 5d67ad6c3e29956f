#pragma once

// Lock files: the files a program leaves in a lock directory while it uses a
// device (LCK..<path after /dev/ with "/" as "_">, LCK..<base name>,
// LCK.<major>.<minor> with three digits each), holding the owner's pid. The
// probe only reads them: a stale file is the next locker's business.

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <string>
#include <vector>

// The pid a lock file names: ten-byte text ("%10d\n"), text followed by more
// words ("1234 minicom user"), or four binary bytes (any four that are not
// digits and blanks). 0 when there is none.
pid_t LockFilePid(const std::string& bytes);

// The names a lock file of the device may have; rdev 0 leaves out the one
// built from the device number.
QStringList LockFileNames(const QString& devicePath, dev_t rdev);

// The pids named by the lock files with these names in these directories.
std::vector<pid_t> LockFileOwners(const QStringList& dirs, const QStringList& names);

// Whether a process lives: kill(pid, 0) succeeds or fails with EPERM.
bool PidAlive(pid_t pid);
