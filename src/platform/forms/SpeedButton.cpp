/*
 * Draws a push button from a pixmap, a caption and a frame, and turns mouse, keyboard and screen
 * reader input into the OnClick callback. The setters store a value and ask for a repaint;
 * paintEvent reads that state and works out the layout afresh. down_ links the mouse handlers: a
 * left press sets it, and the release clears it and decides whether Click runs. Click is the one
 * gate to OnClick, so its enabled check covers all three kinds of input.
 */
#include "platform/forms/SpeedButton.h"

#include "platform/forms/Bevels.h"
#include "platform/system/Metrics.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// What a screen reader learns of a speed button: a button named by its
// caption, else its hint, that presses like a click.
class TSpeedButtonAccessible final : public QAccessibleWidget {
 public:
  explicit TSpeedButtonAccessible(TSpeedButton* button) : QAccessibleWidget(button, QAccessible::Button) {
    addControllingSignal(QStringLiteral("destroyed()"));
  }

  // An accessible name set on the widget wins over caption and hint; a button with only a glyph is
  // thus still announced by its hint.
  QString text(QAccessible::Text t) const override {
    const auto* button = static_cast<const TSpeedButton*>(widget());
    if (t == QAccessible::Name) {
      if (!button->accessibleName().isEmpty()) {
        return button->accessibleName();
      }
      return button->Caption().isEmpty() ? button->Hint() : button->Caption();
    }
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override { return {pressAction()}; }
  // Goes through Click, so a disabled button stays silent here too, and down_ is not touched.
  void doAction(const QString& name) override {
    if (name == pressAction()) {
      static_cast<TSpeedButton*>(widget())->Click();
    }
  }
};

// A null answer leaves the object to Qt's other accessibility factories.
QAccessibleInterface* SpeedButtonAccessible(const QString& key, QObject* object) {
  if (key == QLatin1String("TSpeedButton")) {
    if (auto* button = qobject_cast<TSpeedButton*>(object)) {
      return new TSpeedButtonAccessible(button);
    }
  }
  return nullptr;
}

}  // namespace

TSpeedButton::TSpeedButton(QWidget* parent) : QWidget(parent) {
  // The static's initializer runs once per process: the first button installs the factory, later
  // ones skip it.
  static const bool installed = [] {
    QAccessible::installFactory(SpeedButtonAccessible);
    return true;
  }();
  (void)installed;
  // Reached with Tab (a click leaves the focus where it was), pressed with
  // Space, Return or Enter.
  setFocusPolicy(Qt::TabFocus);
}

void TSpeedButton::setGlyph(const QPixmap& value) {
  glyph_ = value;
  update();
}

void TSpeedButton::setNumGlyphs(int value) {
  // Values outside 1 to 4 are ignored, which also keeps CurrentGlyph from dividing by zero.
  if (value >= 1 && value <= 4 && value != numGlyphs_) {
    numGlyphs_ = value;
    update();
  }
}

void TSpeedButton::setLayout(TButtonLayout value) {
  if (layout_ != value) {
    layout_ = value;
    update();
  }
}

void TSpeedButton::setCaption(const QString& value) {
  if (caption_ != value) {
    caption_ = value;
    update();
  }
}

// Cuts one image out of the strip. With a glyph 64 pixels wide and numGlyphs_ 4, each image is 16
// wide: an enabled button takes pixels 0 to 15, a disabled one 16 to 31.
QPixmap TSpeedButton::CurrentGlyph() const {
  if (glyph_.isNull()) {
    return {};
  }
  // In device pixels: a glyph drawn for a larger device pixel ratio keeps it.
  const int width = glyph_.width() / numGlyphs_;
  const int image = !isEnabled() && numGlyphs_ >= 2 ? 1 : 0;
  QPixmap one = glyph_.copy(image * width, 0, width, glyph_.height());
  one.setDevicePixelRatio(glyph_.devicePixelRatio());
  return one;
}

void TSpeedButton::Click() {
  // Calling an empty std::function would throw, hence the test of OnClick.
  if (isEnabled() && OnClick) {
    OnClick(this);
  }
}

