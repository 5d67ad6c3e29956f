#include "platform/system/Comm.h"

#include "platform/base/Seam.h"

#include <QDebug>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int64_t kFileLockMsec = 1000;

int64_t NowMsec() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The whole of a small file, read with plain system calls (the proc files
// report no size, and this runs several times a second).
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

bool PidAlive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// The pid a lock file names: ten-byte text ("%10d\n"), text followed by more
// words ("1234 minicom user"), or four binary bytes. 0 when there is none.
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

QStringList LockNamesFor(const QString& path, dev_t rdev) {
  QStringList names;
  const auto add = [&names](const QString& name) {
    if (!names.contains(name)) {
      names << name;
    }
  };
  QString rest = path.startsWith("/dev/") ? path.mid(5) : path;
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

}  // namespace

struct TPortProbe::TImpl {
  struct TDevice {
    QString Path;
    std::string RealPath;
    bool Present = false;
    dev_t Rdev = 0;
    dev_t FsDev = 0;
    ino_t Ino = 0;
    int Wd = -1;
    QStringList LockNames;
    bool LocksDirty = true;
    std::vector<pid_t> LockPids;
    bool FileLockDirty = true;
    bool HeldFileLock = false;
    int64_t FileLockAt = 0;
    bool OpenDirty = true;
    bool HeldOpen = false;
    bool ScanComplete = false;
    bool ExclDirty = true;
    bool HeldExcl = false;
    // Opens minus closes by other processes seen since the watch began.
    int NetOpens = 0;
    int OwnOpensToSkip = 0;
    int OwnClosesToSkip = 0;
    int64_t LastCheck = 0;
    bool AccessTold = false;
  };

  TPortProbeOptions Opt;
  int Inotify = -1;
  QHash<int, int> LockDirWds;  // wd -> index in Opt.LockDirs
  int64_t LastDirWatch = 0;
  std::vector<TDevice> Devices;
  int Scans = 0;
  int Opens = 0;
  std::string Buf;
  int LocksFd = -1;  // /proc/locks, kept open: one read a look

  explicit TImpl(TPortProbeOptions o) : Opt(std::move(o)) {
    Inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    WatchLockDirs();
  }
  ~TImpl() {
    if (Inotify >= 0) {
      ::close(Inotify);
    }
    if (LocksFd >= 0) {
      ::close(LocksFd);
    }
  }

  void WatchLockDirs() {
    LastDirWatch = NowMsec();
    if (Inotify < 0) {
      return;
    }
    for (int i = 0; i < Opt.LockDirs.size(); ++i) {
      if (LockDirWds.key(i, -1) >= 0) {
        continue;
      }
      const QByteArray dir = QFile::encodeName(Opt.LockDirs[i]);
      const int wd =
          ::inotify_add_watch(Inotify, dir.constData(),
                              IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                  IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
      // /var/lock and /run/lock are often one directory: one watch then.
      if (wd >= 0 && !LockDirWds.contains(wd)) {
        LockDirWds.insert(wd, i);
      }
    }
  }

  void AllDirty() {
    for (TDevice& d : Devices) {
      d.LocksDirty = d.FileLockDirty = d.OpenDirty = d.ExclDirty = true;
    }
  }

  TDevice* DeviceOfWd(int wd) {
    for (TDevice& d : Devices) {
      if (d.Wd == wd) {
        return &d;
      }
    }
    return nullptr;
  }

  // Reads every pending event and marks what it makes stale.
  void Drain() {
    if (Inotify < 0) {
      return;
    }
    alignas(inotify_event) char buf[4096];
    for (;;) {
      const ssize_t n = ::read(Inotify, buf, sizeof buf);
      if (n <= 0) {
        break;
      }
      for (ssize_t off = 0; off < n;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
        off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        if ((ev->mask & IN_Q_OVERFLOW) != 0) {
          AllDirty();
          continue;
        }
        if (LockDirWds.contains(ev->wd)) {
          if ((ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
            LockDirWds.remove(ev->wd);
          }
          for (TDevice& d : Devices) {
            d.LocksDirty = true;
          }
          continue;
        }
        TDevice* d = DeviceOfWd(ev->wd);
        if (d == nullptr) {
          continue;
        }
        if ((ev->mask & IN_OPEN) != 0) {
          if (d->OwnOpensToSkip > 0) {
            --d->OwnOpensToSkip;
          } else {
            ++d->NetOpens;
            d->FileLockDirty = d->OpenDirty = d->ExclDirty = true;
          }
        }
        if ((ev->mask & IN_CLOSE) != 0) {
          if (d->OwnClosesToSkip > 0) {
            --d->OwnClosesToSkip;
          } else {
            --d->NetOpens;
            d->FileLockDirty = d->OpenDirty = d->ExclDirty = true;
          }
        }
        if ((ev->mask & IN_ATTRIB) != 0) {
          // New owner or mode: the open step may answer differently.
          d->ExclDirty = true;
        }
        if ((ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
          // The node was removed or renamed: look at the path afresh.
          if ((ev->mask & IN_IGNORED) != 0) {
            d->Wd = -1;
          }
          d->Present = false;
          d->LocksDirty = d->OpenDirty = d->ExclDirty = true;
        }
      }
    }
  }

  TDevice& DeviceOf(const QString& path) {
    for (TDevice& d : Devices) {
      if (d.Path == path) {
        return d;
      }
    }
    Devices.push_back(TDevice{});
    Devices.back().Path = path;
    return Devices.back();
  }

  void Unwatch(TDevice& d) {
    if (d.Wd >= 0 && Inotify >= 0) {
      // Another entry may share the inode (two names for one device).
      bool shared = false;
      for (const TDevice& other : Devices) {
        shared = shared || (&other != &d && other.Wd == d.Wd);
      }
      if (!shared) {
        ::inotify_rm_watch(Inotify, d.Wd);
      }
    }
    d.Wd = -1;
  }

  // Refreshes what the device node is; false when it is no character device.
  bool Stat(TDevice& d) {
    // A stat at every look: a link (by-id names) may point elsewhere now.
    const QByteArray path = QFile::encodeName(d.Path);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISCHR(st.st_mode)) {
      if (d.Present) {
        Unwatch(d);
      }
      d.Present = false;
      return false;
    }
    if (d.Present && st.st_rdev == d.Rdev && st.st_ino == d.Ino && st.st_dev == d.FsDev) {
      return true;
    }
    Unwatch(d);
    d.Present = true;
    d.Rdev = st.st_rdev;
    d.Ino = st.st_ino;
    d.FsDev = st.st_dev;
    char real[PATH_MAX];
    d.RealPath = ::realpath(path.constData(), real) != nullptr ? std::string(real) : path.toStdString();
    d.LockNames = LockNamesFor(d.Path, d.Rdev);
    for (const QString& name : LockNamesFor(QFile::decodeName(d.RealPath.c_str()), 0)) {
      if (!d.LockNames.contains(name)) {
        d.LockNames << name;
      }
    }
    if (Inotify >= 0) {
      d.Wd = ::inotify_add_watch(Inotify, path.constData(),
                                 IN_OPEN | IN_CLOSE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
    }
    d.NetOpens = 0;
    d.OwnOpensToSkip = d.OwnClosesToSkip = 0;
    d.LocksDirty = d.FileLockDirty = d.OpenDirty = d.ExclDirty = true;
    return true;
  }

  void ReadLocks(TDevice& d) {
    d.LockPids.clear();
    std::string bytes;
    for (const QString& dir : Opt.LockDirs) {
      for (const QString& name : d.LockNames) {
        const QByteArray file = QFile::encodeName(dir + '/' + name);
        if (ReadSmallFile(file.constData(), bytes, 64)) {
          if (const pid_t pid = LockFilePid(bytes); pid > 0) {
            d.LockPids.push_back(pid);
          }
        }
      }
    }
    d.LocksDirty = false;
  }

  bool ReadProcLocks() {
    if (LocksFd < 0) {
      const QByteArray path = QFile::encodeName(Opt.ProcDir + "/locks");
      LocksFd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
      if (LocksFd < 0) {
        return false;
      }
    }
    // A read from offset 0 makes the kernel list the locks afresh.
    Buf.clear();
    char chunk[4096];
    for (off_t off = 0; Buf.size() < (1U << 20);) {
      const ssize_t n = ::pread(LocksFd, chunk, sizeof chunk, off);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        break;
      }
      Buf.append(chunk, static_cast<size_t>(n));
      off += n;
    }
    return true;
  }

  bool HasFileLock(const TDevice& d) {
    if (!ReadProcLocks()) {
      return false;
    }
    const unsigned maj = major(d.FsDev);
    const unsigned min = minor(d.FsDev);
    size_t pos = 0;
    while (pos < Buf.size()) {
      size_t end = Buf.find('\n', pos);
      if (end == std::string::npos) {
        end = Buf.size();
      }
      // "1: FLOCK  ADVISORY  WRITE 1234 00:05:87 0 EOF"; waiters carry "->"
      // after the number and wait for a lock that is listed anyway.
      const std::string line = Buf.substr(pos, end - pos);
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
      unsigned long ino = 0;
      if (std::sscanf(line.c_str(), "%*d: %15s %15s %15s %d %x:%x:%lu", type, mode, rw, &pid, &lmaj, &lmin,
                      &ino) == 7 &&
          lmaj == maj && lmin == min && ino == d.Ino && pid != ::getpid()) {
        return true;
      }
    }
    return false;
  }

  // Whether another process has the device open; ScanComplete tells whether
  // every process could be seen.
  void ScanProcesses(TDevice& d) {
    ++Scans;
    d.HeldOpen = false;
    d.ScanComplete = ::geteuid() == 0;
    const QByteArray proc = QFile::encodeName(Opt.ProcDir);
    DIR* dir = ::opendir(proc.constData());
    if (dir == nullptr) {
      d.ScanComplete = false;
      d.OpenDirty = false;
      return;
    }
    const pid_t self = ::getpid();
    char link[PATH_MAX];
    while (const dirent* e = ::readdir(dir)) {
      if (e->d_name[0] < '1' || e->d_name[0] > '9' || std::atoi(e->d_name) == self) {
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
          d.ScanComplete = false;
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
        if (n > 0 && static_cast<size_t>(n) == d.RealPath.size() &&
            std::memcmp(link, d.RealPath.data(), static_cast<size_t>(n)) == 0) {
          d.HeldOpen = true;
          break;
        }
      }
      ::closedir(fds);
      if (d.HeldOpen) {
        break;
      }
    }
    ::closedir(dir);
    d.OpenDirty = false;
  }

  // The last resort: open the device and close it at once. Only run where a
  // holder could hide from the scan.
  void OpenStep(TDevice& d) {
    Drain();
    ++Opens;
    d.OwnOpensToSkip = d.OwnClosesToSkip = 1;
    const QByteArray path = QFile::encodeName(d.Path);
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      d.HeldExcl = errno == EBUSY;
      if (errno == EACCES && !d.AccessTold) {
        d.AccessTold = true;
        qInfo("kelpdock: no access to %s; it counts as free unless a lock shows its holder",
              path.constData());
      }
    } else {
      int excl = 0;
      d.HeldExcl = ::ioctl(fd, TIOCGEXCL, &excl) == 0 && excl != 0;
      ::close(fd);
    }
    // Our own open and close are queued by now; whatever else arrives is
    // somebody else's.
    Drain();
    d.OwnOpensToSkip = d.OwnClosesToSkip = 0;
    d.ExclDirty = false;
  }

  THoldKind Hold(const QString& path) {
    Drain();
    const int64_t now = NowMsec();
    if (now - LastDirWatch >= Opt.RecheckMsec) {
      WatchLockDirs();
    }
    TDevice& d = DeviceOf(path);
    if (now - d.LastCheck >= Opt.RecheckMsec) {
      // Now and then, whatever the events said: the lock files afresh, and
      // where no event would tell, the process scan and the open step too.
      d.LastCheck = now;
      d.LocksDirty = true;
      if (d.Wd < 0) {
        d.OpenDirty = d.ExclDirty = true;
      } else if (d.NetOpens > 0 || d.HeldExcl) {
        // Someone has it open, so an open of ours is neither the first nor
        // the last: it cannot disturb the port.
        d.ExclDirty = true;
      }
    }
    if (!Stat(d)) {
      return THoldKind::None;
    }
    if (d.LocksDirty) {
      ReadLocks(d);
    }
    for (const pid_t pid : d.LockPids) {
      if (PidAlive(pid)) {
        return THoldKind::LockFile;
      }
    }
    // A lock is taken on a device already open, after the open's event: so
    // /proc/locks is read again at least once a second.
    if (d.FileLockDirty || now - d.FileLockAt >= kFileLockMsec) {
      d.HeldFileLock = HasFileLock(d);
      d.FileLockDirty = false;
      d.FileLockAt = now;
    }
    if (d.HeldFileLock) {
      return THoldKind::FileLock;
    }
    if (d.OpenDirty) {
      ScanProcesses(d);
    }
    if (d.HeldOpen) {
      return THoldKind::OpenByProcess;
    }
    if (d.ScanComplete || !Opt.OpenStep) {
      return THoldKind::None;
    }
    if (d.ExclDirty) {
      OpenStep(d);
    }
    return d.HeldExcl ? THoldKind::Exclusive : THoldKind::None;
  }
};

TPortProbe::TPortProbe(TPortProbeOptions options) : impl_(std::make_unique<TImpl>(std::move(options))) {}
TPortProbe::~TPortProbe() = default;

THoldKind TPortProbe::HoldOf(const QString& devicePath) { return impl_->Hold(devicePath); }
int TPortProbe::ProcessScans() const { return impl_->Scans; }
int TPortProbe::Opens() const { return impl_->Opens; }

// ---- port names and the platform's functions

namespace {

TCommSettings& Config() {
  static TCommSettings config;
  return config;
}

// Bumped by every SetCommDevices: the probe then starts afresh.
int configGeneration = 0;

QString DefaultDevice(int16_t index) {
  if (index >= 0 && index <= 2) {
    return QString("/dev/ttyS%1").arg(index);
  }
  if (index >= 128 && index <= 130) {
    return QString("/dev/lp%1").arg(index - 128);
  }
  return {};
}

class TRealCommPorts final : public ICommPorts {
 public:
  int16_t Open(const QString& portName, uint16_t, uint16_t) override {
    const int16_t index = CommPortIndex(portName);
    if (index < 0) {
      return IE_BADID;
    }
    const QString device = CommDevicePath(portName);
    if (!probe_ || generation_ != configGeneration) {
      TPortProbeOptions options;
      options.OpenStep = Config().OpenStep;
      options.LockDirs = Config().LockDirs;
      probe_ = std::make_unique<TPortProbe>(options);
      generation_ = configGeneration;
    }
    if (probe_->IsHeld(device)) {
      return IE_OPEN;
    }
    struct stat st {};
    if (::stat(QFile::encodeName(device).constData(), &st) != 0 || !S_ISCHR(st.st_mode)) {
      return IE_HARDWARE;
    }
    open_[index] = true;
    return index;
  }

  int16_t Close(int16_t id) override { return open_.remove(id) ? 0 : -1; }

 private:
  std::unique_ptr<TPortProbe> probe_;
  int generation_ = -1;
  QHash<int16_t, bool> open_;
};

}  // namespace

ICommPorts& ICommPorts::Real() {
  static TRealCommPorts real;
  return real;
}

int16_t TFixedCommPorts::Open(const QString& portName, uint16_t, uint16_t) {
  ++opens_;
  const int16_t index = CommPortIndex(portName);
  if (index < 0) {
    return IE_BADID;
  }
  if (held_.value(portName.toUpper())) {
    return IE_OPEN;
  }
  openIds_ |= static_cast<uint8_t>(1U << (index & 0x7F) << ((index & 0x80) != 0 ? 3 : 0));
  return index;
}

int16_t TFixedCommPorts::Close(int16_t id) {
  if (id < 0) {
    return -1;
  }
  const auto bit = static_cast<uint8_t>(1U << (id & 0x7F) << ((id & 0x80) != 0 ? 3 : 0));
  if ((openIds_ & bit) == 0) {
    return -1;
  }
  openIds_ &= static_cast<uint8_t>(~bit);
  return 0;
}

int16_t CommPortIndex(const QString& portName) {
  const QString name = portName.trimmed().toUpper();
  if (name.size() == 4 && name[3] >= '1' && name[3] <= '3') {
    const auto n = static_cast<int16_t>(name[3].unicode() - '1');
    if (name.startsWith("COM")) {
      return n;
    }
    if (name.startsWith("LPT")) {
      return static_cast<int16_t>(128 + n);
    }
  }
  return -1;
}

void SetCommDevices(const TCommSettings& settings) {
  ++configGeneration;
  TCommSettings& config = Config();
  config.Devices.clear();
  for (auto it = settings.Devices.cbegin(); it != settings.Devices.cend(); ++it) {
    if (CommPortIndex(it.key()) >= 0 && !it.value().trimmed().isEmpty()) {
      config.Devices.insert(it.key().trimmed().toUpper(), it.value().trimmed());
    }
  }
  config.OpenStep = settings.OpenStep;
  config.LockDirs = settings.LockDirs;
}

TCommSettings CommSettings() { return Config(); }

QString CommDevicePath(const QString& portName) {
  const int16_t index = CommPortIndex(portName);
  if (index < 0) {
    return {};
  }
  return Config().Devices.value(portName.trimmed().toUpper(), DefaultDevice(index));
}

int16_t OpenComm(const QString& portName, uint16_t inQueue, uint16_t outQueue) {
  return Seam<ICommPorts>::Get().Open(portName, inQueue, outQueue);
}

int16_t CloseComm(int16_t id) { return Seam<ICommPorts>::Get().Close(id); }
