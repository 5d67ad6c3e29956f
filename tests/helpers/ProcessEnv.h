#pragma once

// Environment and process checks for tests that start programs for real.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

#include <unistd.h>

namespace kdtest {

// Sets or removes environment variables and puts back what was there.
class TScopedEnv {
 public:
  TScopedEnv() = default;
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;
  ~TScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        qputenv(it->first.constData(), *it->second);
      } else {
        qunsetenv(it->first.constData());
      }
    }
  }

  void Set(const char* name, const QString& value) {
    Save(name);
    qputenv(name, QFile::encodeName(value));
  }
  void Unset(const char* name) {
    Save(name);
    qunsetenv(name);
  }

 private:
  void Save(const char* name) {
    saved_.emplace_back(
        name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
  }

  std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

// Our children that have ended but were never reaped: "pid (name)".
inline QStringList ZombieChildren() {
  QStringList zombies;
  const QString self = QString::number(getpid());
  const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& pid : pids) {
    QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly)) {
      continue;
    }
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) {
      continue;
    }
    // After the name: state, then the parent's pid.
    const QList<QByteArray> rest = line.mid(close + 2).split(' ');
    if (rest.size() >= 2 && rest[0] == "Z" && QString::fromLatin1(rest[1]) == self) {
      zombies << pid + QLatin1Char(' ') +
                     QString::fromLocal8Bit(line.mid(line.indexOf('('), close - line.indexOf('(') + 1));
    }
  }
  return zombies;
}

}  // namespace kdtest
