#include "toolbar/Shortcut.h"

#include "app/SharedState.h"
#include "platform/base/Paths.h"
#include "platform/base/RegularFile.h"
#include "platform/base/Seam.h"
#include "platform/base/Text.h"
#include "platform/system/Drives.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

namespace {

// A longer shortcut file is examined only this far.
constexpr qsizetype kShortcutDataSize = 2050;
constexpr int kMaxPathLength = 255;

const QString kError = QStringLiteral("ERROR");

struct TSearchContext {
  TSearchCallback Callback = nullptr;
  TSearchProgress Progress = nullptr;
  void* UserValue = nullptr;
  QByteArray StartDir;
  QString Mask;
  TNameMask CompiledMask{QString()};
  QSet<QByteArray> MountPoints;
};

// Per thread: the drive search runs beside the user interface.
thread_local TSearchContext* currentSearch = nullptr;

bool IsAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// "X:\..." as the old platform wrote an absolute path.
bool IsDosAbsolute(const QString& path) {
  return path.size() >= 3 && IsAsciiLetter(path.at(0)) && path.at(1) == u':' && path.at(2) == u'\\';
}

// The first kShortcutDataSize bytes of a regular file. Never blocks: a FIFO
// or device is refused before anything is read from it.
bool ReadShortcutData(const QString& path, QByteArray& data) {
  if (path.isEmpty() || path.contains(QChar(0))) {
    return false;
  }
  const int fd = OpenRegularFile(path);
  if (fd < 0) {
    return false;
  }
  const off_t size = ::lseek(fd, 0, SEEK_END);
  if (size < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return false;
  }
  data.resize(static_cast<qsizetype>(std::min<off_t>(size, kShortcutDataSize)));
  qsizetype have = 0;
  while (have < data.size()) {
    const ssize_t got = ::read(fd, data.data() + have, static_cast<size_t>(data.size() - have));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;  // the file got shorter: what was read is all there is
    }
    have += got;
  }
  ::close(fd);
  data.truncate(have);
  return true;
}

}  // namespace

QString ShortcutTargetName(const QString& path) {
  QByteArray data;
  if (!ReadShortcutData(path, data)) {
    return kError;
  }
  const qsizetype n = data.size();
  const qsizetype lastDot = data.lastIndexOf('.');
  if (lastDot < 0) {
    return kError;  // no dotted name at all
  }
  const qsizetype stop = std::min(lastDot + 3, n - 1);
  const qsizetype zero = lastDot > 0 ? data.lastIndexOf('\0', lastDot - 1) : -1;
  if (zero < 0) {
    return kError;  // nothing marks where the name begins
  }
  QByteArray name = data.mid(zero + 1, stop - zero);
  // The name ends at a zero byte among the three behind the dot, as any use
  // of it as a file name would read it.
  if (const qsizetype end = name.indexOf('\0'); end >= 0) {
    name.truncate(end);
  }
  return CutText(QString::fromLatin1(name), kMaxPathLength);
}

bool ShortcutTargetNeedsSearch(const QString& path, const QString& name) {
  return name != kError && !name.startsWith(u'/') && !IsDosAbsolute(name) && !ExtractFilePath(path).isEmpty();
}

bool ShortcutSearchStart(const QString& path, const QString& name, QString& root, QString& mask) {
  const QChar drive = DriveOfPath(ExtractFilePath(path));
  root = drive.isNull() ? QString() : DriveRoot(drive);
  mask = ExtractFileName(name);
  // A stored file name holds no wildcards; one that seems to would find
  // whatever file came first.
  return !root.isEmpty() && !mask.isEmpty() && !mask.contains(u'*') && !mask.contains(u'?');
}

QString ResolveShortcut(const QString& path) {
  ShortcutTarget = "";
  const QString name = ShortcutTargetName(path);
  if (!ShortcutTargetNeedsSearch(path, name)) {
    return name;
  }
  QString root;
  QString mask;
  if (!ShortcutSearchStart(path, name, root, mask)) {
    return kError;
  }
  ShortcutTarget = "";
  SearchFiles(root, mask, nullptr, ShortcutFound);
  if (ShortcutTarget.isEmpty()) {
    ShortcutTarget = kError;
  }
  return ShortcutTarget.str();
}

