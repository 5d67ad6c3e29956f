#pragma once

// Shared by the two start-up programs: the process ends right after the first
// paint of its window, gives up when nothing is painted (a display that never
// exposes), and tells on stdout how long its steps took since main() began, as
// "name_ms=value" lines. A dialog that comes up during start-up ends it at once
// with a message naming the dialog.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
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

// Wall and CPU time (every thread of the process: the display connection's
// reader too) of one stretch, told as "name_ms" and "name_cpu_ms".
class TStretchClock {
 public:
  TStretchClock() : cpu0_(CpuMs()) { wall_.start(); }
  void Tell(const char* name) const {
    std::printf("%s_ms=%.3f\n%s_cpu_ms=%.3f\n", name, double(wall_.nsecsElapsed()) / 1e6, name,
                CpuMs() - cpu0_);
  }
  static double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
  }

 private:
  QElapsedTimer wall_;
  double cpu0_;
};

// A dialog during start-up (too many entries, a missing program, no icon)
// would wait for a click that never comes: this says which dialog it is and
// ends the process. Make it before the window, whose creation may ask.
class TEndOnDialog final : public QObject {
 public:
  TEndOnDialog() : QObject(qApp) {
    auto* watch = new QTimer(this);
    connect(watch, &QTimer::timeout, this, [] {
      if (const QWidget* dialog = QApplication::activeModalWidget()) {
        std::fprintf(stderr, "a dialog came up during start-up, which the bench cannot answer: %s\n",
                     qPrintable(DialogText(dialog)));
        std::_Exit(3);
      }
    });
    watch->start(20);
  }

 private:
  // The dialog's caption and the texts of its labels.
  static QString DialogText(const QWidget* dialog) {
    QStringList texts{QStringLiteral("\"") + dialog->windowTitle() + QStringLiteral("\"")};
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    for (const QLabel* label : labels) {
      if (!label->text().isEmpty()) {
        texts << label->text();
      }
    }
    return texts.join(QStringLiteral(" / "));
  }
};

class TQuitOnFirstPaint final : public QObject {
 public:
  // `painted` runs once, after the first paint pass, before the process ends
  // (or, with quit false, before it goes on).
  TQuitOnFirstPaint(QWidget* window, std::function<void()> painted, bool quit = true)
      : window_(window), painted_(std::move(painted)), quit_(quit) {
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
        if (quit_) QApplication::quit();
      });
    }
    return false;
  }

 private:
  QWidget* window_;
  std::function<void()> painted_;
  bool quit_;
  bool seen_ = false;
};
