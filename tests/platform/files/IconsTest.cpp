/*
 * Feeds icon files, plain pictures and files without icons to ExtractIconCount and ExtractIcon.
 * Most tests write a small generated file into the shared scratch folder and then check the count,
 * the size and a few pixels of what comes back. The pictures are mostly one flat colour per image,
 * so a single pixel tells which image was chosen. Spoiled and truncated files must yield no icon
 * or a null image instead of a crash or a hang.
 */
#include "app/SharedState.h"
#include "platform/files/Icons.h"
#include "support/TestRegistry.h"

#include "IconsChecks.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

#include <sys/stat.h>

using fixture::Dib;
using fixture::Ico;
using fixture::Png;
using fixture::Solid;
using fixture::TImg;

// Lets a whole list of images travel as one column of a test table, from addColumn to QFETCH.
Q_DECLARE_METATYPE(QList<fixture::TImg>)

using fixture::kBlue;
using fixture::kGreen;
using fixture::kRed;

// Icon files and plain images as icon sources, and files that hold no icon.
class IconsTest : public QObject {
  Q_OBJECT

  fixture::TFixtureDir dir_;

  QString Store(const QString& name, const QByteArray& bytes) { return dir_.Store(name, bytes); }

 private Q_SLOTS:
  // Qt Test calls this before each test function and again for each row of its table, but the
  // _data functions run ahead of it.
  void init() { InitSharedState(); }

  void icoChoosesTheImageThatSuits32_data() {
    QTest::addColumn<QList<TImg>>("images");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("exact size among others")
        << QList<TImg>{Dib(Solid(16, kRed), 4), Dib(Solid(32, kGreen), 4), Dib(Solid(48, kBlue), 32)}
        << kGreen;
    QTest::newRow("deeper colour at the same size")
        << QList<TImg>{Dib(Solid(32, kRed), 4), Dib(Solid(32, kGreen), 32), Dib(Solid(32, kBlue), 8)}
        << kGreen;
    QTest::newRow("PNG counts as true colour")
        << QList<TImg>{Dib(Solid(32, kRed), 8), Png(Solid(32, kGreen))} << kGreen;
    // The 64 is the smallest image that is at least 32, and it wins with 4 bits against two 32-bit
    // ones: size is settled before depth.
    QTest::newRow("larger rather than smaller")
        << QList<TImg>{Dib(Solid(16, kRed), 32), Dib(Solid(64, kGreen), 4), Dib(Solid(256, kBlue), 32)}
        << kGreen;
    // With nothing as large as 32, the 24 beats the 16 in spite of its lower depth.
    QTest::newRow("largest of the smaller ones")
        << QList<TImg>{Dib(Solid(16, kRed), 32), Dib(Solid(24, kGreen), 4)} << kGreen;
    // Judged by its header this 32-bit image is the best match, yet its pixels alone need 32 * 32
    // * 4 = 4096 bytes. The failure therefore shows only on decoding, and the reader must then go
    // on to the next candidate.
    TImg broken = Dib(Solid(32, kRed), 32);
    broken.bytes.truncate(200);  // header intact, pixels missing
    QTest::newRow("a broken best image falls back to the next")
        << QList<TImg>{broken, Dib(Solid(32, kGreen), 4)} << kGreen;
  }

