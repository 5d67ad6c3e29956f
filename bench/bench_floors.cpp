// The floors the whole-program benchmarks are measured against: bare Qt
// programs that do the same visible work as Kelpdock and nothing else.
//
// Usage: bench_floors MODE
//   idle-closed  a window of the toolbar's size with one 1500 ms timer doing
//                nothing, until killed
//   idle-open    that window and one of the timer bar's size with the bar's
//                timers: the 500 ms check blinking a lamp and putting the
//                count in the caption each second, and the 200 ms resources
//                read of /proc/meminfo and /proc/loadavg (free memory, free
//                swap, tasks) repainting the panel when a figure changed;
//                until killed
//   options      the toolbar-sized window; once it has painted, a dialog of
//                the Options dialog's size holding a 100-row list, told as
//                "open" from its making to its first paint, then ends
#include "startup_firstpaint.h"

#include <QDialog>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <memory>

namespace {

constexpr QSize kToolbarSize(458, 68);  // as the start-up floor's window

// A kept /proc file read from its start, as a careful program reads it.
class TProcText {
 public:
  explicit TProcText(const char* path) : fd_(::open(path, O_RDONLY | O_CLOEXEC)) {}
  ~TProcText() {
    if (fd_ >= 0) ::close(fd_);
  }
  const char* Read() {
    const ssize_t n = fd_ < 0 ? -1 : ::pread(fd_, buf_, sizeof buf_ - 1, 0);
    buf_[n < 0 ? 0 : n] = '\0';
    return buf_;
  }

 private:
  int fd_;
  char buf_[8192] = {};
};

long long Field(const char* text, const char* key) {
  const char* at = std::strstr(text, key);
  return at == nullptr ? -1 : std::atoll(at + std::strlen(key));
}

// What the resources panel paints: three fields of text.
class TFloorPanel final : public QWidget {
 public:
  explicit TFloorPanel(QWidget* parent) : QWidget(parent) { setGeometry(0, 0, 188, 19); }
  void Read() {
    const char* mem = meminfo_.Read();
    const long long total = Field(mem, "MemTotal:");
    const long long swapTotal = Field(mem, "SwapTotal:");
    const char* load = loadavg_.Read();
    const char* slash = std::strchr(load, '/');
    const std::array<long long, 3> now{swapTotal > 0 ? Field(mem, "SwapFree:") * 100 / swapTotal : 100,
                                       total > 0 ? Field(mem, "MemAvailable:") * 100 / total : 100,
                                       slash != nullptr ? 100 - std::atoll(slash + 1) * 100 / 4194304 : 100};
    if (now != values_) {
      values_ = now;
      repaint();
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
    p.drawText(
        rect(), Qt::AlignVCenter,
        QStringLiteral("GDI: %1%  SYS: %2%  USR: %3%").arg(values_[0]).arg(values_[1]).arg(values_[2]));
  }

 private:
  TProcText meminfo_{"/proc/meminfo"};
  TProcText loadavg_{"/proc/loadavg"};
  std::array<long long, 3> values_{-1, -1, -1};
};

class TFloorLamp final : public QWidget {
 public:
  explicit TFloorLamp(QWidget* parent) : QWidget(parent) { setGeometry(192, 2, 16, 16); }
  void Toggle() {
    lit_ = !lit_;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), lit_ ? Qt::green : Qt::darkGreen);
  }

 private:
  bool lit_ = false;
};

int Idle(bool barOpen) {
  QWidget toolbar;
  toolbar.resize(kToolbarSize);
  toolbar.show();
  QTimer watch;
  watch.start(1500);
  QWidget bar;
  TFloorPanel panel(&bar);
  TFloorLamp lamp(&bar);
  QTimer check;
  QTimer resources;
  int ticks = 0;
  if (barOpen) {
    bar.resize(228, 19);
    bar.show();
    QObject::connect(&check, &QTimer::timeout, &bar, [&] {
      lamp.Toggle();
      if (++ticks % 2 == 0) {
        const int s = ticks / 2;
        bar.setWindowTitle(QStringLiteral("%1:%2:%3")
                               .arg(s / 3600, 2, 10, QLatin1Char('0'))
                               .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                               .arg(s % 60, 2, 10, QLatin1Char('0')));
      }
    });
    QObject::connect(&resources, &QTimer::timeout, &panel, [&] { panel.Read(); });
    check.start(500);
    resources.start(200);
  }
  return QApplication::exec();
}

int Options() {
  QWidget toolbar;
  toolbar.resize(kToolbarSize);
  std::unique_ptr<QDialog> dialog;
  std::unique_ptr<TStretchClock> open;
  std::unique_ptr<TQuitOnFirstPaint> painted;
  const TQuitOnFirstPaint started(
      &toolbar,
      [&] {
        open = std::make_unique<TStretchClock>();
        dialog = std::make_unique<QDialog>(&toolbar);
        dialog->resize(449, 335);
        auto* list = new QListWidget(dialog.get());
        for (int k = 1; k <= 100; ++k) list->addItem(QStringLiteral("Application %1").arg(k));
        (new QVBoxLayout(dialog.get()))->addWidget(list);
        painted = std::make_unique<TQuitOnFirstPaint>(dialog.get(), [&] { open->Tell("open"); });
        dialog->show();
      },
      false);
  toolbar.show();
  const int code = QApplication::exec();
  dialog.reset();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString mode = argc == 2 ? QString::fromLocal8Bit(argv[1]) : QString();
  if (mode == QLatin1String("idle-closed")) return Idle(false);
  if (mode == QLatin1String("idle-open")) return Idle(true);
  if (mode == QLatin1String("options")) return Options();
  std::fprintf(stderr, "usage: bench_floors idle-closed|idle-open|options\n");
  return 2;
}
