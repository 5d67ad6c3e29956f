#pragma once

// The drives. A drive is a mounted file system that holds user files; the
// letters C to Z go to them in this order: C is the root file system "/", the
// letters after it the other such mounts in the order of their mount points.
// A and B are never drives. A drive's root is its mount point with a trailing
// "/".
//
// Which mounts are drives (read from /proc/self/mountinfo):
// - "/" always, whatever its type;
// - no pseudo or memory file system (proc, sysfs, cgroup, devtmpfs, devpts,
//   tmpfs, ramfs, overlay, squashfs, the desktop's own fuse helpers, ...):
//   they hold no user files, or only for the length of a session;
// - nothing below /proc, /sys, /dev or /run, except removable media under
//   /run/media;
// - no mount of a single file (a container's /etc/hosts, say);
// - when two mounts show the same part of one device (bind mounts), the
//   first in mount-point order;
// - at most 24 (C to Z); any further mounts get no letter.
//
// Kinds: remote for network file systems (nfs, cifs, sshfs, 9p, ... and any
// fuse file system whose source names a host, "user@host:path"); removable
// when the block device says so or the mount lies under /media or /run/media;
// fixed otherwise.

#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

constexpr int DRIVE_REMOVABLE = 2;
constexpr int DRIVE_FIXED = 3;
constexpr int DRIVE_REMOTE = 4;

constexpr unsigned SEM_FAILCRITICALERRORS = 0x0001;

enum class TDriveKind { Removable, Fixed, Remote };

struct TDrive {
  QString Root;  // ends in "/"
  TDriveKind Kind = TDriveKind::Fixed;
};

// The drive service. The real one reads the mount table afresh at every call.
class IDriveService {
 public:
  virtual ~IDriveService() = default;
  // The drives in letter order, C first.
  virtual std::vector<TDrive> Drives() = 0;
  // Bytes free for ordinary users on the file system of root; -1 when that
  // cannot be read.
  virtual int64_t FreeSpace(const QString& root) = 0;
  // Every mount point, drive or not, ending in "/". A search of a directory
  // tree enters none of them below its start, so that searching one drive
  // never walks another (nor /proc).
  virtual QStringList MountPoints() = 0;
  static IDriveService& Real();
};

// Drives for tests: given roots (temporary directories) get the letters from
// C on. Free space is the real one unless set; MountPoints are the roots.
class TFixedDrives final : public IDriveService {
 public:
  explicit TFixedDrives(std::vector<TDrive> drives) : drives_(std::move(drives)) {}
  void SetFreeSpace(const QString& root, int64_t bytes) { freeSpace_[root] = bytes; }

  std::vector<TDrive> Drives() override { return drives_; }
  int64_t FreeSpace(const QString& root) override;
  QStringList MountPoints() override;

 private:
  std::vector<TDrive> drives_;
  QHash<QString, int64_t> freeSpace_;
};

// One line of /proc/self/mountinfo.
struct TMount {
  unsigned Major = 0;
  unsigned Minor = 0;
  QString Root;        // the part of the file system mounted here
  QString MountPoint;  // ends in "/"
  QString FsType;
  QString Source;
};

// The lines of a mountinfo text; malformed lines are left out.
std::vector<TMount> ParseMountInfo(const QByteArray& text);

// What the drive rules need to ask the system about a mount.
struct TMountProbe {
  std::function<bool(const QString& mountPoint)> IsDirectory;
  std::function<bool(unsigned major, unsigned minor)> IsRemovableDevice;
};

// The drives among mounts, by the rules above.
std::vector<TDrive> DrivesFromMounts(const std::vector<TMount>& mounts, const TMountProbe& probe);

// Bytes free for ordinary users on the file system that holds path; -1 when
// that cannot be read.
int64_t FreeSpaceOf(const QString& path);

// The platform's drive functions. drive numbers: GetDriveType counts from
// 0 = A; DiskFree from 1 = A, with 0 the drive of the current directory.
// GetDriveType gives 0 (no such drive), DRIVE_REMOVABLE, DRIVE_FIXED or
// DRIVE_REMOTE; DiskFree the free bytes or -1.
int GetDriveType(int drive);
int64_t DiskFree(int drive);

// Nothing here ever prompts about a drive that is not ready, so the mode is
// only kept: returns the previous one.
unsigned SetErrorMode(unsigned mode);

// The root of the drive with this letter (either case), or "" when there is
// no such drive.
QString DriveRoot(QChar letter);

// The letter of the drive that holds path (the drive with the longest root
// that contains it, following links in the part of path that exists), or a
// null QChar when no drive does.
QChar DriveOfPath(const QString& path);
