#pragma once

// A program directory of its own for one test: the program path points into
// it, kelpdock.ini is written there, and real program files can be put in it.

#include "app/SharedState.h"
#include "helpers/ProcessEnv.h"
#include "platform/base/ExitProcs.h"
#include "platform/base/Seam.h"
#include "platform/forms/MessageBox.h"
#include "platform/system/Metrics.h"
#include "platform/system/ProgramPath.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Records a call of EndProgram and leaves the handler instead of the process.
class TEndRecorder final : public IProgramEnd {
 public:
  [[noreturn]] void End(int code) override {
    ++Calls;
    throw TProgramEnded{code};
  }
  int Calls = 0;
};

// Records message boxes and answers them with OK.
class TMessageBoxRecorder final : public IMessageBoxService {
 public:
  int Show(QWidget* /*owner*/, const QString& text, const QString& caption, int /*flags*/) override {
    Texts << text;
    Captions << caption;
    return IDOK;
  }
  QStringList Texts;
  QStringList Captions;
};

class TProgramDir {
 public:
  explicit TProgramDir(int screenWidth = 640, int screenHeight = 480)
      : program_(dir_.filePath(QStringLiteral("kelpdock"))),
        pathSeam_(program_),
        metrics_(screenWidth, screenHeight),
        metricsSeam_(metrics_),
        endSeam_(Ends),
        boxSeam_(Boxes) {
    InitSharedState();
    // The program's own kelpdock.ini, empty until a test writes it; a test
    // that removes it finds the settings in a configuration folder of this
    // directory's own.
    WriteIni({});
    env_.Set("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")));
  }

  QString Path(const QString& name) const { return dir_.filePath(name); }
  QString IniPath() const { return Path(QStringLiteral("kelpdock.ini")); }

  void WriteIni(const QByteArray& text) const {
    QFile file(IniPath());
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
  }

  QByteArray IniText() const {
    QFile file(IniPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // A program file that exists and holds icons (a copy of the icon library).
  QString Program(const QString& name) const {
    const QString path = Path(name);
    QFile::remove(path);
    QFile::copy(QStringLiteral(KD_BIN_DIR "/KDICOLIB.DLL"), path);
    return path;
  }

  // kelpdock.ini text with `count` entries whose programs exist.
  QByteArray Entries(int count, const QByteArray& settings = {}) const {
    const QString program = Program(QStringLiteral("PROG.EXE"));
    QByteArray text =
        "[Settings]\n" + settings + "\n[AppsInfo]\nTotalNumber=" + QByteArray::number(count) + "\n";
    for (int k = 1; k <= count; ++k) {
      text += "[App" + QByteArray::number(k) + "]\nAppCaption=Entry " + QByteArray::number(k) +
              "\nAppFileName=" + program.toUtf8() + "\nAppFileIconIndex=" + QByteArray::number(k % 16) + "\n";
    }
    return text;
  }

  TFixedMetrics& Metrics() { return metrics_; }

  TEndRecorder Ends;
  TMessageBoxRecorder Boxes;

 private:
  QTemporaryDir dir_;
  TFixedProgramPath program_;
  ScopedOverride<IProgramPath> pathSeam_;
  TFixedMetrics metrics_;
  ScopedOverride<ISystemMetrics> metricsSeam_;
  ScopedOverride<IProgramEnd> endSeam_;
  ScopedOverride<IMessageBoxService> boxSeam_;
  kdtest::TScopedEnv env_;
};
