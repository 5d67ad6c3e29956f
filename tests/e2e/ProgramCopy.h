#pragma once

// The program copied into a directory of its own, as a user unpacks it: it
// finds kelpdock.ini and the files that ship with it beside itself. A runtime
// directory of its own keeps its bus and lock files apart from other runs.

#include "XServer.h"

#include <QByteArray>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

class TProgramCopy {
 public:
  TProgramCopy()
      : ok_(dir_.isValid() && runtime_.isValid() &&
            QFile::copy(QStringLiteral(KD_BIN_DIR "/kelpdock"), Program())) {}

  // Also the files that ship beside the program: the icon library and the help.
  bool CopyShippedFiles() {
    for (const char* name : {"KDICOLIB.DLL", "kdicolib.dll", "KELPDOK.HLP"}) {
      const QString from = QStringLiteral(KD_BIN_DIR "/") + QLatin1String(name);
      ok_ = ok_ && (!QFile::exists(from) || QFile::copy(from, FilePath(QLatin1String(name))));
    }
    return ok_;
  }

  bool Ok() const { return ok_; }
  QString Dir() const { return dir_.path(); }
  QString FilePath(const QString& name) const { return dir_.filePath(name); }
  QString Program() const { return FilePath(QStringLiteral("kelpdock")); }
  QString Ini() const { return FilePath(QStringLiteral("kelpdock.ini")); }
  QString RuntimeDir() const { return runtime_.path(); }
  // The program's environment on that display.
  QProcessEnvironment Environment(const QString& display) const {
    return ProgramEnvironment(display, runtime_.path());
  }

 private:
  QTemporaryDir dir_;
  QTemporaryDir runtime_;
  bool ok_;
};
