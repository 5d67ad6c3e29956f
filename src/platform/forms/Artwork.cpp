#include "platform/forms/Artwork.h"

#include <QGuiApplication>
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

// The picture drawn at twice the size, for screens of more than one device
// pixel per pixel ("left.png" -> "left@2x.png").
QPixmap ReadPng2x(const char* name) {
  const std::string_view plain(name);
  const std::string twice = std::string(plain.substr(0, plain.size() - 4)) + "@2x.png";
  QPixmap pixmap = ReadPng(twice.c_str());
  pixmap.setDevicePixelRatio(2.0);
  return pixmap;
}

qreal ScreenRatio() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr ? qGuiApp->devicePixelRatio()
                                                                                 : 1.0;
}

// The picture for the screen: drawn at its device pixel ratio where that is
// more than one (Qt scales the larger drawing for ratios between), else as
// drawn for one.
QPixmap ReadArt(const char* name) {
  if (ScreenRatio() > 1.0) {
    QPixmap twice = ReadPng2x(name);
    if (!twice.isNull()) {
      return twice;
    }
  }
  return ReadPng(name);
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  for (const char* name : {artwork::kIcon32, artwork::kIcon16}) {
    icon.addPixmap(ReadPng(name));
    icon.addPixmap(ReadPng2x(name));
  }
  return icon;
}

QPixmap ArtworkPixmap(const char* name) { return ReadArt(name); }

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
  return ReadArt(qPrintable(QString::fromLatin1(artwork::kBitmapPrefix) + name + QStringLiteral(".png")));
}
