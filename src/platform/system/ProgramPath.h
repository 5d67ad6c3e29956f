#pragma once

#include <QString>

#include <utility>

// Where the running program file is. The real one is /proc/self/exe; tests give
// a path inside their own temporary program directory.
class IProgramPath {
 public:
  virtual ~IProgramPath() = default;
  virtual QString ProgramFile() const = 0;
  static IProgramPath& Real();
};

// The full path of the program file.
QString ProgramFileName();

// A fixed program path, for tests and tools.
class TFixedProgramPath final : public IProgramPath {
 public:
  explicit TFixedProgramPath(QString file) : file_(std::move(file)) {}
  QString ProgramFile() const override { return file_; }

 private:
  QString file_;
};

// True when the program's files may be changed in `dir`: we may write there,
// and the directory's mode lets somebody write (a directory made read-only
// counts as read-only for root too).
bool IsWritableDirectory(const QString& dir);

// Where the program keeps its settings: `programDir` itself while it is
// writable (portable use), else $XDG_CONFIG_HOME/kelpdock (an absolute
// XDG_CONFIG_HOME; ~/.config/kelpdock otherwise), made when missing.
QString SettingsDirectory(const QString& programDir);
