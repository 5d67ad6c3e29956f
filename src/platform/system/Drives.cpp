/*
 * Turns the system's mount table into lettered drives and answers questions about them: kind, free
 * space, root, and the drive that holds a path. ReadWhole fetches the mountinfo text,
 * ParseMountInfo splits it into mounts, and DrivesFromMounts filters and orders them; a drive's
 * place in that list decides its letter, place 0 being C. The letter functions ask the service
 * behind the Seam for the list at each call and keep none of it, so with the real service a letter
 * can pass to another drive when something is mounted or unmounted between two calls.
 */
#include "platform/system/Drives.h"

#include "platform/base/Paths.h"
#include "platform/base/Seam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <set>
#include <tuple>
#include <utility>

namespace {

// File systems that hold no user files, or only for a session.
const QSet<QString>& PseudoTypes() {
  // DrivesFromMounts consults this set only for mounts other than "/", so a root on overlay still
  // becomes C.
  static const QSet<QString> types{"proc",        "sysfs",         "devtmpfs",
                                   "devpts",      "tmpfs",         "ramfs",
                                   "cgroup",      "cgroup2",       "securityfs",
                                   "pstore",      "efivarfs",      "bpf",
                                   "debugfs",     "tracefs",       "configfs",
                                   "fusectl",     "hugetlbfs",     "mqueue",
                                   "binfmt_misc", "autofs",        "rpc_pipefs",
                                   "nsfs",        "selinuxfs",     "overlay",
                                   "squashfs",    "nfsd",          "devfs",
                                   "none",        "fuse.portal",   "fuse.gvfsd-fuse",
                                   "fuse.lxcfs",  "fuse.snapfuse", "fuse.xdg-document-portal"};
  return types;
}

const QSet<QString>& RemoteTypes() {
  static const QSet<QString> types{
      "nfs",        "nfs4",        "cifs",      "smb3",        "smbfs",          "ncpfs",
      "afs",        "ceph",        "glusterfs", "9p",          "davfs",          "sshfs",
      "fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.davfs2", "fuse.glusterfs", "fuse.cephfs"};
  return types;
}

bool Under(const QString& mountPoint, const char* dir) { return mountPoint.startsWith(QLatin1String(dir)); }

// Mount points end in "/", so "/dev/" covers a mount on /dev itself but not one on /devel. The
// /run/media/ test has to come first because "/run/" matches those places as well.
bool ExcludedPlace(const QString& mountPoint) {
  if (Under(mountPoint, "/run/media/")) {
    return false;
  }
  return Under(mountPoint, "/proc/") || Under(mountPoint, "/sys/") || Under(mountPoint, "/dev/") ||
         Under(mountPoint, "/run/");
}

// Remote is decided first, from the mount's own text, so the removable probe is not asked about a
// network mount.
TDriveKind KindOf(const TMount& mount, const TMountProbe& probe) {
  if (RemoteTypes().contains(mount.FsType) ||
      (mount.FsType.startsWith(QLatin1String("fuse.")) && mount.Source.contains(u':'))) {
    return TDriveKind::Remote;
  }
  if (Under(mount.MountPoint, "/media/") || Under(mount.MountPoint, "/run/media/") ||
      (mount.Major != 0 && probe.IsRemovableDevice && probe.IsRemovableDevice(mount.Major, mount.Minor))) {
    return TDriveKind::Removable;
  }
  return TDriveKind::Fixed;
}

// mountinfo writes space, tab, newline and backslash as "\ooo".
QString Unescape(const QByteArray& field) {
  QByteArray out;
  out.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    // A first digit of at most 3 keeps the value within one byte. "\040" gives 0 << 6 | 4 << 3 | 0
    // = 32, a space; a backslash without three such digits after it is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      out.append(static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                   (field[i + 3] - '0')));
      i += 3;
    } else {
      out.append(field[i]);
    }
  }
  return QFile::decodeName(out);
}

// Reads up to the end instead of asking for the size, because files under /proc report a size of
// 0. A file that can't be opened gives empty data; a read error other than EINTR ends with what
// has arrived so far.
QByteArray ReadWhole(const char* path) {
  QByteArray data;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return data;
  }
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    data.append(buffer, got);
  }
  ::close(fd);
  return data;
}

