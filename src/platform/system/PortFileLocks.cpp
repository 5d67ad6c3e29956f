/*
 * Finds a lock of another process on an inode by reading the kernel's lock list as text and
 * comparing device, inode and pid line by line. Held calls Read first, which refills buf_ through
 * a descriptor opened on first use and closed by the destructor. The two share that descriptor and
 * buffer without a mutex, so one object serves one thread at a time.
 */
#include "platform/system/PortFileLocks.h"

#include <QFile>

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

TProcLocks::~TProcLocks() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

bool TProcLocks::Read() {
  if (fd_ < 0) {
    const QByteArray path = QFile::encodeName(procDir_ + "/locks");
    fd_ = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      return false;
    }
  }
  // A read from offset 0 makes the kernel list the locks afresh.
  buf_.clear();
  char chunk[4096];
  for (off_t off = 0; buf_.size() < (1U << 20);) {
    const ssize_t n = ::pread(fd_, chunk, sizeof chunk, off);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    buf_.append(chunk, static_cast<size_t>(n));
    off += n;
  }
  return true;
}

bool TProcLocks::Held(dev_t fsDev, ino_t ino, pid_t ignored) {
  if (!Read()) {
    return false;
  }
  const unsigned maj = major(fsDev);
  const unsigned min = minor(fsDev);
  size_t pos = 0;
  while (pos < buf_.size()) {
    size_t end = buf_.find('\n', pos);
    if (end == std::string::npos) {
      end = buf_.size();
    }
    // "1: FLOCK  ADVISORY  WRITE 1234 00:05:87 0 EOF"; waiters carry "->"
    // after the number and wait for a lock that is listed anyway.
    const std::string line = buf_.substr(pos, end - pos);
    pos = end + 1;
    if (line.find("->") != std::string::npos) {
      continue;
    }
    char type[16];
    char mode[16];
    char rw[16];
    int pid = 0;
    unsigned lmaj = 0;
    unsigned lmin = 0;
    unsigned long lino = 0;
    // The sample line gives pid 1234, major 0, minor 5 and inode 87: the device numbers are
    // hexadecimal, the inode decimal. The skipped leading number is not counted, hence 7.
    if (std::sscanf(line.c_str(), "%*d: %15s %15s %15s %d %x:%x:%lu", type, mode, rw, &pid, &lmaj, &lmin,
                    &lino) == 7 &&
        lmaj == maj && lmin == min && lino == ino && pid != ::getpid() && (ignored <= 0 || pid != ignored)) {
      return true;
    }
  }
  return false;
}
