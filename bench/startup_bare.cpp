// The yardstick for start-up: a bare Qt program that shows one empty window
// and ends right after its first paint. Run by bench/startup.sh.
#include "startup_firstpaint.h"

int main(int argc, char** argv) {
  const TStartupClock clock;
  QApplication app(argc, argv);
  clock.Phase("application");
  QWidget window;
  window.resize(458, 68);
  TQuitOnFirstPaint quit(&window, [&clock] { clock.Phase("painted"); });
  window.show();
  return QApplication::exec();
}