bool SysfsRemovable(unsigned major, unsigned minor) {
  // The entry is a link into the device tree: a partition resolves to a path such as
  // .../block/sda/sda1, whose parent directory is the disk. An empty result means there is no such
  // entry, which counts as not removable.
  const QString device =
      QFileInfo(QStringLiteral("/sys/dev/block/%1:%2").arg(major).arg(minor)).canonicalFilePath();
  if (device.isEmpty()) {
    return false;
  }
  // A partition carries the flag on the disk it belongs to.
  const QString disk =
      QFileInfo::exists(device + QStringLiteral("/partition")) ? QFileInfo(device).absolutePath() : device;
  return ReadWhole(QFile::encodeName(disk + QStringLiteral("/removable")).constData()).trimmed() == "1";
}

class TRealDrives final : public IDriveService {
 public:
  std::vector<TDrive> Drives() override {
    const TMountProbe probe{[](const QString& path) { return QFileInfo(path).isDir(); }, SysfsRemovable};
    return DrivesFromMounts(ParseMountInfo(ReadWhole("/proc/self/mountinfo")), probe);
  }

  int64_t FreeSpace(const QString& root) override { return FreeSpaceOf(root); }

  // Unlike Drives, this filters nothing out of the parsed table, so pseudo file systems are in the
  // list too.
  QStringList MountPoints() override {
    QStringList points;
    for (const TMount& mount : ParseMountInfo(ReadWhole("/proc/self/mountinfo"))) {
      points << mount.MountPoint;
    }
    return points;
  }
};

unsigned errorMode = 0;

}  // namespace

IDriveService& IDriveService::Real() {
  static TRealDrives real;
  return real;
}

int64_t TFixedDrives::FreeSpace(const QString& root) {
  const auto it = freeSpace_.constFind(root);
  return it != freeSpace_.cend() ? *it : FreeSpaceOf(root);
}

QStringList TFixedDrives::MountPoints() {
  QStringList points;
  for (const TDrive& drive : drives_) {
    points << drive.Root;
  }
  return points;
}

std::vector<TMount> ParseMountInfo(const QByteArray& text) {
  std::vector<TMount> mounts;
  for (const QByteArray& line : text.split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    // id parent major:minor root mount-point options [optional...] - type source super-options
    const qsizetype dash = fields.indexOf(QByteArray("-"), 6);
    // The search for the dash starts at field 6, past the fixed fields, because the number of
    // optional ones varies; type and source are then counted from the dash. The empty piece after
    // the last newline is dropped here too.
    if (fields.size() < 6 || dash < 0 || dash + 2 >= fields.size()) {
      continue;
    }
    const QList<QByteArray> device = fields[2].split(':');
    bool majorOk = false;
    bool minorOk = false;
    TMount mount;
    if (device.size() == 2) {
      mount.Major = device[0].toUInt(&majorOk);
      mount.Minor = device[1].toUInt(&minorOk);
    }
    mount.Root = Unescape(fields[3]);
    mount.MountPoint = IncludeTrailingSeparator(Unescape(fields[4]));
    mount.FsType = Unescape(fields[dash + 1]);
    mount.Source = Unescape(fields[dash + 2]);
    if (!majorOk || !minorOk || !mount.MountPoint.startsWith(u'/')) {
      continue;
    }
    mounts.push_back(mount);
  }
  return mounts;
}

std::vector<TDrive> DrivesFromMounts(const std::vector<TMount>& mounts, const TMountProbe& probe) {
  // A later mount on the same place hides the earlier one.
  std::vector<TMount> visible;
  for (const TMount& mount : mounts) {
    const auto same = std::find_if(visible.begin(), visible.end(),
                                   [&](const TMount& m) { return m.MountPoint == mount.MountPoint; });
    if (same != visible.end()) {
      *same = mount;
    } else {
      visible.push_back(mount);
    }
  }
  // The order settles the letters and also which bind mount stays: with the same part of one
  // device on /srv and /data, /data is met first and keeps its letter.
  std::sort(visible.begin(), visible.end(),
            [](const TMount& a, const TMount& b) { return a.MountPoint < b.MountPoint; });

  std::vector<TDrive> drives;
  std::set<std::tuple<unsigned, unsigned, QString>> seen;
  for (const TMount& mount : visible) {
    // The root goes in ahead of the filters and is entered in seen, so a bind mount of the whole
    // root file system elsewhere gets no letter.
    if (mount.MountPoint == QLatin1String("/")) {
      drives.insert(drives.begin(), TDrive{mount.MountPoint, KindOf(mount, probe)});
      seen.emplace(mount.Major, mount.Minor, mount.Root);
    }
  }
  if (drives.empty()) {
    return drives;  // no root file system: nothing to give letters to
  }
  for (const TMount& mount : visible) {
    if (mount.MountPoint == QLatin1String("/") || PseudoTypes().contains(mount.FsType) ||
        ExcludedPlace(mount.MountPoint)) {
      continue;
    }
    // A network mount is never a single file, and asking a dead server could hang.
    const TDriveKind kind = KindOf(mount, probe);
    if (kind != TDriveKind::Remote && probe.IsDirectory && !probe.IsDirectory(mount.MountPoint)) {
      continue;
    }
    // The key includes the mounted part, so two different directories of one device can both be
    // drives.
    if (!seen.emplace(mount.Major, mount.Minor, mount.Root).second) {
      continue;
    }
    drives.push_back(TDrive{mount.MountPoint, kind});
    if (drives.size() == 24) {
      break;
    }
  }
  return drives;
}

