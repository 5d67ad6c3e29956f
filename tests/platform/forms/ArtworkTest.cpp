#include "platform/forms/Artwork.h"
#include "support/TestRegistry.h"

#include <QImage>
#include <QTest>

namespace {

// Counts the pixels of an image region that are drawn (not transparent).
int Drawn(const QImage& image, const QRect& area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) ++n;
  return n;
}

bool HasColour(const QImage& image, const QRect& area, QRgb colour) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qAlpha(image.pixel(x, y)) == 255 && (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
        return true;
  return false;
}

}  // namespace

class ArtworkTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void picturesHaveTheirSizes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("icon 32") << artwork::kIcon32 << QSize(32, 32);
    QTest::newRow("icon 16") << artwork::kIcon16 << QSize(16, 16);
    QTest::newRow("left") << artwork::kLeft << QSize(32, 16);
    QTest::newRow("right") << artwork::kRight << QSize(32, 16);
    QTest::newRow("up") << artwork::kUp << QSize(32, 16);
    QTest::newRow("down") << artwork::kDown << QSize(32, 16);
    QTest::newRow("help") << artwork::kHelp << QSize(32, 16);
    QTest::newRow("add") << artwork::kAdd << QSize(11, 11);
    QTest::newRow("remove") << artwork::kRemove << QSize(11, 11);
    QTest::newRow("use") << artwork::kUse << QSize(16, 16);
    QTest::newRow("about") << artwork::kAbout << QSize(144, 72);
  }
  void picturesHaveTheirSizes() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QPixmap pixmap = ArtworkPixmap(name.toLatin1().constData());
    QCOMPARE(pixmap.size(), size);
  }

  // Every picture is drawn again at twice its size for screens of two device
  // pixels per pixel: a drawing of its own, not the small one doubled.
  void picturesAreDrawnAgainAtTwiceTheSize_data() { picturesHaveTheirSizes_data(); }
  void picturesAreDrawnAgainAtTwiceTheSize() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QImage once(name);
    const QImage twice(name.chopped(4) + QStringLiteral("@2x.png"));
    QCOMPARE(twice.size(), size * 2);
    const QImage doubled = once.scaled(size * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QVERIFY(twice.convertToFormat(QImage::Format_ARGB32) != doubled.convertToFormat(QImage::Format_ARGB32));
  }

  // A two-image glyph: the enabled image is black, the disabled one grey
  // with a white highlight, both the same shape.
  void glyphsHoldAnEnabledAndADisabledImage() {
    for (const char* name : {artwork::kLeft, artwork::kRight, artwork::kUp, artwork::kDown}) {
      const QImage strip = ArtworkPixmap(name).toImage().convertToFormat(QImage::Format_ARGB32);
      const QRect enabled(0, 0, 16, 16);
      const QRect disabled(16, 0, 16, 16);
      QVERIFY2(Drawn(strip, enabled) >= 30, name);
      QVERIFY2(HasColour(strip, enabled, 0x000000), name);
      QVERIFY2(!HasColour(strip, enabled, 0x808080), name);
      QVERIFY2(HasColour(strip, disabled, 0x808080), name);
      QVERIFY2(HasColour(strip, disabled, 0xFFFFFF), name);
      QVERIFY2(!HasColour(strip, disabled, 0x000000), name);
    }
    // Left and right point different ways.
    const QImage left = ArtworkPixmap(artwork::kLeft).toImage();
    const QImage right = ArtworkPixmap(artwork::kRight).toImage();
    QCOMPARE(left.copy(0, 0, 16, 16), right.copy(0, 0, 16, 16).mirrored(true, false));
  }

  void theAboutPictureIsTrueColour() {
    const QImage about = ArtworkPixmap(artwork::kAbout).toImage();
    QVERIFY(!about.hasAlphaChannel());
    QSet<QRgb> colours;
    for (int y = 0; y < about.height(); ++y)
      for (int x = 0; x < about.width(); ++x) colours.insert(about.pixel(x, y));
    QVERIFY2(colours.size() > 256, qPrintable(QString::number(colours.size())));
  }

  void theProgramIconHasBothSizes() {
    const QIcon icon = ProgramIcon();
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
    QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
    QVERIFY(icon.availableSizes().contains(QSize(64, 64)));
    QVERIFY(ArtworkPixmap(":/artwork/none.png").isNull());
  }
};

KD_TEST(ArtworkTest)
#include "ArtworkTest.moc"
