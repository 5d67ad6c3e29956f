/*
 * Turns environment variables into folder paths, read afresh at each call; the public functions
 * only pass a variable's name and its default to one of two helpers, for a single folder or for a
 * colon-separated list.
 */
#include "platform/base/XdgDirs.h"

#include <QDir>

namespace {

QString Home(const char* variable, const char* fallback) {
  // An unset variable gives an empty string, which fails the test for a leading slash.
  const QString value = QDir::cleanPath(qEnvironmentVariable(variable));
  return value.startsWith(u'/') ? value : QDir::homePath() + QLatin1String(fallback);
}

QStringList List(const char* variable, const QStringList& fallback) {
  QStringList dirs;
  for (const QString& dir : qEnvironmentVariable(variable).split(u':', Qt::SkipEmptyParts)) {
    if (dir.startsWith(u'/')) {
      dirs << QDir::cleanPath(dir);
    }
  }
  // A value with only relative entries, such as "a:b", counts as unset.
  return dirs.isEmpty() ? fallback : dirs;
}

}  // namespace

QString XdgDataHome() { return Home("XDG_DATA_HOME", "/.local/share"); }

QStringList XdgDataDirs() {
  return List("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
}

QString XdgConfigHome() { return Home("XDG_CONFIG_HOME", "/.config"); }

QStringList XdgConfigDirs() { return List("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")}); }
