/*
 * Checks the pictures built into the program and the binary form they are stored in. Pictures are
 * loaded by resource name and examined for size, colour and shape, then the whole resource
 * directory is compared with the PNG files in KD_ARTWORK_DIR. The encoder and decoder are also run
 * directly, on sound bytes and on damaged ones. Where two pictures may differ in pixel format,
 * both are converted to ARGB32 first, so that the comparison is about pixels and not about
 * storage.
 */
#include "platform/forms/Artwork.h"
#include "platform/forms/ArtworkImage.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QImage>
#include <QTest>

namespace {

// Counts the pixels of an image region that are drawn (not transparent).
int Drawn(const QImage& image, const QRect& area) {
  int n = 0;
  // QRect's bottom() and right() are the last row and column inside the area, hence <=. An area 16
  // wide that starts at 16 covers columns 16 to 31.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) ++n;
  return n;
}

// Counts a pixel just when it is fully opaque, and masks off the top byte on both sides, so
// callers can pass a plain 0x808080 without an alpha value.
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
    // The temporary from toLatin1() lives until the end of the whole expression, so the pointer is
    // valid during the call.
    const QPixmap pixmap = ArtworkPixmap(name.toLatin1().constData());
    QCOMPARE(pixmap.size(), size);
  }

  // Every picture is drawn again at twice its size for screens of two device
  // pixels per pixel: a drawing of its own, not the small one doubled.
  void picturesAreDrawnAgainAtTwiceTheSize_data() { picturesHaveTheirSizes_data(); }
  void picturesAreDrawnAgainAtTwiceTheSize() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QImage once = ArtworkPicture(qPrintable(name));
    const QImage twice = ArtworkPicture(qPrintable(name.chopped(4) + QStringLiteral("@2x.raw")));
    QCOMPARE(twice.size(), size * 2);
    // The fast transformation repeats pixels without smoothing. A large picture made by plain
    // doubling would therefore equal this one and fail the next check.
    const QImage doubled = once.scaled(size * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QVERIFY(twice.convertToFormat(QImage::Format_ARGB32) != doubled.convertToFormat(QImage::Format_ARGB32));
  }

  // A two-image glyph: the enabled image is black, the disabled one grey
  // with a white highlight, both the same shape.
  void glyphsHoldAnEnabledAndADisabledImage() {
    for (const char* name : {artwork::kLeft, artwork::kRight, artwork::kUp, artwork::kDown}) {
      const QImage strip = ArtworkPixmap(name).toImage().convertToFormat(QImage::Format_ARGB32);
      // The strip is 32 by 16: the enabled image fills columns 0 to 15, the disabled one columns
      // 16 to 31.
      const QRect enabled(0, 0, 16, 16);
      const QRect disabled(16, 0, 16, 16);
      // At least 30 of the 256 pixels must be drawn, so a blank or nearly blank glyph fails.
      QVERIFY2(Drawn(strip, enabled) >= 30, name);
      QVERIFY2(HasColour(strip, enabled, 0x000000), name);
      // The checks for absent colours catch a strip with its halves swapped, or one whose disabled
      // image is just a copy.
      QVERIFY2(!HasColour(strip, enabled, 0x808080), name);
      QVERIFY2(HasColour(strip, disabled, 0x808080), name);
      QVERIFY2(HasColour(strip, disabled, 0xFFFFFF), name);
      QVERIFY2(!HasColour(strip, disabled, 0x000000), name);
    }
    // Left and right point different ways.
    const QImage left = ArtworkPixmap(artwork::kLeft).toImage();
    const QImage right = ArtworkPixmap(artwork::kRight).toImage();
    // The enabled halves must be exact mirror images from left to right, so a change to one arrow
    // needs the same change in the other.
    QCOMPARE(left.copy(0, 0, 16, 16), right.copy(0, 0, 16, 16).mirrored(true, false));
  }

  void theAboutPictureIsTrueColour() {
    const QImage about = ArtworkPixmap(artwork::kAbout).toImage();
    QVERIFY(!about.hasAlphaChannel());
    QSet<QRgb> colours;
    for (int y = 0; y < about.height(); ++y)
      for (int x = 0; x < about.width(); ++x) colours.insert(about.pixel(x, y));
    // An 8-bit palette holds at most 256 colours, so a higher count shows that the picture was not
    // reduced to one.
    QVERIFY2(colours.size() > 256, qPrintable(QString::number(colours.size())));
  }

  void theProgramIconHasBothSizes() {
    const QIcon icon = ProgramIcon();
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
    QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
    QVERIFY(icon.availableSizes().contains(QSize(64, 64)));
    // An unknown name gives a null pixmap, which a caller can test for.
    QVERIFY(ArtworkPixmap(":/artwork/none.raw").isNull());
  }

  // The program shows, pixel for pixel, what the PNG the build drew reads as
  // (the same PNGs become the installed icons).
  void everyPictureHoldsThePixelsOfItsPng() {
    // Names are read from the resources themselves, so a picture added later is checked without a
    // change here.
    const QStringList names = QDir(QStringLiteral(":/artwork")).entryList(QDir::Files);
    // Without a lower limit, an empty listing would pass, because the loop below would not run at
    // all.
    QVERIFY(names.size() >= 40);
    for (const QString& name : names) {
      QVERIFY2(name.endsWith(QLatin1String(".raw")), qPrintable(name));
      // The macro is a string literal joined to "/" by the compiler. The resource name.raw is
      // matched with name.png in that directory.
      const QImage png(QStringLiteral(KD_ARTWORK_DIR "/") + name.chopped(4) + QStringLiteral(".png"));
      QVERIFY2(!png.isNull(), qPrintable(name));
      const QImage shown = ArtworkPicture(qPrintable(QStringLiteral(":/artwork/") + name));
      QCOMPARE(shown.size(), png.size());
      // Checked on its own because the conversion to ARGB32 below would hide an alpha channel lost
      // or gained on a picture that is opaque throughout.
      QCOMPARE(shown.hasAlphaChannel(), png.hasAlphaChannel());
      QVERIFY2(shown.convertToFormat(QImage::Format_ARGB32) == png.convertToFormat(QImage::Format_ARGB32),
               qPrintable(name));
    }
  }

  // Bytes that are not a whole picture of the artwork form read as no picture.
  void damagedPicturesReadAsNone_data() {
    QTest::addColumn<QByteArray>("bytes");
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 128));
    const QByteArray good = EncodeArtworkImage(image);
    // Returns a copy of the good bytes with one 32-bit header word replaced. The call to data()
    // detaches the copy, so the original stays whole for the next row. Words 0 to 4 stand for the
    // magic, width, height, format and bytes per line.
    const auto with = [&good](int word, uint32_t value) {
      QByteArray bytes = good;
      std::memcpy(bytes.data() + word * 4, &value, 4);
      return bytes;
    };
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header cut short") << good.left(12);
    QTest::newRow("last row cut short") << good.chopped(1);
    QTest::newRow("a byte too many") << good + QByteArray(1, '\0');
    QTest::newRow("wrong magic") << with(0, 0x474E5089U);
    QTest::newRow("no width") << with(1, 0);
    // One more than the largest side allowed, so it tests the limit itself.
    QTest::newRow("too wide") << with(1, uint32_t(kArtworkMaxSide) + 1);
    // The image has 2 rows, so a header that claims 3 asks for more bytes than follow it.
    QTest::newRow("height beyond the rows") << with(2, 3);
    QTest::newRow("palette format") << with(3, QImage::Format_Indexed8);
    QTest::newRow("unknown format") << with(3, 999);
    // A width of 3 at four bytes a pixel makes 12 bytes a line; 16 does not fit that.
    QTest::newRow("line not four bytes a pixel") << with(4, 16);
  }
  void damagedPicturesReadAsNone() {
    QFETCH(QByteArray, bytes);
    QVERIFY(DecodeArtworkImage(bytes.constData(), bytes.size()).isNull());
  }

  void picturesOfEveryFormKeepTheirPixels() {
    QImage argb(5, 3, QImage::Format_ARGB32);
    argb.fill(qRgba(200, 100, 50, 77));
    // Transparent, but with a colour of its own. A premultiplied format would turn 1, 2, 3 into 0
    // at alpha 0, so this pixel shows that the colour survives.
    argb.setPixel(4, 2, qRgba(1, 2, 3, 0));
    QImage rgb(2, 7, QImage::Format_RGB32);
    rgb.fill(qRgb(9, 8, 7));
    QImage palette(4, 4, QImage::Format_Indexed8);
    // The second entry is partly transparent, which gives the palette image an alpha channel that
    // has to come back. As the decoder refuses the palette format, such an image must be stored in
    // another one.
    palette.setColorTable({qRgb(255, 0, 0), qRgba(0, 0, 255, 40)});
    palette.fill(0);
    palette.setPixel(1, 1, 1);
    for (const QImage& image : {argb, rgb, palette}) {
      const QByteArray bytes = EncodeArtworkImage(image);
      const QImage read = DecodeArtworkImage(bytes.constData(), bytes.size());
      QCOMPARE(read.size(), image.size());
      QCOMPARE(read.hasAlphaChannel(), image.hasAlphaChannel());
      QVERIFY(read.convertToFormat(QImage::Format_ARGB32) == image.convertToFormat(QImage::Format_ARGB32));
    }
    // Read from bytes that lie one off QImage's alignment.
    const QByteArray bytes = QByteArray(1, 'x') + EncodeArtworkImage(argb);
    // The leading byte moves the picture to an odd offset, and the length is one less to match.
    // There is no conversion here: QImage's comparison includes the format, so that has to be kept
    // too.
    QVERIFY(DecodeArtworkImage(bytes.constData() + 1, bytes.size() - 1) == argb);
  }
};

KD_TEST(ArtworkTest)
#include "ArtworkTest.moc"
