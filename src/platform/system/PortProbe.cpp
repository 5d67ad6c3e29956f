#include "platform/system/PortProbe.h"

#include "platform/system/PortFileLocks.h"
#include "platform/system/PortLockFiles.h"
#include "platform/system/PortOpenStep.h"
#include "platform/system/PortProcessScan.h"
#include "platform/system/PortWatch.h"

#include <QDebug>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

constexpr int64_t kFileLockMsec = 1000;

int64_t NowMsec() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

struct TPortProbe::TImpl {
  // What is known of one device, and which of it is stale.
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
    pid_t IgnoredPid = 0;
  };

  TPortProbeOptions Opt;
  TPortWatch Watch;
  TProcLocks ProcLocks;
  int64_t LastDirWatch = 0;
  std::vector<TDevice> Devices;
  int Scans = 0;
  int Opens = 0;

  explicit TImpl(TPortProbeOptions o) : Opt(std::move(o)), ProcLocks(Opt.ProcDir) { WatchLockDirs(); }

  void WatchLockDirs() {
    LastDirWatch = NowMsec();
    Watch.WatchLockDirs(Opt.LockDirs);
  }

  TDevice* DeviceOfWd(int wd) {
    for (TDevice& d : Devices) {
      if (d.Wd == wd) {
        return &d;
      }
    }
    return nullptr;
  }

  // Marks what an event makes stale.
  void OnEvent(const TPortEvent& ev) {
    switch (ev.Kind) {
      case TPortEvent::TKind::Overflow:
        for (TDevice& d : Devices) {
          d.LocksDirty = d.FileLockDirty = d.OpenDirty = d.ExclDirty = true;
        }
        return;
      case TPortEvent::TKind::LockDir:
        for (TDevice& d : Devices) {
          d.LocksDirty = true;
        }
        return;
      case TPortEvent::TKind::Device:
        break;
    }
    TDevice* d = DeviceOfWd(ev.Wd);
    if (d == nullptr) {
      return;
    }
    if (ev.Opened) {
      if (d->OwnOpensToSkip > 0) {
        --d->OwnOpensToSkip;
      } else {
        ++d->NetOpens;
        d->FileLockDirty = d->OpenDirty = d->ExclDirty = true;
      }
    }
    if (ev.Closed) {
      if (d->OwnClosesToSkip > 0) {
        --d->OwnClosesToSkip;
      } else {
        --d->NetOpens;
        d->FileLockDirty = d->OpenDirty = d->ExclDirty = true;
      }
    }
    if (ev.Changed) {
      // New owner or mode: the open step may answer differently.
      d->ExclDirty = true;
    }
    if (ev.Gone) {
      // The node was removed or renamed: look at the path afresh.
      if (ev.WatchEnded) {
        d->Wd = -1;
      }
      d->Present = false;
      d->LocksDirty = d->OpenDirty = d->ExclDirty = true;
    }
  }

  void Drain() {
    Watch.Drain([this](const TPortEvent& ev) { OnEvent(ev); });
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
    if (d.Wd >= 0) {
      // Another entry may share the inode (two names for one device).
      bool shared = false;
      for (const TDevice& other : Devices) {
        shared = shared || (&other != &d && other.Wd == d.Wd);
      }
      if (!shared) {
        Watch.Unwatch(d.Wd);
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
    d.LockNames = LockFileNames(d.Path, d.Rdev);
    for (const QString& name : LockFileNames(QFile::decodeName(d.RealPath.c_str()), 0)) {
      if (!d.LockNames.contains(name)) {
        d.LockNames << name;
      }
    }
    d.Wd = Watch.WatchDevice(path);
    d.NetOpens = 0;
    d.OwnOpensToSkip = d.OwnClosesToSkip = 0;
    d.LocksDirty = d.FileLockDirty = d.OpenDirty = d.ExclDirty = true;
    return true;
  }

  // The evidence, one source at a time; each answers from its cached verdict
  // unless an event or the clock made it stale.

  bool HeldByLockFile(TDevice& d) {
    if (d.LocksDirty) {
      d.LockPids = LockFileOwners(Opt.LockDirs, d.LockNames);
      d.LocksDirty = false;
    }
    for (const pid_t pid : d.LockPids) {
      if (PidAlive(pid)) {
        return true;
      }
    }
    return false;
  }

  bool HeldByFileLock(TDevice& d, int64_t now) {
    // A lock is taken on a device already open, after the open's event: so
    // /proc/locks is read again at least once a second.
    if (d.FileLockDirty || now - d.FileLockAt >= kFileLockMsec) {
      d.HeldFileLock = ProcLocks.Held(d.FsDev, d.Ino, d.IgnoredPid);
      d.FileLockDirty = false;
      d.FileLockAt = now;
    }
    return d.HeldFileLock;
  }

  bool HeldOpenByProcess(TDevice& d) {
    if (d.OpenDirty) {
      ++Scans;
      const TProcessScan scan = ScanProcessesFor(Opt.ProcDir, d.RealPath, d.IgnoredPid);
      d.HeldOpen = scan.Held;
      d.ScanComplete = scan.Complete;
      d.OpenDirty = false;
    }
    return d.HeldOpen;
  }

  // The last resort, only where a holder could hide from the scan.
  bool HeldExclusive(TDevice& d) {
    if (d.ScanComplete || !Opt.OpenStep) {
      return false;
    }
    if (d.ExclDirty) {
      Drain();
      ++Opens;
      d.OwnOpensToSkip = d.OwnClosesToSkip = 1;
      const QByteArray path = QFile::encodeName(d.Path);
      const TOpenStep step = OpenDeviceOnce(path);
      d.HeldExcl = step.Exclusive;
      if (step.Error == EACCES && !d.AccessTold) {
        d.AccessTold = true;
        qInfo("kelpdock: no access to %s; it counts as free unless a lock shows its holder",
              path.constData());
      }
      // Our own open and close are queued by now; whatever else arrives is
      // somebody else's.
      Drain();
      d.OwnOpensToSkip = d.OwnClosesToSkip = 0;
      d.ExclDirty = false;
    }
    return d.HeldExcl;
  }

  THoldKind Hold(const QString& path, const TIgnoredHolder& ignored) {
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
    if (d.IgnoredPid != ignored.Pid) {
      d.IgnoredPid = ignored.Pid;
      d.FileLockDirty = d.OpenDirty = true;
    }
    // Cheapest and surest first; a new source of evidence takes its place
    // in this list.
    if (HeldByLockFile(d)) {
      return THoldKind::LockFile;
    }
    if (HeldByFileLock(d, now)) {
      return THoldKind::FileLock;
    }
    if (HeldOpenByProcess(d)) {
      return THoldKind::OpenByProcess;
    }
    return !ignored.Exclusive && HeldExclusive(d) ? THoldKind::Exclusive : THoldKind::None;
  }
};

TPortProbe::TPortProbe(TPortProbeOptions options) : impl_(std::make_unique<TImpl>(std::move(options))) {}
TPortProbe::~TPortProbe() = default;

THoldKind TPortProbe::HoldOf(const QString& devicePath, const TIgnoredHolder& ignored) {
  return impl_->Hold(devicePath, ignored);
}
int TPortProbe::ProcessScans() const { return impl_->Scans; }
int TPortProbe::Opens() const { return impl_->Opens; }
