#include "platform/files/Applications.h"

#include "platform/base/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <set>

namespace {

// Deeper folders than this hold no entries anyone installs.
constexpr int kMaxFolderDepth = 4;
// Files looked at: enough for any desktop; a folder of millions of files
// cannot stall the list.
constexpr int kMaxEntriesRead = 20000;

bool Names(const QStringList& list, const QStringList& desktops) {
  return std::any_of(desktops.begin(), desktops.end(),
                     [&](const QString& desktop) { return list.contains(desktop); });
}

// Which usable entries with an icon start which program, from the list of the
// desktop's applications; listed again when a folder or the PATH changes.
class TProgramEntries {
 public:
  QStringList EntriesFor(const QString& program) {
    Refresh();
    const QString key = QFileInfo(program).canonicalFilePath();
    QStringList found;
    for (auto [it, end] = byProgram_.equal_range(key); it != end; ++it) {
      found << it->second;
    }
    return found;
  }

 private:
  // What the index was built from: the PATH and each folder's change time.
  QStringList Stamp() const {
    QStringList stamp{qEnvironmentVariable("PATH")};
    for (const QString& dir : ApplicationDirs()) {
      const QFileInfo info(dir);
      stamp << dir + u'@' +
                   (info.exists() ? QString::number(info.lastModified().toMSecsSinceEpoch()) : QString());
    }
    return stamp;
  }

  void Refresh() {
    QStringList stamp = Stamp();
    if (built_ && stamp == stamp_) {
      return;
    }
    stamp_ = std::move(stamp);
    built_ = true;
    byProgram_.clear();
    for (const TDesktopApp& app : ListApplications(TApplicationsWanted::Startable)) {
      if (app.Entry.Icon.isEmpty()) {
        continue;
      }
      const std::optional<QStringList> words = SplitExec(app.Entry.Exec);
      QStringList programs;
      for (const QString& word : {app.Entry.TryExec, words ? words->front() : QString()}) {
        const QString resolved = word.isEmpty() ? QString() : ResolveCommand(word);
        const QString real = resolved.isEmpty() ? QString() : QFileInfo(resolved).canonicalFilePath();
        if (!real.isEmpty() && !programs.contains(real)) {
          programs << real;
        }
      }
      for (const QString& real : programs) {
        byProgram_.emplace(real, app.File);
      }
    }
  }

  bool built_ = false;
  QStringList stamp_;
  // Program's real path -> entry file; equal keys keep the walk's order.
  std::multimap<QString, QString> byProgram_;
};

}  // namespace

QStringList CurrentDesktops() {
  return QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP")).split(u':', Qt::SkipEmptyParts);
}

bool ShownOnDesktops(const TDesktopEntry& entry, const QStringList& desktops) {
  if (entry.NoDisplay) {
    return false;
  }
  if (!entry.OnlyShowIn.isEmpty() && !Names(entry.OnlyShowIn, desktops)) {
    return false;
  }
  return !Names(entry.NotShowIn, desktops);
}

std::vector<TDesktopApp> ListApplications(TApplicationsWanted wanted) {
  const QStringList desktops = CurrentDesktops();
  std::set<QString> seen;
  std::vector<TDesktopApp> apps;
  int read = 0;
  for (const QString& dir : ApplicationDirs()) {
    const QDir base(dir);
    QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable,
                    QDirIterator::Subdirectories);
    while (it.hasNext() && read < kMaxEntriesRead) {
      const QString file = it.next();
      ++read;
      const QString relative = base.relativeFilePath(file);
      if (relative.count(u'/') > kMaxFolderDepth) {
        continue;
      }
      QString id = relative;
      id.replace(u'/', u'-');
      // The first file of an id decides, whatever it says.
      if (!seen.insert(id).second) {
        continue;
      }
      std::optional<TDesktopEntry> entry = ReadDesktopEntry(file);
      if (!entry || !DesktopEntryProblem(*entry).isEmpty()) {
        continue;
      }
      if (wanted == TApplicationsWanted::Shown &&
          (entry->Name.isEmpty() || !ShownOnDesktops(*entry, desktops))) {
        continue;
      }
      apps.push_back({id, file, std::move(*entry)});
    }
  }
  std::sort(apps.begin(), apps.end(), [](const TDesktopApp& a, const TDesktopApp& b) {
    const int byName = a.Entry.Name.compare(b.Entry.Name, Qt::CaseInsensitive);
    return byName != 0 ? byName < 0 : a.Id < b.Id;
  });
  return apps;
}

QString FindDesktopEntryForProgram(const QString& program) {
  // Only programs are started by entries; a document never matches.
  if (!program.startsWith(u'/') || IsDesktopEntryFile(program) || !IsExecutableFile(program)) {
    return {};
  }
  static TProgramEntries index;
  const QStringList entries = index.EntriesFor(program);
  // The first whose icon is there now, else the first: its icon may come
  // with a theme installed later.
  for (const QString& file : entries) {
    const std::optional<TDesktopEntry> entry = ReadDesktopEntry(file);
    if (entry && !DesktopEntryIcon(*entry).isNull()) {
      return file;
    }
  }
  return entries.isEmpty() ? QString() : entries.front();
}
