#include "platform/files/Applications.h"

#include <QDir>
#include <QDirIterator>

#include <algorithm>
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