  void icoChoosesTheImageThatSuits32() {
    QFETCH(QList<TImg>, images);
    QFETCH(QRgb, expected);
    const QString path = Store("choice.ico", Ico(images));
    QCOMPARE(ExtractIconCount(path), 1);
    const QImage icon = ExtractIcon(path, 0);
    QCOMPARE(icon.size(), QSize(32, 32));
    QCOMPARE(icon.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(icon.pixel(16, 16), expected);
    // The corner catches an image that was centred in the square without being scaled to fill it.
    QCOMPARE(icon.pixel(0, 31), expected);
    QVERIFY(ExtractIcon(path, 1).isNull());
    QVERIFY(ExtractIcon(path, -1).isNull());
  }

  // A screen with more device pixels asks for more: the image at that size,
  // else the smallest larger one (a PNG-compressed 256 one too), shrunk
  // smoothly, else the largest, grown.
  void iconsComeAtTheSizeAsked_data() {
    QTest::addColumn<QList<TImg>>("images");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QRgb>("expected");
    const QList<TImg> both{Dib(Solid(32, kRed), 32), Dib(Solid(64, kGreen), 32)};
    QTest::newRow("32 of 32 and 64") << both << 32 << kRed;
    QTest::newRow("64 of 32 and 64") << both << 64 << kGreen;
    QTest::newRow("48 from the 64") << both << 48 << kGreen;
    // Neither 32 nor 48 reaches 64, so the 256 is taken and shrunk.
    QTest::newRow("64 from a PNG 256")
        << QList<TImg>{Dib(Solid(32, kRed), 32), Dib(Solid(48, kBlue), 8), Png(Solid(256, kGreen))} << 64
        << kGreen;
    QTest::newRow("64 grown from the only 32") << QList<TImg>{Dib(Solid(32, kRed), 4)} << 64 << kRed;
  }

  void iconsComeAtTheSizeAsked() {
    QFETCH(QList<TImg>, images);
    QFETCH(int, pixels);
    QFETCH(QRgb, expected);
    const QString path = Store("sizes.ico", Ico(images));
    const QImage icon = ExtractIcon(path, 0, pixels);
    QCOMPARE(icon.size(), QSize(pixels, pixels));
    QCOMPARE(icon.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(icon.pixel(pixels / 2, pixels / 2), expected);
    QCOMPARE(icon.pixel(0, pixels - 1), expected);
  }

  // A 32-pixel image with a sharp edge, grown to 64, is smoothed rather than
  // doubled pixel for pixel; at the system size a 16-pixel one stays crisp.
  void growingIsSmoothExceptToTheSystemSize() {
    QImage stripes(32, 32, QImage::Format_ARGB32);
    for (int x = 0; x < 32; ++x) {
      for (int y = 0; y < 32; ++y) stripes.setPixel(x, y, x % 2 == 0 ? kRed : kBlue);
    }
    const QImage grown = ExtractIcon(Store("stripes.ico", Ico({Dib(stripes, 32)})), 0, 64);
    // Plain doubling would fill column 31 from source column 15, which is pure blue. Smoothing
    // mixes in the red of a neighbouring column, so neither pure colour may appear.
    QVERIFY(grown.pixel(31, 10) != kRed && grown.pixel(31, 10) != kBlue);
    const QImage small = ExtractIcon(Store("small.ico", Ico({Dib(stripes.copy(0, 0, 16, 16), 32)})), 0);
    // Doubled without smoothing, source column 0 covers columns 0 and 1, and source column 1
    // starts at column 2.
    QCOMPARE(small.pixel(0, 0), kRed);
    QCOMPARE(small.pixel(1, 0), kRed);
    QCOMPARE(small.pixel(2, 0), kBlue);
  }

  // Every depth keeps its colours, and the AND mask (or the alpha channel)
  // makes the right half transparent.
  void everyDepthKeepsColourAndTransparency_data() {
    QTest::addColumn<TImg>("image");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("1 bit") << Dib(Solid(32, 0xFFFFFFFF, true), 1) << QRgb(0xFFFFFFFF);
    QTest::newRow("4 bits") << Dib(Solid(32, 0xFF808000, true), 4) << QRgb(0xFF808000);
    QTest::newRow("8 bits") << Dib(Solid(32, 0xFF00FFFF, true), 8) << QRgb(0xFF00FFFF);
    // Full and empty channels survive being stored in five bits; a value such as 0x12 in the next
    // row would come back changed.
    QTest::newRow("16 bits") << Dib(Solid(32, 0xFFFF0000, true), 16) << QRgb(0xFFFF0000);
    QTest::newRow("24 bits") << Dib(Solid(32, 0xFF123456, true), 24) << QRgb(0xFF123456);
    QTest::newRow("32 bits, alpha") << Dib(Solid(32, 0xFF654321, true), 32) << QRgb(0xFF654321);
    // If the alpha channel were believed here, the whole icon would be invisible. When it is zero
    // throughout, the AND mask has to decide.
    QTest::newRow("32 bits, zero alpha uses mask")
        << Dib(Solid(32, 0xFF654321, true), 32, true) << QRgb(0xFF654321);
    QTest::newRow("PNG") << Png(Solid(32, 0xFF0000FF, true)) << QRgb(0xFF0000FF);
    QTest::newRow("16 x 16 grows to 32") << Dib(Solid(16, 0xFF008080, true), 4) << QRgb(0xFF008080);
  }

  void everyDepthKeepsColourAndTransparency() {
    QFETCH(TImg, image);
    QFETCH(QRgb, colour);
    const QImage icon = ExtractIcon(Store("depth.ico", Ico({image})), 0);
    QCOMPARE(icon.size(), QSize(32, 32));
    // Columns 15 and 16 sit on either side of the edge between the opaque and the clear half, so a
    // shift by one pixel fails. The 16 x 16 row keeps that edge, because its column 8 grows into
    // 16 and 17.
    QCOMPARE(icon.pixel(2, 3), colour);
    QCOMPARE(icon.pixel(15, 30), colour);
    QCOMPARE(qAlpha(icon.pixel(16, 3)), 0);
    QCOMPARE(qAlpha(icon.pixel(31, 30)), 0);
  }

  void semiTransparentAlphaIsKept() {
    QImage image = Solid(32, 0xFF0000FF);
    image.setPixel(5, 5, qRgba(0, 0, 255, 100));
    const QImage icon = ExtractIcon(Store("alpha.ico", Ico({Dib(image, 32)})), 0);
    QCOMPARE(qAlpha(icon.pixel(5, 5)), 100);
    QCOMPARE(icon.pixel(6, 5), QRgb(0xFF0000FF));
  }

  void plainImagesAreOneIcon_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png") << "plain.png" << QByteArray("PNG");
    QTest::newRow("xpm") << "plain.xpm" << QByteArray("XPM");
    // An empty format sends the test to the branch that writes the SVG text by hand.
    QTest::newRow("svg") << "plain.svg" << QByteArray();
    // The name says nothing about the content, so the file must be recognised by its bytes.
    QTest::newRow("png named .dat") << "picture.dat" << QByteArray("PNG");
  }

  void plainImagesAreOneIcon() {
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    const QString path = dir_.FilePath(name);
    if (format.isEmpty()) {
      QVERIFY(fixture::Write(path,
                             "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                             "<rect x='0' y='0' width='50' height='100' fill='#ff0000'/></svg>"));
    } else {
      QVERIFY(Solid(64, kRed, true).save(path, format.constData()));
    }
    QCOMPARE(ExtractIconCount(path), 1);
    const QImage icon = ExtractIcon(path, 0);
    QCOMPARE(icon.size(), QSize(32, 32));
    QCOMPARE(icon.format(), QImage::Format_ARGB32_Premultiplied);
    // Column 4 maps to about 8 of 64 or 12 of 100, inside the red half; column 28 maps to about 56
    // or 87, in the clear half.
    QCOMPARE(icon.pixel(4, 16), kRed);
    QCOMPARE(qAlpha(icon.pixel(28, 16)), 0);
    QVERIFY(ExtractIcon(path, 1).isNull());
  }

  void filesWithoutIcons_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << dir_.FilePath("missing.ico");
    QTest::newRow("empty name") << QString();
    QTest::newRow("directory") << dir_.Path();
    QTest::newRow("Linux executable") << QCoreApplication::applicationFilePath();
    QTest::newRow("empty file") << Store("empty.exe", {});
    QTest::newRow("text") << Store("notes.txt", "just some text\n");
    // The four bytes at 0x3C, where a newer header's offset would be, read 0x01010101, far past
    // the end of these 128 bytes.
    QTest::newRow("DOS program") << Store("dos.exe", QByteArray("MZ") + QByteArray(126, '\x01'));
    QImage bmp = Solid(32, kRed);
    bmp.save(dir_.FilePath("picture.bmp"), "BMP");
    QTest::newRow("other image format") << dir_.FilePath("picture.bmp");
    QTest::newRow("cursor file") << Store("arrow.cur", [] {
      QByteArray b = Ico({Dib(Solid(32, kRed), 4)});
      // Byte 2 holds the type in an icon file header: 1 for icons, 2 for cursors. The rest stays a
      // valid file.
      b[2] = 2;
      return b;
    }());
    // The length is given because the text begins with a zero byte, where a plain C string would
    // end.
    QTest::newRow("icon file without images") << Store("none.ico", QByteArray("\0\0\1\0\0\0", 6));
  }

  void filesWithoutIcons() {
    QFETCH(QString, path);
    QCOMPARE(ExtractIconCount(path), 0);
    QVERIFY(ExtractIcon(path, 0).isNull());
  }

  // Opening a FIFO for reading normally waits until a writer appears, and none ever does here, so
  // a plain blocking open would hang the test.
  void fifoDoesNotBlock() {
    const QString path = dir_.FilePath("pipe.ico");
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QCOMPARE(ExtractIconCount(path), 0);
    QVERIFY(ExtractIcon(path, 0).isNull());
  }

  // Directories and images that claim more than the file holds.
  void hostileIconFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = Ico({Dib(Solid(32, kRed), 8)});
    // Offsets count from a 6-byte file header and one 16-byte directory entry, so the bitmap
    // header starts at 22. Thus 6 + 8 is the image's size, 6 + 12 its offset, and 22 + 4 the
    // bitmap's width.
    auto patched = [&](int at, uint32_t value) {
      QByteArray b = good;
      fixture::Put32(b, at, value);
      return b;
    };
    QTest::newRow("image size of 4 GB") << patched(6 + 8, 0xFFFFFFF0u);
    QTest::newRow("image offset past the end") << patched(6 + 12, 0x7FFFFFFFu);
    QTest::newRow("width of 2^31") << patched(22 + 4, 0x7FFFFFFFu);
    QTest::newRow("negative height") << patched(22 + 8, 0x80000000u);
    QTest::newRow("palette of millions") << patched(22 + 32, 5000000u);
    QTest::newRow("compressed bitmap") << patched(22 + 16, 1u);
    QTest::newRow("truncated pixels") << good.left(good.size() - 300);
    QByteArray png = Ico({Png(Solid(32, kRed))});
    // The width follows 8 bytes of signature, 4 of chunk length and 4 of chunk name. PNG numbers
    // are big-endian, hence the swap.
    fixture::Put32(png, 22 + 16, qToBigEndian(0x00100000u));  // IHDR width 1M
    QTest::newRow("PNG of a million pixels square") << png;
    QByteArray many = good;
    // A directory of 65535 entries would take 6 + 65535 * 16 = 1048566 bytes. The file is refused
    // as a whole, although its first entry is intact.
    fixture::Put16(many, 4, 0xFFFF);
    QTest::newRow("65535 images listed") << many;
  }

  void hostileIconFiles() {
    QFETCH(QByteArray, bytes);
    const QString path = Store("hostile.ico", bytes);
    // Either 0 or 1 will do, since a file may be counted before its image is decoded; extraction
    // has to fail in any case.
    QVERIFY(ExtractIconCount(path) <= 1);
    QVERIFY(ExtractIcon(path, 0).isNull());
  }

  void everyTruncationIsHandled() {
    const QByteArray good = Ico({Dib(Solid(16, kRed), 4), Png(Solid(32, kGreen))});
    // Passing the full size as the limit of the dense part tries each length, not just a sample.
    fixture::CheckEveryCut(dir_, "cut.ico", good, good.size(), 1, 1);
  }
};

KD_TEST(IconsTest)
#include "IconsTest.moc"
