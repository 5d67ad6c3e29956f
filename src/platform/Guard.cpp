#include "platform/Guard.h"

#include "platform/Application.h"
#include "platform/ExitProcs.h"
#include "platform/MessageBox.h"
#include "platform/PlatformError.h"

#include <QApplication>
#include <QWidget>

#include <exception>

void ShowPlatformError(const QString& message) {
  QWidget* owner = QApplication::activeModalWidget();
  if (owner == nullptr) {
    owner = QApplication::activeWindow();
  }
  // The box itself runs handlers (timers keep ticking in its loop); an error
  // there is shown in a box of its own, never thrown through Qt.
  MessageBox(owner, message, Application().Title(), MB_OK | MB_ICONHAND);
}

namespace {

void Report(const QString& message) {
  TApplication& app = Application();
  if (app.OnException) {
    try {
      app.OnException(&app, message);
      return;
    } catch (const TProgramEnded&) {
      throw;
    } catch (const std::exception&) {
      // A failing replacement falls back to the standard box.
    }
  }
  ShowPlatformError(message);
}

}  // namespace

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
