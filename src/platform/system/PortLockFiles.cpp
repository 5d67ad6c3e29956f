#include "platform/system/PortLockFiles.h"

#include <QFile>

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

namespace {

// The whole of a small file, read with plain system calls (this runs several
// times a second).
bool ReadSmallFile(const char* path, std::string& out, size_t limit) {
  out.clear();
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    return false;
  }
  char buf[4096];
  while (out.size() < limit) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

}  // namespace

pid_t LockFilePid(const std::string& bytes) {
  size_t i = 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t')) {
    ++i;
  }
  if (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') {
    long long pid = 0;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && pid < 0x7fffffff) {
      pid = pid * 10 + (bytes[i] - '0');
      ++i;
    }
    return pid > 0 && pid < 0x7fffffff ? static_cast<pid_t>(pid) : 0;
  }
  if (bytes.size() == 4) {
    int32_t pid = 0;
    std::memcpy(&pid, bytes.data(), 4);
    return pid > 0 ? pid : 0;
  }
  return 0;
}

QStringList LockFileNames(const QString& devicePath, dev_t rdev) {
  QStringList names;
  const auto add = [&names](const QString& name) {
    if (!names.contains(name)) {
      names << name;
    }
  };
  QString rest = devicePath.startsWith("/dev/") ? devicePath.mid(5) : devicePath;
  while (rest.startsWith('/')) {
    rest.remove(0, 1);
  }
  if (!rest.isEmpty()) {
    add("LCK.." + QString(rest).replace('/', '_'));
    add("LCK.." + rest.mid(rest.lastIndexOf('/') + 1));
  }
  if (rdev != 0) {
    add(QString::asprintf("LCK.%03u.%03u", major(rdev), minor(rdev)));
  }
  return names;
}

std::vector<pid_t> LockFileOwners(const QStringList& dirs, const QStringList& names) {
  std::vector<pid_t> pids;
  std::string bytes;
  for (const QString& dir : dirs) {
    for (const QString& name : names) {
      const QByteArray file = QFile::encodeName(dir + '/' + name);
      if (ReadSmallFile(file.constData(), bytes, 64)) {
        if (const pid_t pid = LockFilePid(bytes); pid > 0) {
          pids.push_back(pid);
        }
      }
    }
  }
  return pids;
}

bool PidAlive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }
