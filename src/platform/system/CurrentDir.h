#pragma once

#include <QString>

// Makes `dir` the process's current directory. Raises EPlatformError with the
// reason when that cannot be done (no such directory, no access).
void ChangeCurrentDirectory(const QString& dir);

// Raises what ChangeCurrentDirectory would raise for `dir`, without changing
// the current directory: a program started there gets it for itself alone.
void CheckDirectory(const QString& dir);