QString FoundPathText(const QByteArray& dir, const TSearchRec& entry) {
  const QByteArray path = dir + entry.RawName;
  const QString text = QFile::decodeName(path);
  return QFile::encodeName(text) == path ? text : QString();
}

bool ShortcutFound(const QByteArray& dir, const TSearchRec& entry, void* /*userValue*/) {
  const QString path = FoundPathText(dir, entry);
  if (path.isEmpty()) {
    return true;  // no name we could keep: look on
  }
  ShortcutTarget = path;
  return false;
}

void SearchFiles(const QString& startDir, const QString& mask, void* userValue, TSearchCallback callback,
                 TSearchProgress progress) {
  SearchFiles(startDir, mask, Seam<IDriveService>::Get().MountPoints(), userValue, callback, progress);
}

void SearchFiles(const QString& startDir, const QString& mask, const QStringList& mountPoints,
                 void* userValue, TSearchCallback callback, TSearchProgress progress) {
  if (callback == nullptr) {
    return;
  }
  QString dir = startDir;
  if (dir.isEmpty()) {
    dir = QDir::currentPath();
  } else if (dir.size() >= 2 && IsAsciiLetter(dir.at(0)) && dir.at(1) == u':' && !dir.contains(u'/')) {
    const QString root = DriveRoot(dir.at(0));
    if (root.isEmpty()) {
      return;  // no such drive: nothing to list
    }
    QString rest = dir.mid(2);
    while (rest.startsWith(u'\\')) {
      rest.remove(0, 1);
    }
    dir = root + rest.replace(u'\\', u'/');
  }
  dir = IncludeTrailingSeparator(dir);

  TSearchContext context;
  context.Callback = callback;
  context.Progress = progress;
  context.UserValue = userValue;
  context.StartDir = QFile::encodeName(dir);
  context.Mask = mask.isEmpty() ? QStringLiteral("*.*") : mask;
  context.CompiledMask = TNameMask(context.Mask);
  for (const QString& point : mountPoints) {
    context.MountPoints.insert(QFile::encodeName(point));
  }

  // A callback may search on its own account, or throw the platform error.
  struct TRestore {
    TSearchContext* Outer;
    ~TRestore() { currentSearch = Outer; }
  } restore{std::exchange(currentSearch, &context)};
  SearchDirectory(context.StartDir, kMaxPathLength, context.Mask);
}

bool SearchDirectory(const QByteArray& dir, int maxLength, const QString& mask) {
  const TSearchContext* const context = currentSearch;
  if (context == nullptr || !dir.endsWith('/')) {
    return true;
  }
  if (context->Progress != nullptr && !context->Progress(dir, context->UserValue)) {
    return false;
  }
  std::optional<TNameMask> otherMask;
  if (mask != context->Mask) {
    otherMask.emplace(mask);
  }
  const TNameMask& nameMask = otherMask ? *otherMask : context->CompiledMask;

  // One reading serves both passes; below the start nothing is entered
  // through a link, even one that replaced a directory a moment ago.
  const TDirectoryListing listing(dir, dir != context->StartDir);
  bool goOn = true;
  for (int i = 0; i < listing.Count() && goOn; ++i) {
    if (listing.Kind(i) == TDirectoryListing::TKind::Directory ||
        !nameMask.Matches(listing.RawName(i), listing.RawLength(i))) {
      continue;
    }
    TSearchRec entry;
    if (!listing.Record(i, entry) || entry.Broken || (entry.Attr & (faDirectory | faVolumeID)) != 0) {
      continue;  // gone, a link that leads nowhere, or a link to a directory
    }
    goOn = context->Callback(dir, entry, context->UserValue);
  }
  if (!goOn) {
    return false;
  }
  for (int i = 0; i < listing.Count(); ++i) {
    if (listing.Kind(i) != TDirectoryListing::TKind::Directory) {
      continue;
    }
    QByteArray sub = dir;
    sub.append(listing.RawName(i), static_cast<qsizetype>(listing.RawLength(i)));
    sub.append('/');
    // A path longer than the bound would be cut, and a cut path lists nothing.
    if (const QString text = QFile::decodeName(sub); CutText(text, maxLength).size() != text.size()) {
      continue;
    }
    if (context->MountPoints.contains(sub)) {
      continue;  // another file system: a drive of its own, or none
    }
    if (!SearchDirectory(sub, maxLength, mask)) {
      return false;
    }
  }
  return true;
}
