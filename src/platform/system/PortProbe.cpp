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
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

namespace {

// Without a watch, how often the lock files are read.
constexpr int64_t kNoWatchLockMsec = 1000;

int64_t NowMsec() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

struct TPortProbe::TImpl {
  // What is known of one name of a device, and which of it is stale. Names
  // of one device (a by-id link and its node, two nodes of one number) share
  // what happens to it: an event on any of them marks them all.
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
    // Counts the reasons to scan, so that a scan started before the latest
    // one does not settle it.
    uint64_t OpenStamp = 0;
    uint64_t ScanTicket = 0;  // a scan under way
    uint64_t ScanStamp = 0;
    bool ScanKnown = false;
    bool HeldOpen = false;
    bool ScanComplete = false;
    bool ExclDirty = true;
    bool HeldExcl = false;
    // Opens minus closes by other processes seen since the watch began.
    int NetOpens = 0;
    int64_t LastCheck = 0;
    int64_t LastLockLook = 0;
    bool AccessTold = false;
    pid_t IgnoredPid = 0;
  };

  TPortProbeOptions Opt;
  TPortWatch Watch;
  TProcLocks ProcLocks;
  TProcessScanner Scanner;
  int64_t LastDirWatch = 0;
  std::vector<TDevice> Devices;
  // Our own opens and closes of a device (by number), not to be counted as
  // somebody else's.
  std::map<dev_t, int> OwnOpensToSkip;
  std::map<dev_t, int> OwnClosesToSkip;
  bool NoWatchTold = false;
  int Scans = 0;
  int Opens = 0;

  explicit TImpl(TPortProbeOptions o) : Opt(std::move(o)), ProcLocks(Opt.ProcDir), Scanner(Opt.ProcDir) {
    WatchLockDirs();
  }

  void WatchLockDirs() {
    LastDirWatch = NowMsec();
    if (Watch.WatchLockDirs(Opt.LockDirs)) {
      // A directory watched only now may hold lock files already.
      for (TDevice& d : Devices) {
        d.LocksDirty = true;
      }
    }
  }

  static void MarkOpenStale(TDevice& d) {
    d.OpenDirty = true;
    ++d.OpenStamp;
  }

  // Somebody else opened or closed the device: every name of it looks again.
  void SomebodyUsed(dev_t rdev, int netChange) {
    for (TDevice& d : Devices) {
      if (d.Present && d.Rdev == rdev) {
        d.NetOpens += netChange;
        d.FileLockDirty = d.ExclDirty = true;
        MarkOpenStale(d);
      }
    }
  }

