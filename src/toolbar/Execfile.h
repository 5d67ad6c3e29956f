#pragma once

#include "platform/base/Text.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

// Starts a program or opens a document through ShellExecute, optionally
// waiting for the started instance to end.
class TExecFile : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString FileName READ FileName WRITE setFileName)
  Q_PROPERTY(QString FilePath READ FilePath WRITE setFilePath)
  Q_PROPERTY(QString Parameters READ Parameters WRITE setParameters)
  Q_PROPERTY(bool Wait READ Wait WRITE setWait)
  Q_PROPERTY(TWindowStyle WindowStyle READ WindowStyle WRITE setWindowStyle)

 public:
  enum TWindowStyle { wsNormal, wsMinimize, wsMaximize, wsHide, wsMinNoActivate, wsShowNoActivate };
  Q_ENUM(TWindowStyle)

  using TNotifyEvent = std::function<void(QObject* Sender)>;

  explicit TExecFile(QObject* owner = nullptr);

  const QString& FileName() const { return FileName_; }
  void setFileName(const QString& value) { FileName_ = value; }
  const QString& FilePath() const { return FilePath_; }
  void setFilePath(const QString& value) { FilePath_ = value; }
  const QString& Parameters() const { return Parameters_; }
  void setParameters(const QString& value) { Parameters_ = value; }
  bool Wait() const { return Wait_; }
  void setWait(bool value) { Wait_ = value; }
  TWindowStyle WindowStyle() const { return WindowStyle_; }
  void setWindowStyle(TWindowStyle value) { WindowStyle_ = value; }
  const TNotifyEvent& OnFail() const { return OnFail_; }
  void setOnFail(TNotifyEvent handler) { OnFail_ = std::move(handler); }

  // The last start: an instance handle (32 or more) or the error code.
  uint16_t ExecResult() const { return ExecResult_; }
  // True while Execute waits for the started instance.
  bool Running() const { return Running_; }

  // Starts FileName with Parameters in FilePath, shown as WindowStyle. A
  // failure is reported only through OnFail. With Wait, returns once the
  // instance has ended, running the program's events meanwhile; a quit request
  // that comes during the wait ends the whole program.
  void Execute();

  // The show command for a window style.
  static int ShowCommand(TWindowStyle style);

 private:
  bool Finished_ = false;
  uint16_t ExecResult_ = 0;
  bool Running_ = false;
  bool Wait_ = false;
  TNotifyEvent OnFail_;
  TBoundedText<255> FileName_;
  TBoundedText<255> FilePath_;
  TBoundedText<255> Parameters_;
  TWindowStyle WindowStyle_ = wsNormal;
};

// The directory an entry's file starts in, with its trailing separator: a
// desktop entry's Path (the home folder when it names none); the home folder
// for a program in the system's program folders (the PATH's directories),
// which is no place to work in; otherwise, and for every Windows program, the
// file's own directory (empty when the name has none).
QString StartDirectoryFor(const QString& fileName);

using TWindowStyle = TExecFile::TWindowStyle;
using enum TExecFile::TWindowStyle;
