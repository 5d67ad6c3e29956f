#pragma once

// Shared by the two start-up programs: the process ends right after the first
// paint of its window, gives up when nothing is painted (a dialog waiting for
// an answer, a display that never exposes), and tells on stdout how long its
// steps took since main() began, as "name_ms=value" lines.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>

class TStartupClock {
 public:
  TStartupClock() { clock_.start(); }
  void Phase(const char* name) const {
    std::printf("%s_ms=%.2f\n", name, double(clock_.nsecsElapsed()) / 1e6);
  }

 private:
  QElapsedTimer clock_;
};

class TQuitOnFirstPaint final : public QObject {
 public:
  // `painted` runs once, after the first paint pass, before the process ends.
  TQuitOnFirstPaint(QWidget* window, std::function<void()> painted)
      : window_(window), painted_(std::move(painted)) {
    qApp->installEventFilter(this);
    QTimer::singleShot(30000, qApp, [] {
      std::fprintf(stderr, "no paint within 30 s\n");
      std::_Exit(2);
    });
  }

  bool eventFilter(QObject* target, QEvent* event) override {
    if (!seen_ && event->type() == QEvent::Paint && target->isWidgetType() &&
        static_cast<QWidget*>(target)->window() == window_) {
      seen_ = true;
      // Queued: the whole paint pass (every child, the flush) ends first.
      QTimer::singleShot(0, qApp, [this] {
        painted_();
        std::fflush(stdout);
        QApplication::quit();
      });
    }
    return false;
  }

 private:
  QWidget* window_;
  std::function<void()> painted_;
  bool seen_ = false;
};
