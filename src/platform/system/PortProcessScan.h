#pragma once

// The descriptor scan: whether another process has a device open, read from
// the links in the proc file system's /proc/PID/fd directories.

#include <QString>

#include <sys/types.h>

#include <string>

struct TProcessScan {
  bool Held = false;
  // Whether every process could be seen (only root sees them all).
  bool Complete = false;
};

// Scans every process but this one (and the ignored one) for a descriptor
// leading to realPath (the device node with every link resolved).
TProcessScan ScanProcessesFor(const QString& procDir, const std::string& realPath, pid_t ignored = 0);