void TSpeedButton::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  QRect rect = this->rect();
  painter.fillRect(rect, ColorToQColor(clBtnFace));
  const QColor highlight = ColorToQColor(clBtnHighlight);
  const QColor shadow = ColorToQColor(clBtnShadow);
  const QColor frame = ColorToQColor(clWindowFrame);
  // Swapping the light and dark edges makes the pressed button look sunken. The raised one gets a
  // second frame inside the rectangle that the first call returns.
  if (down_) {
    Frame3D(painter, rect, shadow, highlight, 1);
  } else {
    rect = Frame3D(painter, rect, highlight, frame, 1);
    Frame3D(painter, rect, ColorToQColor(clBtnFace), shadow, 1);
  }
  const int shift = down_ ? 1 : 0;
  QPixmap image = CurrentGlyph();
  if (!image.isNull() && !isEnabled() && numGlyphs_ < 2) {
    painter.setOpacity(0.4);  // no disabled image of its own: draw it faded
  }
  const QFontMetrics metrics(font());
  const int textWidth = caption_.isEmpty() ? 0 : metrics.horizontalAdvance(caption_);
  // The gap counts only between two things, so a lone glyph or caption is centred exactly.
  const int gap = (!image.isNull() && textWidth > 0) ? 2 : 0;
  const QSize glyphSize = image.deviceIndependentSize().toSize();
  const int total = glyphSize.width() + gap + textWidth;
  // In a button 100 wide, a glyph of 16, the gap of 2 and a text of 42 make 60, so x starts at 20,
  // or at 21 while pressed.
  int x = (width() - total) / 2 + shift;
  const int y = (height() - glyphSize.height()) / 2 + shift;
  if (layout_ == blGlyphRight && textWidth > 0) {
    painter.setOpacity(1.0);
    painter.setPen(isEnabled() ? ColorToQColor(clBtnText) : ColorToQColor(clGrayText));
    painter.drawText(QRect(x, shift, textWidth, height()), Qt::AlignVCenter, caption_);
    x += textWidth + gap;
    if (!image.isNull()) {
      painter.drawPixmap(x, y, image);
    }
    DrawFocus(painter);
    return;
  }
  if (!image.isNull()) {
    painter.drawPixmap(x, y, image);
    x += glyphSize.width() + gap;
  }
  if (textWidth > 0) {
    // The fade set for a disabled glyph must not carry over to the caption, which shows its state
    // by the grey pen.
    painter.setOpacity(1.0);
    painter.setPen(isEnabled() ? ColorToQColor(clBtnText) : ColorToQColor(clGrayText));
    painter.drawText(QRect(x, shift, textWidth, height()), Qt::AlignVCenter, caption_);
  }
  DrawFocus(painter);
}

// Called last on both paths of paintEvent, so the dotted line lies over glyph and caption.
void TSpeedButton::DrawFocus(QPainter& painter) const {
  if (!hasFocus()) {
    return;
  }
  painter.setOpacity(1.0);
  QPen pen(ColorToQColor(clWindowFrame), 1, Qt::DotLine);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // drawRect with a pen of width 1 reaches one pixel past the rectangle's width and height, so -4
  // leaves the same three free pixels at the right and bottom as 3 does at the left and top.
  painter.drawRect(rect().adjusted(3, 3, -4, -4));
}

void TSpeedButton::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Auto-repeat is left out so that a key held down clicks once.
  if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()) {
    Click();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TSpeedButton::mousePressEvent(QMouseEvent* event) {
  if (!isEnabled()) {
    return;
  }
  if (OnMouseDown) {
    OnMouseDown(this, event->button());
  }
  // Only a left press arms down_, so releasing another button never leads to Click.
  if (event->button() == Qt::LeftButton) {
    down_ = true;
    update();
  }
}

void TSpeedButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !down_) {
    return;
  }
  // Cleared before Click, so a handler that runs its own event loop finds the button already up.
  down_ = false;
  update();
  // Letting go outside the button cancels the click.
  if (rect().contains(event->position().toPoint())) {
    Click();
  }
}

void TSpeedButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    // Drops a press in progress: the release that follows finds down_ false and does not click.
    down_ = false;
    update();
  }
  QWidget::changeEvent(event);
}
