#include "platform/system/PortProcessScan.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

TProcessScan ScanProcessesFor(const QString& procDir, const std::string& realPath, pid_t ignored) {
  TProcessScan scan;
  scan.Complete = ::geteuid() == 0;
  const QByteArray proc = QFile::encodeName(procDir);
  DIR* dir = ::opendir(proc.constData());
  if (dir == nullptr) {
    scan.Complete = false;
    return scan;
  }
  const pid_t self = ::getpid();
  char link[PATH_MAX];
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] < '1' || e->d_name[0] > '9' || std::atoi(e->d_name) == self ||
        (ignored > 0 && std::atoi(e->d_name) == ignored)) {
      continue;
    }
    const int pidDir = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pidDir < 0) {
      continue;
    }
    const int fdDirFd = ::openat(pidDir, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(pidDir);
    if (fdDirFd < 0) {
      if (errno == EACCES || errno == EPERM) {
        scan.Complete = false;
      }
      continue;
    }
    DIR* fds = ::fdopendir(fdDirFd);
    if (fds == nullptr) {
      ::close(fdDirFd);
      continue;
    }
    while (const dirent* f = ::readdir(fds)) {
      if (f->d_name[0] < '0' || f->d_name[0] > '9') {
        continue;
      }
      const ssize_t n = ::readlinkat(::dirfd(fds), f->d_name, link, sizeof link - 1);
      if (n > 0 && static_cast<size_t>(n) == realPath.size() &&
          std::memcmp(link, realPath.data(), static_cast<size_t>(n)) == 0) {
        scan.Held = true;
        break;
      }
    }
    ::closedir(fds);
    if (scan.Held) {
      break;
    }
  }
  ::closedir(dir);
  return scan;
}
