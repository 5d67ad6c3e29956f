// The applications window with 500 desktop entries (each with a theme icon
// of its own, names and keywords of several words): opening it until its
// first paint, and one keystroke in its search box until the list is painted
// again. The aims are 100 ms and 10 ms.
//
// Usage: bench_applications [benchmark options]; offscreen unless
// QT_QPA_PLATFORM says otherwise.

#include "platform/forms/Style.h"
#include "toolbar/Addapps.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kEntries = 500;

void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
}

// A desktop of 500 applications in $XDG_DATA_HOME and an icon theme of 500
// icons, made once.
class TBenchDesktop {
 public:
  TBenchDesktop() {
    const QString data = dir_.filePath(QStringLiteral("share"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(dir_.filePath(QStringLiteral("none"))));
    WriteFile(data + QStringLiteral("/icons/kdbench/index.theme"),
              "[Icon Theme]\nName=kdbench\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n");
    static const char* const kWords[] = {"Editor",   "Viewer",  "Player", "Manager", "Browser",
                                         "Terminal", "Monitor", "Studio", "Mail",    "Notes"};
    for (int i = 0; i < kEntries; ++i) {
      QImage icon(32, 32, QImage::Format_ARGB32);
      icon.fill(QColor::fromHsv(i * 7 % 360, 200, 220));
      const QString name = QStringLiteral("kdbench-%1").arg(i);
      icon.save(data + QStringLiteral("/icons/kdbench/32x32/apps/") + name + QStringLiteral(".png"));
      const QByteArray n = QByteArray::number(i);
      WriteFile(data + QStringLiteral("/applications/org.kdbench.App") + QString::number(i) +
                    QStringLiteral(".desktop"),
                "[Desktop Entry]\nType=Application\nName=Bench " + QByteArray(kWords[i % 10]) + " " + n +
                    "\nGenericName=" + kWords[(i + 3) % 10] + "\nComment=Application number " + n +
                    "\nKeywords=bench;" + kWords[(i + 5) % 10] + ";\nExec=/usr/bin/kdbench" + n +
                    " %F\nIcon=" + name.toUtf8() + "\nCategories=" + (i % 2 ? "Utility;" : "Office;") + "\n");
    }
    QIcon::setThemeSearchPaths({data + QStringLiteral("/icons")});
    QIcon::setThemeName(QStringLiteral("kdbench"));
  }

 private:
  QTemporaryDir dir_;
};

// Counts the paints of a widget.
class TPaintWatch final : public QObject {
 public:
  int Paints = 0;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++Paints;
    }
    return false;
  }
};

void OpenPainted(benchmark::State& state) {
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    auto dialog = std::make_unique<TApplicationsDlg>(nullptr);
    TPaintWatch watch;
    QListView* list = dialog->findChild<QListView*>(QStringLiteral("AppsListView"));
    list->viewport()->installEventFilter(&watch);
    dialog->show();
    while (watch.Paints == 0) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    list->viewport()->removeEventFilter(&watch);
    dialog.reset();
    QApplication::processEvents();
  }
}
BENCHMARK(OpenPainted)->UseManualTime()->Unit(benchmark::kMillisecond);

// Types "bench edit 4" and takes it back again, one key at a time, each key
// until the list has filtered and painted.
void FilterKeystroke(benchmark::State& state) {
  TApplicationsDlg dialog(nullptr);
  dialog.show();
  QApplication::processEvents();
  auto* search = dialog.findChild<QLineEdit*>(QStringLiteral("SearchEdit"));
  QListView* list = dialog.findChild<QListView*>(QStringLiteral("AppsListView"));
  const QString text = QStringLiteral("bench edit 4");
  int typed = 0;
  bool forward = true;
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, forward ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier,
                    forward ? QString(text[typed]) : QString());
    QApplication::sendEvent(search, &press);
    list->viewport()->repaint();
    typed += forward ? 1 : -1;
    if (typed == text.size() || typed == 0) {
      forward = !forward;
    }
  }
  state.counters["shown"] = list->model()->rowCount();
}
BENCHMARK(FilterKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  ApplyClassicLook(app);
  const auto desktop = std::make_unique<TBenchDesktop>();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
