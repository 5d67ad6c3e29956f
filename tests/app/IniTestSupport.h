#pragma once

// Small helpers for tests that work on a real kelpdock.ini in a temporary
// program directory.

#include "app/SharedState.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

#include <sys/resource.h>

namespace initest {

inline void Put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(f.write(bytes), bytes.size());
}

inline QByteArray Get(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// A clean shared state with IniFile open on kelpdock.ini in a fresh directory
// that serves as the program directory.
struct ProgramDirFixture {
  std::unique_ptr<QTemporaryDir> dir;
  QString path;

  void Start() {
    dir = std::make_unique<QTemporaryDir>();
    InitSharedState();
    ProgramDir = dir->path();
    path = dir->filePath(QStringLiteral("kelpdock.ini"));
    IniFile = new TIniFile(path);
  }
  void Stop() {
    InitSharedState();
    dir.reset();
  }
};

// Lowers the file-size limit for its lifetime: a write beyond it fails as on
// a full disk (permission bits do not stop root).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = saved_;
    lower.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

}  // namespace initest
