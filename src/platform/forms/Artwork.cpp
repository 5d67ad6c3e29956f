#include "platform/forms/Artwork.h"

#include <QImage>
#include <QImageReader>
#include <QString>

namespace {

// Our artwork is PNG, and we say so: a reader left to find the format itself
// first loads every image format plug-in installed to ask each of them, which
// costs more than the rest of the start-up's drawing.
QPixmap ReadPng(const char* name) {
  QImageReader reader(QString::fromLatin1(name), "png");
  reader.setAutoDetectImageFormat(false);
  return QPixmap::fromImage(reader.read());
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  icon.addPixmap(ReadPng(artwork::kIcon32));
  icon.addPixmap(ReadPng(artwork::kIcon16));
  return icon;
}

QPixmap ArtworkPixmap(const char* name) { return ReadPng(name); }

QPixmap LoadBitmap(const QString& name) {
  // Names are plain words: nothing in them may lead out of the bitmaps.
  for (const QChar c : name) {
    if (!(c.isUpper() || c.isDigit() || c == QLatin1Char('_'))) {
      return {};
    }
  }
  if (name.isEmpty()) {
    return {};
  }
  return ReadPng(qPrintable(QString::fromLatin1(artwork::kBitmapPrefix) + name + QStringLiteral(".png")));
}
