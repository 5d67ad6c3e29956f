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

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, ~/.config otherwise.
QString UserConfigDirectory();

// Where the settings file is, decided by looking only (nothing is made).
struct TSettingsLocation {
  // The kelpdock.ini in use.
  QString File;
  // A kelpdock.ini beside the program that cannot be written: File starts as
  // a copy of it while File does not exist yet. Empty when there is none.
  QString Seed;
  // File is the one in the user's configuration folder, whose folder the
  // program makes.
  bool InConfigDirectory = false;
};

// - `named` (--settings FILE) when it is not empty, as an absolute path;
// - else kelpdock.ini beside the program when it exists and can be
//   replaced (portable use: an existing file keeps working);
// - else UserConfigDirectory()/kelpdock/kelpdock.ini, seeded from a
//   kelpdock.ini beside the program that stands there read-only.
TSettingsLocation LocateSettings(const QString& programDir, const QString& named);
