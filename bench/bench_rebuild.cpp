// A rebuild of the toolbar with 100 entries (the rebuild after a change of the
// layout preferences), on a shown window in a program directory of its own:
// every entry has a program file of its own, a PE file the icon comes from.
// Measured alone and together with the repaint that follows it, each against
// its floor in the same run, turn by turn (FloorTurns.h): reading the file's
// bytes, looking once at each entry's program file, and a strip of as many
// plain push buttons as the toolbar shows, each with its entry's picture,
// made again in a window of the toolbar's size.

#include "BenchToolbar.h"
#include "FloorTurns.h"
#include "platform/files/IniFile.h"
#include "platform/forms/Image.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <vector>

namespace {

class TFloorStrip {
 public:
  explicit TFloorStrip(TMainWindowDlg& toolbar) : shown_(toolbar.IconsShown()) {
    window_.resize(toolbar.size());
    const QDir dir = QFileInfo(IniFile->FileName()).dir();
    for (int k = 1; k <= kBenchEntries; ++k) {
      programs_ << dir.filePath(QStringLiteral("APP%1.EXE").arg(k, 3, 10, QLatin1Char('0')));
    }
    for (int k = 1; k <= shown_; ++k) {
      pictures_.push_back(IconPixmap(programs_[k - 1], int16_t(k % 16), 1.0));
    }
    window_.show();
  }

  void Rebuild() {
    benchmark::DoNotOptimize(floorturns::ReadAll(IniFile->FileName()));
    for (const QString& program : programs_) {
      benchmark::DoNotOptimize(QFileInfo::exists(program));
    }
    buttons_.clear();
    for (int k = 0; k < shown_; ++k) {
      auto button = std::make_unique<QPushButton>(&window_);
      button->setGeometry(4 + 48 * k, 2, 48, 46);
      auto* picture = new QLabel(button.get());
      picture->setGeometry(5, 7, 32, 32);
      picture->setPixmap(pictures_[size_t(k)]);
      button->show();
      buttons_.push_back(std::move(button));
    }
  }

 private:
  QWidget window_;
  int shown_;
  QStringList programs_;
  std::vector<QPixmap> pictures_;
  std::vector<std::unique_ptr<QPushButton>> buttons_;
};

void RebuildToolBarOf100Entries(benchmark::State& state) {
  TMainWindowDlg& window = BenchToolbar();
  TFloorStrip floor(window);
  floorturns::AgainstFloor(
      state, [&] { window.RebuildToolBar(4); }, [&] { floor.Rebuild(); });
  QApplication::processEvents();
}
BENCHMARK(RebuildToolBarOf100Entries)->UseManualTime()->Unit(benchmark::kMillisecond);

void RebuildAndRepaintToolBarOf100Entries(benchmark::State& state) {
  TMainWindowDlg& window = BenchToolbar();
  TFloorStrip floor(window);
  floorturns::AgainstFloor(
      state,
      [&] {
        window.RebuildToolBar(4);
        QApplication::processEvents();  // the posted events and the repaint
      },
      [&] {
        floor.Rebuild();
        QApplication::processEvents();
      });
}
BENCHMARK(RebuildAndRepaintToolBarOf100Entries)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunToolbarBenchmarks(argc, argv); }
