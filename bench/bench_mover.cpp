// Moving a button with the mouse among 100 entries: a press on the first
// button, 80 moves along the strip (each painted before the next comes) and
// Escape, which ends the move and writes nothing; against the floor, a bare
// widget of a button's size in a window of the toolbar's size that follows
// the same press and moves. The two take turns in one process; each turn's
// CPU (every thread of the process) and wall time is taken, and the ratio is
// the median of the turns' ratios. It measures; it never fails a build.
// Usage: bench_mover [turns, default 31]
#include "BenchToolbar.h"
#include "platform/forms/Panel.h"
#include "startup_firstpaint.h"

#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

constexpr int kMoves = 80;

struct TTurn {
  double wallMs = 0;
  double cpuMs = 0;
};

// The x of move i: to and fro across `span` pixels, 6 pixels a move.
int MoveX(int i, int span) {
  const int step = 6 * i % (2 * span);
  return step < span ? step : 2 * span - step;
}

template <class Work>
TTurn Timed(Work work) {
  QElapsedTimer wall;
  const double cpu0 = TStretchClock::CpuMs();
  wall.start();
  work();
  return {double(wall.nsecsElapsed()) / 1e6, TStretchClock::CpuMs() - cpu0};
}

// Paints what the last event asked for, as the event loop does between moves.
void Settle() { QApplication::processEvents(); }

TTurn KelpdockTurn(TMainWindowDlg& window) {
  QWidget* button = window.EntryButtons().front();
  QWidget* strip = window.MainToolBarPanel();
  const QPoint press(24, 23);
  const int span = std::max(60, strip->width() - 2 * 12 - 48 * 2);
  const QWidget* mark = strip->findChild<QWidget*>(QStringLiteral("EntryMoveMark"));
  return Timed([&] {
    QTest::mousePress(button, Qt::LeftButton, {}, press);
    Settle();
    for (int i = 1; i <= kMoves; ++i) {
      QTest::mouseMove(button, press + QPoint(MoveX(i, span), 0));
      Settle();
    }
    if (!mark->isVisible()) {
      std::fprintf(stderr, "the moves did not move the button\n");
      std::exit(1);
    }
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::mouseRelease(button, Qt::LeftButton, {}, press);
    Settle();
  });
}

// A widget that follows the mouse while pressed.
class TFollower final : public QWidget {
 public:
  explicit TFollower(QWidget* parent) : QWidget(parent) {
    setGeometry(10, 10, 48, 46);
    setAutoFillBackground(true);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override { grab_ = event->position().toPoint(); }
  void mouseMoveEvent(QMouseEvent* event) override { move(mapToParent(event->position().toPoint() - grab_)); }

 private:
  QPoint grab_;
};

TTurn FloorTurn(QWidget& window, TFollower& follower, int span) {
  const QPoint press(24, 23);
  const QPoint home = follower.pos();
  return Timed([&] {
    QTest::mousePress(&follower, Qt::LeftButton, {}, press);
    Settle();
    for (int i = 1; i <= kMoves; ++i) {
      // The follower has moved under the mouse: the same screen points as the button's moves.
      QTest::mouseMove(&follower, follower.mapFrom(&window, home + press + QPoint(MoveX(i, span), 0)));
      Settle();
    }
    QTest::mouseRelease(&follower, Qt::LeftButton, {}, follower.mapFrom(&window, home + press));
    follower.move(home);
    Settle();
  });
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ApplyClassicLook(app);
  const int turns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
  TMainWindowDlg& toolbar = BenchToolbar();
  (void)QTest::qWaitForWindowExposed(&toolbar);
  const int span = std::max(60, toolbar.MainToolBarPanel()->width() - 2 * 12 - 48 * 2);
  QWidget floorWindow;
  floorWindow.resize(toolbar.size());
  TFollower follower(&floorWindow);
  floorWindow.show();
  (void)QTest::qWaitForWindowExposed(&floorWindow);

  KelpdockTurn(toolbar);  // warm-up, each
  FloorTurn(floorWindow, follower, span);
  std::vector<double> cpu[2], wall[2], cpuRatio, wallRatio;
  for (int t = 0; t < turns; ++t) {
    const TTurn a = KelpdockTurn(toolbar);
    const TTurn b = FloorTurn(floorWindow, follower, span);
    cpu[0].push_back(a.cpuMs);
    cpu[1].push_back(b.cpuMs);
    wall[0].push_back(a.wallMs);
    wall[1].push_back(b.wallMs);
    if (b.cpuMs > 0) cpuRatio.push_back(a.cpuMs / b.cpuMs);
    if (b.wallMs > 0) wallRatio.push_back(a.wallMs / b.wallMs);
  }
  if (toolbar.EntryButtons().size() != kBenchEntries) {
    std::fprintf(stderr, "the moves changed the toolbar\n");
    return 1;
  }
  std::printf("moving a button, %d moves, %s, median of %d turns:\n", kMoves,
              qPrintable(QGuiApplication::platformName()), turns);
  std::printf("  kelpdock toolbar   %7.2f ms CPU %7.2f ms wall\n", Median(cpu[0]), Median(wall[0]));
  std::printf("  bare widget        %7.2f ms CPU %7.2f ms wall\n", Median(cpu[1]), Median(wall[1]));
  std::printf("  against the floor, turn by turn: CPU %.2fx, wall %.2fx\n", Median(cpuRatio),
              Median(wallRatio));
  BenchToolbarHolder().reset();
  return 0;
}
