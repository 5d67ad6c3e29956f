#include "platform/forms/Artwork.h"

#include "platform/forms/ArtworkImage.h"

#include <QGuiApplication>
#include <QImage>
#include <QResource>
#include <QString>

#include <map>
#include <string>
#include <string_view>

namespace {

// Each picture is read once: the program icon alone is asked for by the
// application object and by the toolbar's form.
const QImage& ReadPicture(const char* name) {
  static std::map<std::string, QImage, std::less<>> read;
  auto it = read.find(std::string_view(name));
  if (it == read.end()) {
    const QResource resource(QString::fromLatin1(name));
    // Stored unpacked (tools/artwork), so this is the compiled-in bytes themselves.
    const QByteArray bytes = resource.isValid() ? resource.uncompressedData() : QByteArray();
    it = read.emplace(name, DecodeArtworkImage(bytes.constData(), bytes.size())).first;
  }
  return it->second;
}

QPixmap ReadPixmap(const char* name) { return QPixmap::fromImage(ReadPicture(name)); }

// The picture drawn at twice the size, for screens of more than one device
// pixel per pixel ("left.raw" -> "left@2x.raw").
QPixmap ReadPixmap2x(const char* name) {
  const std::string_view plain(name);
  const std::string twice = std::string(plain.substr(0, plain.size() - 4)) + "@2x.raw";
  QPixmap pixmap = ReadPixmap(twice.c_str());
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
    QPixmap twice = ReadPixmap2x(name);
    if (!twice.isNull()) {
      return twice;
    }
  }
  return ReadPixmap(name);
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  for (const char* name : {artwork::kIcon32, artwork::kIcon16}) {
    icon.addPixmap(ReadPixmap(name));
    icon.addPixmap(ReadPixmap2x(name));
  }
  return icon;
}

QPixmap ArtworkPixmap(const char* name) { return ReadArt(name); }

QImage ArtworkPicture(const char* name) { return ReadPicture(name); }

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
  return ReadArt(qPrintable(QString::fromLatin1(artwork::kBitmapPrefix) + name + QStringLiteral(".raw")));
}
