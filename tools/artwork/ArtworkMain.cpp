// Draws the program's artwork into a directory, with the resource file that
// lists it:  kd_artwork <directory> [--sheet <preview.png>]
// Each picture is written as PNG and, for compiling into the program, in the
// artwork form (platform/forms/ArtworkImage.h) as "<name>.raw".
#include "Drawings.h"

#include "platform/forms/ArtworkImage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSaveFile>

#include <cstdio>

namespace {

bool WriteIfChanged(const QString& path, const QByteArray& bytes) {
  QFile old(path);
  if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes) {
    return true;  // same bytes: leave the time stamp, so nothing rebuilds
  }
  QSaveFile out(path);
  return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// "left@2x.png" -> "left@2x.raw".
QString RawFileName(const QString& png) { return png.chopped(4) + QStringLiteral(".raw"); }

// Every picture enlarged four times on a silver sheet, to look at.
QImage Sheet() {
  constexpr int kZoom = 4;
  int width = 8;
  int height = 0;
  for (const TDrawing& d : Drawings()) {
    const QImage image = d.draw(1);
    width += image.width() * kZoom + 8;
    height = std::max(height, image.height() * kZoom);
  }
  QImage sheet(width, height + 16, QImage::Format_RGB32);
  sheet.fill(QColor(192, 192, 192));
  QPainter p(&sheet);
  int x = 8;
  for (const TDrawing& d : Drawings()) {
    const QImage image = d.draw(1);
    p.drawImage(QRect(x, 8, image.width() * kZoom, image.height() * kZoom), image);
    x += image.width() * kZoom + 8;
  }
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  // Fonts need a GUI application; no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: kd_artwork <directory> [--sheet <preview.png>]\n");
    return 2;
  }
  const QString dir = args.at(1);
  if (!QDir().mkpath(dir)) {
    std::fprintf(stderr, "kd_artwork: cannot make %s\n", qPrintable(dir));
    return 1;
  }
  QByteArray qrc = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/artwork\">\n";
  for (const TDrawing& d : Drawings()) {
    for (int scale : kArtworkScales) {
      const QString file = ScaledFileName(d.file, scale);
      const QByteArray png = Png(d.draw(scale));
      // What the program shows is what this PNG reads as.
      const QByteArray raw = EncodeArtworkImage(QImage::fromData(png, "PNG"));
      if (raw.isEmpty() || !WriteIfChanged(dir + QLatin1Char('/') + file, png) ||
          !WriteIfChanged(dir + QLatin1Char('/') + RawFileName(file), raw)) {
        std::fprintf(stderr, "kd_artwork: cannot write %s\n", qPrintable(file));
        return 1;
      }
      qrc += "  <file>" + RawFileName(file).toUtf8() + "</file>\n";
    }
  }
  // The program's icon at the icon theme's other sizes, for installing.
  for (int side : {24, 48, 64, 128, 256}) {
    const QString file = QStringLiteral("kelpdock%1.png").arg(side);
    if (!WriteIfChanged(dir + QLatin1Char('/') + file, Png(ProgramIconAt(side)))) {
      std::fprintf(stderr, "kd_artwork: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  qrc += "</qresource>\n</RCC>\n";
  if (!WriteIfChanged(dir + QStringLiteral("/artwork.qrc"), qrc)) {
    std::fprintf(stderr, "kd_artwork: cannot write artwork.qrc\n");
    return 1;
  }
  const int sheet = static_cast<int>(args.indexOf(QStringLiteral("--sheet")));
  if (sheet > 0 && sheet + 1 < args.size()) {
    Sheet().save(args.at(sheet + 1), "PNG");
  }
  return 0;
}
