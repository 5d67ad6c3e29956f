#include "app/SharedState.h"
#include "controls/IconCtls.h"
#include "platform/base/Seam.h"
#include "platform/files/Icons.h"
#include "platform/files/IconsFixtures.h"
#include "platform/forms/Style.h"
#include "platform/system/Metrics.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <stdexcept>

namespace {

// Icon i of a test library is a square of one colour, far from white and navy.
QRgb IconColour(int i) { return QColor::fromHsv((i * 29) % 360, 200, 220).rgb() & 0xFFFFFF; }

// A library of `count` one-colour icons; `shift` picks other colours.
QByteArray Library(int count, int shift = 0) {
  QList<fixture::TGroup> groups;
  for (int i = 0; i < count; ++i)
    groups.append(
        {QString(), uint16_t(i + 1), {fixture::Dib(fixture::Solid(32, IconColour(i + shift)), 32)}});
  return fixture::Pe(groups);
}

// A library of `count` icons in a temporary folder of its own.
struct TLibraryFile {
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("lib.dll"));
  [[nodiscard]] bool Write(int count, int shift = 0) const {
    return fixture::Write(path, Library(count, shift));
  }
};

// Three columns of two rows, listing `file`.
void LoadGrid(TIconListBox& box, const QString& file) {
  box.SetXIcons(3);
  box.SetYIcons(2);
  box.SetFileName(file);
}

// Classic 32-pixel icons; the scroll bars as wide as the style really draws
// them, so that the rows of the layout are the rows that were sized for.
struct TMetricsFixture {
  TFixedMetrics metrics;
  ScopedOverride<ISystemMetrics> use{metrics};
  TMetricsFixture(int scrollBar) {
    metrics.Set(SM_CXICON, 32).Set(SM_CYICON, 32).Set(SM_CXVSCROLL, scrollBar).Set(SM_CYHSCROLL, scrollBar);
  }
};

int StyleScrollBar() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

// The list's cells as drawn, in viewport coordinates.
QImage Shot(TIconListBox& box) {
  QCoreApplication::processEvents();
  return box.viewport()->grab().toImage();
}

QRect Cell(TIconListBox& box, int index) { return box.visualItemRect(box.item(index)); }

QRgb CellCentre(TIconListBox& box, int index) {
  const QRect cell = Cell(box, index);
  return Shot(box).pixel(cell.center()) & 0xFFFFFF;
}

QRgb Rgb(const QColor& c) { return c.rgb() & 0xFFFFFF; }

}  // namespace

class IconCtlsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The program's own look (its scroll bars are wider than the default's),
  // put back afterwards for the other tests of this folder.
  void initTestCase() {
    previousStyle_ = QApplication::style()->name();
    previousPalette_ = QApplication::palette();
    previousFont_ = QApplication::font();
    ApplyClassicLook(*qApp);
  }
  void cleanupTestCase() {
    QApplication::setStyle(previousStyle_);
    QApplication::setPalette(previousPalette_);
    QApplication::setFont(previousFont_);
  }
  void init() { InitSharedState(); }

  void sizeFollowsColumnsAndRows() {
    TMetricsFixture m(14);
    TIconListBox box;
    QCOMPARE(box.XIcons(), int16_t(4));
    QCOMPARE(box.YIcons(), int16_t(1));
    QCOMPARE(box.CellWidth(), int16_t(38));
    QCOMPARE(box.size(), QSize(14 + 4 * 38 + 10, 14 + 38 + 1));
    QCOMPARE(box.NumberOfIcons(), int16_t(-1));
    QCOMPARE(box.Count(), 0);
    QCOMPARE(box.ItemIndex(), -1);
    QVERIFY(box.isEnabled());

    // A size set beforehand stays until the columns or rows really change.
    box.resize(300, 200);
    box.SetXIcons(4);
    box.SetXIcons(0);
    box.SetXIcons(-3);
    box.SetYIcons(0);
    box.SetYIcons(1);
    QCOMPARE(box.size(), QSize(300, 200));
    QCOMPARE(box.XIcons(), int16_t(4));
    QCOMPARE(box.YIcons(), int16_t(1));

    // As a form applies its stored values.
    QVERIFY(box.setProperty("XIcons", 3));
    QVERIFY(box.setProperty("YIcons", 2));
    QCOMPARE(box.size(), QSize(138, 91));
    QCOMPARE(box.sizeHint(), QSize(138, 91));
  }

  // Cells run top to bottom, then on in the next column, each column
  // (Width + columns - 3) div columns wide; more columns scroll sideways.
  void cellsFillColumnsAndScrollSideways() {
    const int bar = StyleScrollBar();
    TMetricsFixture m(bar);
    TLibraryFile lib;
    QVERIFY(lib.Write(12));
    TIconListBox box;
    LoadGrid(box, lib.path);
    box.show();
    QCoreApplication::processEvents();
    const int column = (box.width() + 3 - 3) / 3;
    QCOMPARE(Cell(box, 0), QRect(0, 0, column, 38));
    QCOMPARE(Cell(box, 1), QRect(0, 38, column, 38));
    QCOMPARE(Cell(box, 2), QRect(column, 0, column, 38));
    QCOMPARE(Cell(box, 5), QRect(2 * column, 38, column, 38));
    QVERIFY(box.horizontalScrollBar()->isVisible());
    QVERIFY(!box.verticalScrollBar()->isVisible());

    box.SetItemIndex(11);
    QCoreApplication::processEvents();
    QVERIFY(box.viewport()->rect().contains(Cell(box, 11)));
    QCOMPARE(CellCentre(box, 11), IconColour(11));
  }

  void loadsOneItemPerIcon_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("icons");
    QTest::newRow("library of 12") << Library(12) << 12;
    QTest::newRow("icon file") << fixture::Ico({fixture::Dib(fixture::Solid(32, 0x00FF00), 32)}) << 1;
    QTest::newRow("shipped library") << QByteArray()
                                     << ExtractIconCount(QStringLiteral(KD_BIN_DIR "/KDICOLIB.DLL"));
  }
  void loadsOneItemPerIcon() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, icons);
    TMetricsFixture m(14);
    QTemporaryDir dir;
    QString file = QStringLiteral(KD_BIN_DIR "/KDICOLIB.DLL");
    if (!bytes.isEmpty()) {
      file = dir.filePath(QStringLiteral("icons"));
      QVERIFY(fixture::Write(file, bytes));
    }
    QVERIFY(icons > 0);
    TIconListBox box;
    QSignalSpy changes(&box, &TIconListBox::OnChange);
    QSignalSpy clicks(&box, &TIconListBox::OnClick);
    box.SetFileName(file);
    QCOMPARE(box.Count(), icons);
    QCOMPARE(box.NumberOfIcons(), int16_t(icons));
    QCOMPARE(box.ItemIndex(), 0);
    QCOMPARE(box.item(0)->text(), QStringLiteral("0"));
    QCOMPARE(box.item(icons - 1)->text(), QString::number(icons - 1));
    QVERIFY(box.isEnabled());
    QCOMPARE(changes.count(), 1);
    QCOMPARE(clicks.count(), 0);
    QVERIFY(box.GetIcon(icons) == nullptr && box.GetIcon(-1) == nullptr);
    QCOMPARE(box.GetIcon(icons - 1)->toImage().convertToFormat(QImage::Format_ARGB32),
             ExtractIcon(file, icons - 1).convertToFormat(QImage::Format_ARGB32));
  }

  // Whatever was listed before is gone; only a missing file disables the box.
  void missingFilesAndFilesWithoutIcons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("icons");
    QTest::newRow("missing") << QStringLiteral("missing.dll") << -1;
    QTest::newRow("empty name") << QString() << -1;
    QTest::newRow("directory") << QStringLiteral("sub") << -1;
    QTest::newRow("pipe") << QStringLiteral("pipe") << -1;
    QTest::newRow("no icons") << QStringLiteral("readme.txt") << 0;
  }
  void missingFilesAndFilesWithoutIcons() {
    QFETCH(QString, name);
    QFETCH(int, icons);
    TMetricsFixture m(14);
    QTemporaryDir dir;
    QVERIFY(fixture::Write(dir.filePath(QStringLiteral("lib.dll")), Library(3)));
    QVERIFY(fixture::Write(dir.filePath(QStringLiteral("readme.txt")), "not an icon\n"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);

    TIconListBox box;
    box.SetFileName(dir.filePath(QStringLiteral("lib.dll")));
    QCOMPARE(box.Count(), 3);
    box.SetFileName(name.isEmpty() ? name : dir.filePath(name));
    QCOMPARE(box.NumberOfIcons(), int16_t(icons));
    QCOMPARE(box.Count(), 0);
    QCOMPARE(box.ItemIndex(), -1);
    QCOMPARE(box.isEnabled(), icons >= 0);
    box.SetAutoDisable(false);
    QVERIFY(box.isEnabled());
    box.SetAutoDisable(true);
    QCOMPARE(box.isEnabled(), icons >= 0);
  }

  void onlyAChangedNameLoads() {
    TMetricsFixture m(14);
    QTemporaryDir dir;
    const QString lower = dir.filePath(QStringLiteral("icons.dll"));
    const QString mixed = dir.filePath(QStringLiteral("Icons.dll"));
    QVERIFY(fixture::Write(lower, Library(12)));
    QVERIFY(fixture::Write(mixed, Library(5)));
    TIconListBox box;
    QSignalSpy changes(&box, &TIconListBox::OnChange);
    box.SetFileName(lower);
    box.SetItemIndex(7);
    box.SetFileName(lower);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(box.ItemIndex(), 7);
    box.SetFileName(mixed);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(box.Count(), 5);
    QCOMPARE(box.ItemIndex(), 0);

    // A name is cut at 255 characters before it is compared.
    const QString longName = dir.filePath(QString(300, QLatin1Char('n')));
    box.SetFileName(longName);
    box.SetFileName(longName);
    QCOMPARE(changes.count(), 3);
    QCOMPARE(box.FileName().size(), 255);
  }

  // With caching an icon is read when its cell is first drawn and then kept:
  // a file removed after loading leaves the drawn icons and no others.
  void cachingReadsAnIconWhenItIsFirstDrawn() {
    TMetricsFixture m(StyleScrollBar());
    TLibraryFile lib;
    QVERIFY(lib.Write(12));
    TIconListBox box;
    LoadGrid(box, lib.path);
    box.show();
    QCOMPARE(CellCentre(box, 1), IconColour(1));
    QVERIFY(QFile::remove(lib.path));
    QCOMPARE(CellCentre(box, 1), IconColour(1));
    box.SetItemIndex(11);
    QCOMPARE(CellCentre(box, 11), Rgb(ColorToQColor(clHighlight)));
    box.SetItemIndex(0);
    QCOMPARE(CellCentre(box, 1), IconColour(1));
  }

  // Switching caching off reloads the file and reads every icon; switching it
  // back on keeps them.
  void cachingOffReadsEveryIconAtOnce() {
    TMetricsFixture m(StyleScrollBar());
    TLibraryFile lib;
    QVERIFY(lib.Write(12));
    TIconListBox box;
    LoadGrid(box, lib.path);
    box.show();
    QCOMPARE(CellCentre(box, 1), IconColour(1));
    // The same name, new contents: only the reload can show them.
    QVERIFY(QFile::remove(lib.path));
    QVERIFY(lib.Write(12, 6));
    box.SetItemIndex(3);
    QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
    box.SetEnableCaching(false);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    QGuiApplication::restoreOverrideCursor();
    QCOMPARE(box.ItemIndex(), 0);
    QCOMPARE(box.Count(), 12);
    QVERIFY(QFile::remove(lib.path));
    QCOMPARE(CellCentre(box, 1), IconColour(1 + 6));
    box.SetItemIndex(11);
    box.SetEnableCaching(true);
    QCOMPARE(box.ItemIndex(), 11);
    box.SetItemIndex(10);
    QCOMPARE(CellCentre(box, 11), IconColour(11 + 6));
  }

  // The icon sits in the middle of its cell, on the highlight colour when
  // selected and on the control's colour otherwise.
  void cellsShowTheirIconOnTheirBrush() {
    TMetricsFixture m(StyleScrollBar());
    TLibraryFile lib;
    QVERIFY(lib.Write(12));
    TIconListBox box;
    LoadGrid(box, lib.path);
    box.SetItemIndex(2);
    box.show();
    const QRgb window = Rgb(ColorToQColor(clWindow));
    const QRgb highlight = Rgb(ColorToQColor(clHighlight));
    QVERIFY(window != highlight);
    for (int index : {0, 1, 2, 3}) {
      const QImage shot = Shot(box);
      const QRect cell = Cell(box, index);
      const QRgb brush = index == 2 ? highlight : window;
      const int x = cell.left() + (cell.width() - 32) / 2, y = cell.top() + (cell.height() - 32) / 2;
      const QString where = QStringLiteral("cell %1").arg(index);
      QVERIFY2((shot.pixel(x, y) & 0xFFFFFF) == IconColour(index), qPrintable(where));
      QVERIFY2((shot.pixel(x + 31, y + 31) & 0xFFFFFF) == IconColour(index), qPrintable(where));
      QVERIFY2((shot.pixel(x - 1, y + 16) & 0xFFFFFF) == brush, qPrintable(where));
      QVERIFY2((shot.pixel(x + 32, y + 16) & 0xFFFFFF) == brush, qPrintable(where));
      QVERIFY2((shot.pixel(x + 16, y - 1) & 0xFFFFFF) == brush, qPrintable(where));
      QVERIFY2((shot.pixel(x + 16, y + 32) & 0xFFFFFF) == brush, qPrintable(where));
    }
    // The cell with the focus gets a dotted frame in the inverse of its colour.
    QApplication::setActiveWindow(&box);
    box.setFocus();
    const QImage focused = Shot(box);
    const QRgb inverse = ~highlight & 0xFFFFFF;
    auto framed = [&](int index) {
      const QRect cell = Cell(box, index);
      int dots = 0;
      for (int y = cell.top(); y <= cell.bottom(); ++y)
        dots += (focused.pixel(cell.right(), y) & 0xFFFFFF) == inverse;
      return dots;
    };
    QVERIFY(box.hasFocus());
    QVERIFY2(framed(2) >= 38 / 2 - 1 && framed(2) <= 38 / 2 + 1, qPrintable(QString::number(framed(2))));
    QCOMPARE(framed(3), 0);

    box.SetColor(clRed);
    QCOMPARE(Shot(box).pixel(Cell(box, 0).topLeft() + QPoint(3, 3)) & 0xFFFFFF, Rgb(ColorToQColor(clRed)));
  }

  // A cell that fails to draw is left as it is, and the rest are drawn.
  void aFailingCellDoesNotStopPainting() {
    class TFailingBox final : public TIconListBox {
     protected:
      void DrawItem(QPainter& canvas, int index, const QRect& rect, const QColor& brush) override {
        if (index == 1) {
          canvas.fillRect(rect, brush);
          throw std::runtime_error("no icon");
        }
        TIconListBox::DrawItem(canvas, index, rect, brush);
      }
    };
    TMetricsFixture m(StyleScrollBar());
    TLibraryFile lib;
    QVERIFY(lib.Write(4));
    TFailingBox box;
    LoadGrid(box, lib.path);
    box.show();
    QCOMPARE(CellCentre(box, 1), Rgb(ColorToQColor(clWindow)));
    QCOMPARE(CellCentre(box, 2), IconColour(2));
  }

  // Only the user's changes of the selection raise OnClick.
  void userSelectionRaisesClickAndDoubleClick() {
    TMetricsFixture m(StyleScrollBar());
    TLibraryFile lib;
    QVERIFY(lib.Write(5));
    TIconListBox box;
    box.SetXIcons(3);
    box.SetYIcons(2);
    box.show();
    QSignalSpy clicks(&box, &TIconListBox::OnClick);
    QSignalSpy doubles(&box, &TIconListBox::OnDblClick);
    box.SetFileName(lib.path);
    box.SetItemIndex(1);
    QCoreApplication::processEvents();
    QCOMPARE(clicks.count(), 0);

    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, Cell(box, 3).center());
    QCOMPARE(box.ItemIndex(), 3);
    QCOMPARE(clicks.count(), 1);
    // A click on the selected cell, even with Ctrl, or beside the cells keeps it.
    QTest::mouseClick(box.viewport(), Qt::LeftButton, Qt::ControlModifier, Cell(box, 3).center());
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, Cell(box, 4).center() + QPoint(0, 38));
    QCOMPARE(box.ItemIndex(), 3);
    QCOMPARE(clicks.count(), 1);

    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(box.ItemIndex(), 4);
    QCOMPARE(clicks.count(), 2);

    QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, Cell(box, 0).center());
    QCOMPARE(doubles.count(), 1);
    QCOMPARE(box.ItemIndex(), 0);
  }

 private:
  QString previousStyle_;
  QPalette previousPalette_;
  QFont previousFont_;
};

KD_TEST(IconCtlsTest)
#include "IconCtlsTest.moc"
