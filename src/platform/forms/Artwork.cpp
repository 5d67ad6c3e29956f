#include "platform/forms/Artwork.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <map>
#include <string>
#include <string_view>

namespace {

// Our artwork is PNG, and we say so: a reader left to find the format itself
// first loads every image format plug-in installed to ask each of them, which
// costs more than the rest of the start-up's drawing.
// Each picture is decoded once: the program icon alone is asked for by the
// application object and by the toolbar's form.
QPixmap ReadPng(const char* name) {
  static std::map<std::string, QImage, std::less<>> decoded;
  auto it = decoded.find(std::string_view(name));
  if (it == decoded.end()) {
    QImageReader reader(QString::fromLatin1(name), "png");
    reader.setAutoDetectImageFormat(false);
    it = decoded.emplace(name, reader.read()).first;
  }
  return QPixmap::fromImage(it->second);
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
