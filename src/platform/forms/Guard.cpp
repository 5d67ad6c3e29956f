#include "platform/forms/Guard.h"

#include "platform/base/ExitProcs.h"
#include "platform/base/PlatformError.h"
#include "platform/forms/MessageBox.h"

#include <QApplication>
#include <QWidget>

#include <exception>

void ShowErrorBox(const QString& message, const QString& caption) {
  QWidget* owner = QApplication::activeModalWidget();
  if (owner == nullptr) {
    owner = QApplication::activeWindow();
  }
  // The box itself runs handlers (timers keep ticking in its loop); an error
  // there is shown in a box of its own, never thrown through Qt.
  MessageBox(owner, message, caption, MB_OK | MB_ICONHAND);
}

namespace {

TErrorReporter& Reporter() {
  static TErrorReporter reporter;
  return reporter;
}

void Report(const QString& message) {
  if (const TErrorReporter& reporter = Reporter()) {
    try {
      reporter(message);
      return;
    } catch (const TProgramEnded&) {
      throw;
    } catch (const std::exception&) {
      // A failing reporter falls back to the standard box.
    }
  }
  ShowErrorBox(message, QString());
}

}  // namespace

void SetErrorReporter(TErrorReporter reporter) { Reporter() = std::move(reporter); }

bool RunGuarded(const std::function<void()>& handler) {
  if (!handler) {
    return true;
  }
  try {
    handler();
    return true;
  } catch (const TProgramEnded&) {
    throw;
  } catch (const EPlatformError& error) {
    Report(error.Message());
  } catch (const std::exception& error) {
    Report(QString::fromLocal8Bit(error.what()));
  }
  return false;
}
