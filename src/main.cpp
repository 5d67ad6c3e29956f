#include "app/SharedState.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InitSharedState();
  QApplication::setApplicationDisplayName(QStringLiteral("Kelpdock v1.2"));

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Kelpdock v1.2"));
  window.resize(458, 90);
  window.show();
  return QApplication::exec();
}
