// The applications window with 500 desktop entries (each with a theme icon
// of its own, names and keywords of several words): opening it until its
// first paint, and one keystroke in its search box until the list is painted
// again. Each against its floor in the same run, turn by turn (FloorTurns.h):
// reading the 500 entry files and showing a plain dialog of the same size
// whose list holds 500 rows with a picture each, to its first paint; for a
// key, Qt's filter model over the same rows taking the search text, and the
// list painted.
//
// Usage: bench_applications [benchmark options]; offscreen unless
// QT_QPA_PLATFORM says otherwise.

#include "FloorTurns.h"
#include "platform/forms/Style.h"
#include "toolbar/Addapps.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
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

// Processes events until `widget` has painted.
void UntilPainted(QWidget* widget, const std::function<void()>& show) {
  TPaintWatch watch;
  widget->installEventFilter(&watch);
  show();
  while (watch.Paints == 0) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  widget->removeEventFilter(&watch);
}

QStringList EntryFiles() {
  QStringList files;
  QDirIterator it(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications"));
  while (it.hasNext()) {
    files << it.next();
  }
  return files;
}

// The floor's list: a row for each entry file's name, each with a picture.
void FillFloorList(QListWidget* list, const QStringList& files, const QIcon& picture) {
  for (const QString& file : files) {
    const QByteArray text = floorturns::ReadAll(file);
    const qsizetype at = text.indexOf("\nName=") + 6;
    new QListWidgetItem(picture, QString::fromUtf8(text.mid(at, text.indexOf('\n', at) - at)), list);
  }
}

void OpenPainted(benchmark::State& state) {
  const QSize size = TApplicationsDlg(nullptr).size();
  const QStringList files = EntryFiles();
  QPixmap square(32, 32);
  square.fill(Qt::darkCyan);
  const QIcon picture(square);
  floorturns::AgainstFloor(
      state,
      [&] {
        auto dialog = std::make_unique<TApplicationsDlg>(nullptr);
        QListView* list = dialog->findChild<QListView*>(QStringLiteral("AppsListView"));
        UntilPainted(list->viewport(), [&] { dialog->show(); });
        dialog.reset();
      },
      [&] {
        auto dialog = std::make_unique<QDialog>();
        dialog->resize(size);
        auto* list = new QListWidget(dialog.get());
        list->setGeometry(8, 40, size.width() - 16, size.height() - 80);
        list->setIconSize(QSize(32, 32));
        FillFloorList(list, files, picture);
        UntilPainted(list->viewport(), [&] { dialog->show(); });
        dialog.reset();
      },
      [] { QApplication::processEvents(); });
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
  // The floor filters a list of the same rows through Qt's own filter model.
  QListWidget rows;
  QPixmap square(32, 32);
  square.fill(Qt::darkCyan);
  FillFloorList(&rows, EntryFiles(), QIcon(square));
  QStandardItemModel model;
  for (int row = 0; row < rows.count(); ++row) {
    model.appendRow(new QStandardItem(rows.item(row)->icon(), rows.item(row)->text()));
  }
  QSortFilterProxyModel filter;
  filter.setSourceModel(&model);
  filter.setFilterCaseSensitivity(Qt::CaseInsensitive);
  QDialog floorDialog;
  floorDialog.resize(dialog.size());
  auto* floorList = new QListView(&floorDialog);
  floorList->setGeometry(list->geometry());
  floorList->setIconSize(QSize(32, 32));
  floorList->setModel(&filter);
  floorDialog.show();
  QApplication::processEvents();
  const QString text = QStringLiteral("bench edit 4");
  int typed = 0;
  bool forward = true;
  floorturns::AgainstFloor(
      state,
      [&] {
        QKeyEvent press(QEvent::KeyPress, forward ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier,
                        forward ? QString(text[typed]) : QString());
        QApplication::sendEvent(search, &press);
        list->viewport()->repaint();
      },
      [&] {
        filter.setFilterFixedString(text.left(forward ? typed + 1 : typed - 1));
        floorList->viewport()->repaint();
        typed += forward ? 1 : -1;
        if (typed == text.size() || typed == 0) {
          forward = !forward;
        }
      });
  state.counters["shown"] = list->model()->rowCount();
}
BENCHMARK(FilterKeystroke)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