  // Marks what an event makes stale.
  void OnEvent(const TPortEvent& ev) {
    switch (ev.Kind) {
      case TPortEvent::TKind::Overflow:
        for (TDevice& d : Devices) {
          d.LocksDirty = d.FileLockDirty = d.ExclDirty = true;
          MarkOpenStale(d);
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
    // One watch per inode: every name that leads to it shares the event.
    std::vector<dev_t> rdevs;
    for (TDevice& d : Devices) {
      if (d.Wd != ev.Wd) {
        continue;
      }
      if (d.Present && std::find(rdevs.begin(), rdevs.end(), d.Rdev) == rdevs.end()) {
        rdevs.push_back(d.Rdev);
      }
      if (ev.Changed) {
        // New owner or mode: the open step may answer differently.
        d.ExclDirty = true;
      }
      if (ev.Gone) {
        // The node was removed or renamed: look at the path afresh.
        if (ev.WatchEnded) {
          d.Wd = -1;
        }
        d.Present = false;
        d.LocksDirty = d.ExclDirty = true;
        MarkOpenStale(d);
      }
    }
    for (const dev_t rdev : rdevs) {
      if (ev.Opened) {
        if (OwnOpensToSkip[rdev] > 0) {
          --OwnOpensToSkip[rdev];
        } else {
          SomebodyUsed(rdev, +1);
        }
      }
      if (ev.Closed) {
        if (OwnClosesToSkip[rdev] > 0) {
          --OwnClosesToSkip[rdev];
        } else {
          SomebodyUsed(rdev, -1);
        }
      }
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
    if (d.Wd < 0 && !NoWatchTold) {
      NoWatchTold = true;
      qInfo("kelpdock: cannot watch %s through inotify (%s); ports are looked at every %d ms instead",
            path.constData(), Watch.Available() ? std::strerror(errno) : "no inotify instance",
            Opt.RecheckMsec);
    }
    d.NetOpens = 0;
    d.LocksDirty = d.FileLockDirty = d.ExclDirty = true;
    MarkOpenStale(d);
    return true;
  }

  // The evidence, one source at a time; each answers from its cached verdict
  // unless an event or the clock made it stale.

  bool HeldByLockFile(TDevice& d) {
    if (d.LocksDirty) {
      QStringList names = d.LockNames;
      for (const TDevice& other : Devices) {
        if (&other != &d && other.Present && other.Rdev == d.Rdev) {
          for (const QString& name : other.LockNames) {
            if (!names.contains(name)) {
              names << name;
            }
          }
        }
      }
      d.LockPids = LockFileOwners(Opt.LockDirs, names);
      d.LocksDirty = false;
    }
    for (const pid_t pid : d.LockPids) {
      if (PidAlive(pid)) {
        return true;
      }
    }
    return false;
  }

  // Whether another process may have the device open without an event having
  // said so: a lock can only be taken through an open descriptor. Known not
  // to be when the watch saw every open since a complete scan found none
  // (only a scan that sees every process is complete). A holder whose
  // descriptors do not count may hand one on unseen, so then it may. An open
  // through another name of the device shows only where that name is watched.
  bool MayBeOpenUnseen(const TDevice& d) const {
    for (const TDevice& node : Devices) {
      if (node.Present && node.Rdev == d.Rdev && node.Wd < 0) {
        return true;
      }
    }
    return d.Wd < 0 || !d.ScanKnown || !d.ScanComplete || d.OpenDirty || d.HeldOpen || d.NetOpens > 0 ||
           d.IgnoredPid != 0;
  }

  bool HeldByFileLock(TDevice& d, int64_t now) {
    // A lock is taken on a device already open, after the open's event: so
    // /proc/locks is read again at each recheck too, unless nobody else can
    // have the device open.
    if (d.FileLockDirty || (now - d.FileLockAt >= Opt.RecheckMsec && MayBeOpenUnseen(d))) {
      d.HeldFileLock = false;
      for (const TDevice& node : Devices) {
        if (node.Present && node.Rdev == d.Rdev && ProcLocks.Held(node.FsDev, node.Ino, d.IgnoredPid)) {
          d.HeldFileLock = true;
          break;
        }
      }
      d.FileLockDirty = false;
      d.FileLockAt = now;
    }
    return d.HeldFileLock;
  }

  bool HeldOpenByProcess(TDevice& d) {
    if (d.OpenDirty && d.ScanTicket == 0) {
      // Every name of the device: a holder may have opened any of them.
      std::vector<std::string> paths;
      for (const TDevice& node : Devices) {
        if (node.Present && node.Rdev == d.Rdev &&
            std::find(paths.begin(), paths.end(), node.RealPath) == paths.end()) {
          paths.push_back(node.RealPath);
        }
      }
      ++Scans;
      d.ScanTicket = Scanner.Start(std::move(paths), d.IgnoredPid);
      d.ScanStamp = d.OpenStamp;
    }
    if (d.ScanTicket != 0) {
      if (const std::optional<TProcessScan> scan = Scanner.Take(d.ScanTicket, Opt.ScanWaitMsec)) {
        d.ScanTicket = 0;
        if (d.ScanStamp == d.OpenStamp) {
          d.HeldOpen = scan->Held;
          d.ScanComplete = scan->Complete;
          d.ScanKnown = true;
          d.OpenDirty = false;
        }
      }
    }
    return d.HeldOpen;
  }

  // The last resort, only where a holder could hide from the scan.
  bool HeldExclusive(TDevice& d) {
    if (!d.ScanKnown || d.ScanComplete || !Opt.OpenStep) {
      return false;
    }
    if (d.ExclDirty) {
      Drain();
      ++Opens;
      ++OwnOpensToSkip[d.Rdev];
      ++OwnClosesToSkip[d.Rdev];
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
      OwnOpensToSkip.erase(d.Rdev);
      OwnClosesToSkip.erase(d.Rdev);
      d.ExclDirty = false;
    }
    return d.HeldExcl;
  }

  THoldKind Hold(const QString& path, const TIgnoredHolder& ignored) {
    Drain();
    const int64_t now = NowMsec();
    // A lock directory that came or went is watched at once; one that can
    // be watched neither itself nor through a folder above is tried again
    // at the recheck.
    if (Watch.LockDirsStale() || (!Watch.LockDirsWatched() && now - LastDirWatch >= Opt.RecheckMsec)) {
      WatchLockDirs();
    }
    TDevice& d = DeviceOf(path);
    const bool watched = d.Present && d.Wd >= 0;
    if (!watched && d.Present && now - d.LastLockLook >= kNoWatchLockMsec) {
      // Without a watch no event tells of lock files: they are read once a
      // second.
      d.LastLockLook = now;
      d.LocksDirty = true;
    }
    if (now - d.LastCheck >= Opt.RecheckMsec) {
      // Now and then: where no event would tell, the lock files afresh and
      // the process scan too.
      d.LastCheck = now;
      if (!Watch.LockDirsWatched()) {
        d.LocksDirty = true;
      }
      if (d.Present && d.Wd < 0) {
        MarkOpenStale(d);
      }
      // Only while someone is known to have it open is an open of ours
      // neither the first nor the last, so it cannot disturb the port;
      // without a watch, as with one, an idle port is not opened again.
      if (d.NetOpens > 0 || d.HeldExcl) {
        d.ExclDirty = true;
      }
    }
    if (!Stat(d)) {
      return THoldKind::None;
    }
    if (d.IgnoredPid != ignored.Pid) {
      d.IgnoredPid = ignored.Pid;
      d.FileLockDirty = true;
      MarkOpenStale(d);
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
bool TPortProbe::Present(const QString& devicePath) const {
  for (const TImpl::TDevice& d : impl_->Devices) {
    if (d.Path == devicePath) {
      return d.Present;
    }
  }
  return false;
}
int TPortProbe::ProcessScans() const { return impl_->Scans; }
int TPortProbe::Opens() const { return impl_->Opens; }
