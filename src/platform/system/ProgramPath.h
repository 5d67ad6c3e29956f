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
