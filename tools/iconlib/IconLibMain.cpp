// Draws the icons of the default icon library and writes each as an .ico
// file (one 32 x 32 image in 16 colours with its mask), plus the resource
// script that lists them in library order. With --sheet it also writes a PNG
// that shows all icons side by side, for looking at them.

#include "Artwork.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QtEndian>

#include <cstdio>

namespace {

int PaletteIndex(QRgb c) {
  for (int i = 0; i < 16; ++i) {
    if (vga::Palette[i] == c) {
      return i;
    }
  }
  return -1;
}

void Add16(QByteArray& b, uint16_t v) {
  char raw[2];
  qToLittleEndian(v, raw);
  b.append(raw, 2);
}

void Add32(QByteArray& b, uint32_t v) {
  char raw[4];
  qToLittleEndian(v, raw);
  b.append(raw, 4);
}

// The image as a 4-bit bitmap with its AND mask; false if it uses a colour
// outside the palette or partial transparency.
bool IconImage(const QImage& image, QByteArray& out) {
  const int side = TCanvas::kSide;
  Add32(out, 40);
  Add32(out, side);
  Add32(out, 2 * side);
  Add16(out, 1);
  Add16(out, 4);
  Add32(out, 0);
  Add32(out, side * side / 2 + side * 4);
  for (int i = 0; i < 4; ++i) {
    Add32(out, 0);
  }
  for (QRgb c : vga::Palette) {
    out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
  }
  QByteArray mask;
  for (int y = side - 1; y >= 0; --y) {
    for (int x = 0; x < side; x += 2) {
      uint8_t pair = 0;
      for (int k = 0; k < 2; ++k) {
        const QRgb c = image.pixel(x + k, y);
        if (qAlpha(c) == 0) {
          continue;  // transparent: colour 0 under a set mask bit
        }
        const int index = PaletteIndex(c);
        if (qAlpha(c) != 255 || index < 0) {
          return false;
        }
        pair |= uint8_t(index << (k == 0 ? 4 : 0));
      }
      out.append(char(pair));
    }
    for (int x = 0; x < side; x += 8) {
      uint8_t bits = 0;
      for (int k = 0; k < 8; ++k) {
        if (qAlpha(image.pixel(x + k, y)) == 0) {
          bits |= uint8_t(0x80 >> k);
        }
      }
      mask.append(char(bits));
    }
  }
  out.append(mask);
  return true;
}

QByteArray IcoFile(const QByteArray& image) {
  QByteArray b;
  Add16(b, 0);
  Add16(b, 1);
  Add16(b, 1);
  b.append(char(TCanvas::kSide)).append(char(TCanvas::kSide)).append(char(16)).append('\0');
  Add16(b, 1);
  Add16(b, 4);
  Add32(b, uint32_t(image.size()));
  Add32(b, 6 + 16);
  return b + image;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// All icons at their own size and four times larger, on the desktop's teal.
QImage ContactSheet(const std::vector<QImage>& icons) {
  const int perRow = 5;
  const int cell = 4 * 32 + 16;
  const int rows = int(icons.size() + perRow - 1) / perRow;
  QImage sheet(perRow * cell, rows * (cell + 40), QImage::Format_ARGB32);
  sheet.fill(QColor(0x00, 0x80, 0x80));
  QPainter p(&sheet);
  for (size_t i = 0; i < icons.size(); ++i) {
    const int x = int(i % perRow) * cell + 8;
    const int y = int(i / perRow) * (cell + 40) + 8;
    p.drawImage(QRect(x, y, 4 * 32, 4 * 32), icons[i]);
    p.drawImage(x + 48, y + 4 * 32 + 6, icons[i]);
  }
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kd_iconlib OUTPUT_DIR [--sheet FILE.png]\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(out.path())) {
    std::fprintf(stderr, "kd_iconlib: cannot create %s\n", argv[1]);
    return 1;
  }
  QString sheetPath;
  if (argc >= 4 && QByteArray(argv[2]) == "--sheet") {
    sheetPath = QString::fromLocal8Bit(argv[3]);
  }

  QByteArray script = "// The default icon library, in library order. Written by kd_iconlib.\n";
  std::vector<QImage> icons;
  int id = 1;
  for (const TArtwork& art : Artworks()) {
    TCanvas canvas;
    art.draw(canvas);
    QByteArray image;
    if (!IconImage(canvas.Image(), image)) {
      std::fprintf(stderr, "kd_iconlib: %s uses a colour outside the palette\n", art.name);
      return 1;
    }
    const QString file = QString::fromLatin1(art.name) + QStringLiteral(".ico");
    if (!WriteFile(out.filePath(file), IcoFile(image))) {
      std::fprintf(stderr, "kd_iconlib: cannot write %s\n", qPrintable(out.filePath(file)));
      return 1;
    }
    script += QByteArray::number(id++) + " ICON \"" + file.toLatin1() + "\"\n";
    icons.push_back(canvas.Image());
  }
  if (!WriteFile(out.filePath(QStringLiteral("kdicolib.rc")), script)) {
    return 1;
  }
  if (!sheetPath.isEmpty() && !ContactSheet(icons).save(sheetPath)) {
    return 1;
  }
  return 0;
}
