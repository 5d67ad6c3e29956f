#include "platform/system/PortLockFiles.h"

#include "platform/base/RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

pid_t LockFilePid(const std::string& bytes) {
  // Writers give either text or exactly four bytes of binary pid; four bytes
  // that read as text ("561\n") are text, since a binary pid can look like
  // digits only by rare chance, while a text pid always does.
  const bool text = std::all_of(bytes.begin(), bytes.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == ' ' || c == '\t' || c == '\n';
  });
  if (bytes.size() == 4 && !text) {
    int32_t pid = 0;
    std::memcpy(&pid, bytes.data(), 4);
    return pid > 0 ? pid : 0;
  }
  size_t i = 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t')) {
    ++i;
  }
  long long pid = 0;
  while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && pid < 0x7fffffff) {
    pid = pid * 10 + (bytes[i] - '0');
    ++i;
  }
  return pid > 0 && pid < 0x7fffffff ? static_cast<pid_t>(pid) : 0;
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
  // The lock directories are writable by everybody: whatever stands there
  // is read without blocking, and only when it is a plain file.
  for (const QString& dir : dirs) {
    for (const QString& name : names) {
      if (const std::optional<QByteArray> bytes = ReadRegularFile(dir + '/' + name, 64, O_NOFOLLOW)) {
        if (const pid_t pid = LockFilePid(bytes->toStdString()); pid > 0) {
          pids.push_back(pid);
        }
      }
    }
  }
  return pids;
}

bool PidAlive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }
