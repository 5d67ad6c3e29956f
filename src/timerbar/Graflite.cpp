/*
 * Paints a lamp from a bitmap whose name is put together from colour, size and lit state. A setter
 * that changes one of these repaints at once, and paintEvent derives the name anew, so no name has
 * to be kept in step with the state. The first lamp made also installs the factory that describes
 * lamps to screen readers.
 */
#include "timerbar/Graflite.h"

#include "platform/forms/Artwork.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Indexed by TActiveLight, so the order must follow the enum; the strings, spelling included, are
// parts of the bitmap names.
const char* const kColourNames[] = {"RED", "BLUE", "GREEN", "YELLOW", "MANGENTA", "GRAY", "CYAN", "WHITE"};

}  // namespace

namespace {

// A screen reader hears what the lamp stands for (its hint) and whether it
// is lit.
class TLightAccessible final : public QAccessibleWidget {
 public:
  explicit TLightAccessible(TGraphicLight* light) : QAccessibleWidget(light, QAccessible::Indicator) {}
  QString text(QAccessible::Text t) const override {
    const auto* light = static_cast<const TGraphicLight*>(widget());
    if (t == QAccessible::Name) {
      return light->accessibleName().isEmpty() ? light->Hint() : light->accessibleName();
    }
    if (t == QAccessible::Description) {
      // Gray counts as off even when DarkLite is false.
      return light->DarkLite() || light->ActiveLight() == TGraphicLight::alGray ? QStringLiteral("off")
                                                                                : QStringLiteral("lit");
    }
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* LightAccessible(const QString& key, QObject* object) {
  auto* light = qobject_cast<TGraphicLight*>(object);
  return key == QLatin1String("TGraphicLight") && light != nullptr ? new TLightAccessible(light) : nullptr;
}

}  // namespace

TGraphicLight::TGraphicLight(QWidget* parent) : QWidget(parent) {
  static const bool installed = [] {
    QAccessible::installFactory(LightAccessible);
    return true;
  }();
  (void)installed;
  resize(17, 17);
  // The field starts as true, so this call does change it and the lamp begins lit.
  setDarkLite(false);
}

void TGraphicLight::setActiveLight(TActiveLight value) {
  if (value == activeLight_) {
    return;
  }
  activeLight_ = value;
  repaint();
}

void TGraphicLight::setDarkLite(bool value) {
  if (value == darkLite_) {
    return;
  }
  darkLite_ = value;
  repaint();
}

void TGraphicLight::setHeavyLite(bool value) {
  if (value == heavyLite_) {
    return;
  }
  heavyLite_ = value;
  repaint();
}

// For alRed the four names are RED, DARK_RED, RED_LITE and DARK_RED_LITE. The large dark white
// lamp breaks the pattern; the small one keeps it as DARK_WHITE_LITE.
QString TGraphicLight::BitmapName(TActiveLight light, bool heavyLite, bool darkLite) {
  const QString colour = QString::fromLatin1(kColourNames[light]);
  if (heavyLite) {
    return (darkLite ? QStringLiteral("DARK_") : QString()) + colour + QStringLiteral("_LITE");
  }
  if (darkLite) {
    // The dark large white lamp has a name of its own.
    return light == alWhite ? QStringLiteral("BLACK") : QStringLiteral("DARK_") + colour;
  }
  return colour;
}

QString TGraphicLight::BitmapName() const { return BitmapName(activeLight_, heavyLite_, darkLite_); }

void TGraphicLight::paintEvent(QPaintEvent* /*event*/) {
  // A blinking lamp paints twice a second: each bitmap is read once and kept.
  static QHash<QString, QPixmap> loaded;
  const QString name = BitmapName();
  auto it = loaded.constFind(name);
  if (it == loaded.constEnd()) {
    // The cache is keyed by name and shared by the lamps, so two in the same state use one pixmap.
    it = loaded.insert(name, LoadBitmap(name));
  }
  QPainter canvas(this);
  canvas.drawPixmap(1, 1, *it);
}

void TGraphicLight::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  // A press that is dragged off the lamp before the release does not count as a click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick) {
    OnClick(this);
  }
}
