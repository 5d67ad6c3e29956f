#pragma once

// Files the program did not make (lock files, desktop entries, icon sources,
// shortcut files, the profile file) are opened only through here. The open is
// non-blocking, so a FIFO or device put in a file's place cannot hang it, and
// the descriptor is refused unless fstat shows a regular file: checked on the
// open descriptor, so a swap after any earlier check changes nothing.

#include <QByteArray>
#include <QString>

#include <optional>

struct stat;

// A read-only descriptor (close-on-exec, no controlling terminal) of a
// regular file, its status in `status` when given; -1 with errno set when
// the file cannot be opened or is no regular file (EISDIR for a directory,
// EINVAL for anything else). `extraFlags` adds open flags such as O_NOFOLLOW.
int OpenRegularFile(const QByteArray& nativePath, struct stat* status = nullptr, int extraFlags = 0);
int OpenRegularFile(const QString& path, struct stat* status = nullptr, int extraFlags = 0);

// The first `limit` bytes of a regular file (all of it when it is shorter);
// nothing when it cannot be opened or read.
std::optional<QByteArray> ReadRegularFile(const QString& path, qsizetype limit, int extraFlags = 0);
