#include "app/SharedState.h"
#include "platform/ExitProcs.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InitSharedState();
  QApplication::setApplicationDisplayName(QStringLiteral("Kelpdock v1.2"));

  // A copy already runs from this directory: bring it forward and end.
  if (PreviousInstanceRunning()) {
    ActivatePreviousInstanceWindow();
    EndProgram(0);
  }

  QWidget window;
  window.setWindowTitle(QStringLiteral("Kelpdock v1.2"));
  window.resize(458, 68);
  SetInstanceMainWindow(&window);
  window.show();
  return QApplication::exec();
}