int64_t FreeSpaceOf(const QString& path) {
  struct statvfs info {};
  if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &info) != 0) {
    return -1;
  }
  // f_bavail leaves out the blocks reserved for the superuser, and it counts in units of f_frsize,
  // not f_bsize.
  return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

int GetDriveType(int drive) {
  if (drive < 2 || drive > 25) {
    return 0;
  }
  const std::vector<TDrive> drives = Seam<IDriveService>::Get().Drives();
  // Drive 2 is C, the first in the list; a number past the last drive gives 0, as A and B do.
  const auto index = static_cast<std::size_t>(drive - 2);
  if (index >= drives.size()) {
    return 0;
  }
  switch (drives[index].Kind) {
    case TDriveKind::Removable:
      return DRIVE_REMOVABLE;
    case TDriveKind::Remote:
      return DRIVE_REMOTE;
    case TDriveKind::Fixed:
      break;
  }
  return DRIVE_FIXED;
}

int64_t DiskFree(int drive) {
  QChar letter;
  // For 0 the letter stays null when no drive holds the current directory, and the result is -1.
  // Otherwise 3 gives 'A' + 2, which is C; 1 and 2 end at -1 because DriveRoot has no root for A
  // and B.
  if (drive == 0) {
    letter = DriveOfPath(QDir::currentPath());
  } else if (drive >= 1 && drive <= 26) {
    letter = QChar(u'A' + drive - 1);
  }
  const QString root = letter.isNull() ? QString() : DriveRoot(letter);
  return root.isEmpty() ? -1 : Seam<IDriveService>::Get().FreeSpace(root);
}

unsigned SetErrorMode(unsigned mode) { return std::exchange(errorMode, mode); }

QString DriveRoot(QChar letter) {
  const char16_t upper = letter.toUpper().unicode();
  if (upper < u'C' || upper > u'Z') {
    return {};
  }
  const std::vector<TDrive> drives = Seam<IDriveService>::Get().Drives();
  const auto index = static_cast<std::size_t>(upper - u'C');
  return index < drives.size() ? drives[index].Root : QString();
}

QChar DriveOfPath(const QString& path) {
  if (path.isEmpty()) {
    return {};
  }
  // Follow links in the part that exists: a file reached through a link
  // lies where the link leads.
  QString where = QDir::cleanPath(QDir::current().absoluteFilePath(path));
  // Cuts one name at a time off the end until the rest exists, then puts the cut part back behind
  // the resolved one: if /mnt/link leads to /data, a new /mnt/link/a.txt becomes /data/a.txt.
  for (QString probe = where; !probe.isEmpty();) {
    const QString canonical = QFileInfo(probe).canonicalFilePath();
    if (!canonical.isEmpty()) {
      where = QDir::cleanPath(canonical + where.mid(probe.size()));
      break;
    }
    const qsizetype slash = probe.lastIndexOf(u'/');
    probe = slash > 0 ? probe.left(slash) : QString();
  }
  where = IncludeTrailingSeparator(where);
  const std::vector<TDrive> drives = Seam<IDriveService>::Get().Drives();
  qsizetype best = -1;
  qsizetype bestLength = -1;
  // The longest root wins because "/" matches every absolute path too. The separator added to the
  // path lets /home match the root /home/ and keeps /home2 out of it. Stopping at 24 keeps the
  // letter from going past Z, whatever the service returns.
  for (std::size_t i = 0; i < drives.size() && i < 24; ++i) {
    const QString& root = drives[i].Root;
    if (where.startsWith(root) && root.size() > bestLength) {
      best = static_cast<qsizetype>(i);
      bestLength = root.size();
    }
  }
  return best < 0 ? QChar() : QChar(static_cast<char16_t>(u'C' + best));
}
