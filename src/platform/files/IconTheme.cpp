#include "platform/files/IconTheme.h"

#include "platform/base/RegularFile.h"
#include "platform/base/XdgDirs.h"
#include "platform/files/FileIcons.h"
#include "platform/files/IconsImage.h"
#include "platform/files/KeyFile.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QStringDecoder>
#include <QtEndian>

#include <optional>

namespace {

constexpr qint64 kMaxSettingsBytes = 1 << 20;
const QString kHicolor = QStringLiteral("hicolor");

// The bytes of an XSETTINGS property, read with bounds everywhere.
class TXSettingsReader {
 public:
  explicit TXSettingsReader(const QByteArray& bytes) : bytes_(bytes) {}

  bool Card8(uint8_t& out) {
    if (pos_ >= bytes_.size()) return false;
    out = uint8_t(bytes_[pos_++]);
    return true;
  }
  bool Card16(uint16_t& out) { return Field(out); }
  bool Card32(uint32_t& out) { return Field(out); }
  bool Skip(uint64_t n) {
    if (n > uint64_t(bytes_.size() - pos_)) return false;
    pos_ += qsizetype(n);
    return true;
  }
  // `n` bytes, then padding to a multiple of four.
  bool Bytes(uint64_t n, QByteArray& out) {
    if (n > uint64_t(bytes_.size() - pos_)) return false;
    out = bytes_.mid(pos_, qsizetype(n));
    pos_ += qsizetype(n);
    return Skip((4 - n % 4) % 4);
  }
  void SetBigEndian(bool big) { big_ = big; }

 private:
  template <typename T>
  bool Field(T& out) {
    if (qsizetype(sizeof(T)) > bytes_.size() - pos_) return false;
    const auto* p = reinterpret_cast<const uchar*>(bytes_.constData() + pos_);
    out = big_ ? qFromBigEndian<T>(p) : qFromLittleEndian<T>(p);
    pos_ += qsizetype(sizeof(T));
    return true;
  }

  const QByteArray& bytes_;
  qsizetype pos_ = 0;
  bool big_ = false;
};

std::optional<QString> SettingValue(const QString& path, QStringView group, const QString& key) {
  const std::optional<QByteArray> bytes = ReadRegularFile(path, kMaxSettingsBytes);
  if (!bytes) {
    return std::nullopt;
  }
  const std::optional<TKeyFileGroup> keys = ParseKeyFileGroup(*bytes, group);
  if (!keys) {
    return std::nullopt;
  }
  const auto it = keys->find(key);
  if (it == keys->end() || it->second.isEmpty()) {
    return std::nullopt;
  }
  return it->second;
}

// A theme name is one folder's name.
bool IsPlainName(const QString& name) {
  return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") && name != QLatin1String("..");
}

bool HasGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

QImage FromTheme(const QString& name, int pixels) {
  if (!HasGui()) {
    return {};
  }
  const QIcon icon = QIcon::fromTheme(name);
  if (icon.isNull()) {
    return {};
  }
  // Asked at one device pixel per pixel, Qt gives the theme's image closest
  // to that size, never larger; a smaller one is scaled up here.
  const QImage image = icon.pixmap(QSize(pixels, pixels), 1.0).toImage();
  return image.isNull() ? QImage() : ToIconSize(image, pixels);
}

QImage FromPixmaps(const QString& name, int pixels) {
  for (const QString& dir : PixmapsDirs()) {
    for (const char* ext : {".png", ".svg", ".xpm"}) {
      const QString file = dir + u'/' + name + QLatin1String(ext);
      if (QFileInfo(file).isFile()) {
        const QImage image = FileIcon(file, 0, pixels);
        if (!image.isNull()) {
          return image;
        }
      }
    }
  }
  return {};
}

}  // namespace

QStringList IconThemeSearchPaths() {
  QStringList paths{XdgDataHome() + QLatin1String("/icons"), QDir::homePath() + QLatin1String("/.icons")};
  for (const QString& dir : XdgDataDirs()) {
    paths << dir + QLatin1String("/icons");
  }
  paths.removeDuplicates();
  return paths;
}

QStringList PixmapsDirs() {
  QStringList dirs;
  for (const QString& dir : XdgDataDirs()) {
    dirs << dir + QLatin1String("/pixmaps");
  }
  return dirs;
}

