#pragma once

// File locks (flock or fcntl) on a device node, as the kernel lists them in
// the proc file system's locks file.

#include <QString>

#include <sys/types.h>

#include <string>

class TProcLocks {
 public:
  explicit TProcLocks(QString procDir) : procDir_(std::move(procDir)) {}
  ~TProcLocks();
  TProcLocks(const TProcLocks&) = delete;
  TProcLocks& operator=(const TProcLocks&) = delete;

  // Whether another process (not the ignored one) holds a lock on the inode
  // (fsDev, ino); false when the list cannot be read.
  bool Held(dev_t fsDev, ino_t ino, pid_t ignored = 0);

 private:
  bool Read();

  QString procDir_;
  int fd_ = -1;  // kept open: one read a look
  std::string buf_;
};
