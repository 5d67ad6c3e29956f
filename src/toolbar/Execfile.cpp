#include "toolbar/Execfile.h"

#include "platform/base/ExitProcs.h"
#include "platform/base/Paths.h"
#include "platform/files/DesktopEntry.h"
#include "platform/system/ShellExecute.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWidget>

namespace {

// How often a wait looks whether the started instance has ended.
constexpr int kWaitTickMSec = 25;

// Sees the application's quit request (quit(), the last window closed)
// before the application acts on it: during a wait it ends the program.
class TQuitWatch final : public QObject {
 public:
  explicit TQuitWatch(QEventLoop& loop) : loop_(loop) {
    QCoreApplication::instance()->installEventFilter(this);
  }

  bool QuitRequested = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
      QuitRequested = true;
      loop_.exit(0);
      return true;
    }
    return false;
  }

 private:
  QEventLoop& loop_;
};

bool IsWindowsProgram(const QString& fileName) {
  const QString ext = ExtractFileExt(fileName).toLower();
  if (ext == QLatin1String(".exe") || ext == QLatin1String(".com") || ext == QLatin1String(".bat") ||
      ext == QLatin1String(".pif")) {
    return true;
  }
  QFile file(fileName);
  char head[2] = {};
  return file.open(QIODevice::ReadOnly) && file.read(head, 2) == 2 &&
         ((head[0] == 'M' && head[1] == 'Z') || (head[0] == 'Z' && head[1] == 'M'));
}

}  // namespace

QString StartDirectoryFor(const QString& fileName) {
  const QString home = IncludeTrailingSeparator(QDir::homePath());
  if (IsDesktopEntryFile(fileName)) {
    const std::optional<TDesktopEntry> entry = ReadDesktopEntry(fileName);
    if (entry) {
      return entry->Path.isEmpty() ? home : IncludeTrailingSeparator(entry->Path);
    }
  }
  if (IsInSearchPathDir(fileName) && !IsWindowsProgram(fileName)) {
    return home;
  }
  return ExtractFilePath(fileName);
}

TExecFile::TExecFile(QObject* owner) : QObject(owner) {}

int TExecFile::ShowCommand(TWindowStyle style) {
  switch (style) {
    case wsNormal:
      return SW_SHOWNORMAL;
    case wsMinimize:
      return SW_SHOWMINIMIZED;
    case wsMaximize:
      return SW_SHOWMAXIMIZED;
    case wsHide:
      return SW_HIDE;
    case wsMinNoActivate:
      return SW_SHOWMINNOACTIVE;
    case wsShowNoActivate:
      return SW_SHOWNA;
  }
  return SW_SHOWNORMAL;
}

void TExecFile::Execute() {
  auto* ownerWidget = qobject_cast<QWidget*>(parent());
  ExecResult_ = ShellExecute(ownerWidget != nullptr ? ownerWidget->window() : nullptr, QString(), FileName_,
                             Parameters_, FilePath_, ShowCommand(WindowStyle_));
  if (ExecResult_ < SE_FIRST_INSTANCE) {
    if (OnFail_) {
      OnFail_(this);
    }
    return;
  }
  if (!Wait_) {
    return;
  }

  Running_ = true;
  Finished_ = false;
  // The program's events go on while we wait (timers, repaints, other
  // clicks); a short tick is the event after which we look at the instance.
  QEventLoop loop;
  TQuitWatch quitWatch(loop);
  bool leftByUs = false;
  QTimer tick;
  tick.setInterval(kWaitTickMSec);
  QObject::connect(&tick, &QTimer::timeout, &loop, [this, &loop, &leftByUs] {
    if (GetModuleUsage(ExecResult_) == 0) {
      Finished_ = true;
    }
    if (Finished_) {
      leftByUs = true;
      loop.quit();
    }
  });
  tick.start();
  const int code = loop.exec();
  Running_ = false;
  if (!leftByUs) {
    // Asked to quit (or exit(code)) while waiting: the whole program ends now.
    EndProgram(quitWatch.QuitRequested ? 0 : code);
  }
}