bool IsIconThemeInstalled(const QString& name) {
  if (!IsPlainName(name)) {
    return false;
  }
  for (const QString& dir : IconThemeSearchPaths()) {
    if (QFileInfo(dir + u'/' + name + QLatin1String("/index.theme")).isFile()) {
      return true;
    }
  }
  return false;
}

QString XSettingsIconThemeName(const QByteArray& settings) {
  // Byte order, three unused bytes, serial, count; then each setting: type,
  // an unused byte, the name (length, bytes padded to four), the serial of
  // its last change, and its value (integer 4 bytes, string length and
  // padded bytes, colour 8 bytes).
  TXSettingsReader in(settings);
  uint8_t order = 0;
  uint32_t serial = 0;
  uint32_t count = 0;
  if (!in.Card8(order) || order > 1) {
    return {};
  }
  in.SetBigEndian(order == 1);
  if (!in.Skip(3) || !in.Card32(serial) || !in.Card32(count)) {
    return {};
  }
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t type = 0;
    uint16_t nameLength = 0;
    QByteArray name;
    uint32_t changed = 0;
    if (!in.Card8(type) || !in.Skip(1) || !in.Card16(nameLength) || !in.Bytes(nameLength, name) ||
        !in.Card32(changed)) {
      return {};
    }
    if (type == 0) {
      if (!in.Skip(4)) return {};
    } else if (type == 1) {
      uint32_t length = 0;
      QByteArray value;
      if (!in.Card32(length) || !in.Bytes(length, value)) {
        return {};
      }
      if (name == "Net/IconThemeName") {
        // A name that is not UTF-8 names no theme folder anyone installed.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8.decode(value);
        return utf8.hasError() ? QString() : decoded;
      }
    } else if (type == 2) {
      if (!in.Skip(8)) return {};
    } else {
      return {};  // an unknown type leaves its length unknown
    }
  }
  return {};
}

QString GtkIconThemeName() {
  for (const QString& dir : {XdgConfigHome(), QStringLiteral("/etc")}) {
    const std::optional<QString> name = SettingValue(dir + QLatin1String("/gtk-3.0/settings.ini"),
                                                     u"Settings", QStringLiteral("gtk-icon-theme-name"));
    if (name) {
      return *name;
    }
  }
  return {};
}

QString KdeIconThemeName() {
  QStringList dirs{XdgConfigHome()};
  dirs << XdgConfigDirs();
  for (const QString& dir : dirs) {
    const std::optional<QString> name =
        SettingValue(dir + QLatin1String("/kdeglobals"), u"Icons", QStringLiteral("Theme"));
    if (name) {
      return *name;
    }
  }
  return {};
}

QString ChooseIconTheme(const QString& qtTheme, const QString& xsettingsTheme) {
  if (qtTheme != kHicolor && IsIconThemeInstalled(qtTheme)) {
    return qtTheme;
  }
  for (const QString& name : {xsettingsTheme, GtkIconThemeName(), KdeIconThemeName(),
                              QStringLiteral("Adwaita"), QStringLiteral("breeze")}) {
    if (IsIconThemeInstalled(name)) {
      return name;
    }
  }
  return kHicolor;
}

void SetUpIconTheme(const QString& xsettingsTheme) {
  static const QString platformTheme = QIcon::themeName();
  QStringList paths = IconThemeSearchPaths();
  paths << QStringLiteral(":/icons");  // where Qt looks for themes built into a program
  QIcon::setThemeSearchPaths(paths);
  QIcon::setFallbackSearchPaths(PixmapsDirs());
  QIcon::setFallbackThemeName(kHicolor);
  QIcon::setThemeName(ChooseIconTheme(platformTheme, xsettingsTheme));
}

QImage ThemeIcon(const QString& name, int pixels) {
  if (!IsPlainName(name) || pixels <= 0) {
    return {};
  }
  QImage image = FromTheme(name, pixels);
  if (image.isNull()) {
    // Older programs put their icons only into the pixmaps folders, and
    // some in formats the theme engine does not read there (XPM).
    image = FromPixmaps(name, pixels);
  }
  if (image.isNull()) {
    // Some entries name their icon with its file's extension.
    for (const char* ext : {".png", ".svg", ".xpm"}) {
      if (name.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) {
        const QString bare = name.chopped(4);
        image = FromTheme(bare, pixels);
        if (image.isNull()) {
          image = FromPixmaps(bare, pixels);
        }
        break;
      }
    }
  }
  return image;
}
