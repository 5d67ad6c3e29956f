#pragma once

// Small helpers for tests that work on a real kelpdock.ini in a temporary
// program directory.

#include "app/SharedState.h"
#include "platform/files/IniFile.h"
#include "support/FileHelpers.h"

#include <QTemporaryDir>

#include <memory>

namespace initest {

using testfiles::FileSizeLimit;
using testfiles::Get;
using testfiles::Put;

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

}  // namespace initest
