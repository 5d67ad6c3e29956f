#include "platform/forms/Image.h"

#include "platform/files/Icons.h"
#include "platform/files/IconsImage.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::setPicture(const QPixmap& value) {
  picture_ = value;
  if (autoSize_ && !picture_.isNull()) {
    resize(picture_.deviceIndependentSize().toSize());
  }
  update();
}

void TImage::setAutoSize(bool value) {
  autoSize_ = value;
  if (autoSize_ && !picture_.isNull()) {
    resize(picture_.deviceIndependentSize().toSize());
  }
}

void TImage::paintEvent(QPaintEvent* /*event*/) {
  if (!picture_.isNull()) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
  }
}

void TImage::mousePressEvent(QMouseEvent* event) {
  // Without a click handler of its own the press belongs to the parent (the
  // button the image sits in).
  if (OnClick && event->button() == Qt::LeftButton) {
    event->accept();
    return;
  }
  event->ignore();
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick) {
    OnClick(this);
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

QPixmap IconPixmap(const QString& fileName, int index, qreal devicePixelRatio) {
  const qreal ratio = devicePixelRatio > 0 ? std::min<qreal>(devicePixelRatio, 8) : 1;
  const int pixels = int(std::ceil(kIconSize * ratio - 0.01));
  QPixmap pixmap = QPixmap::fromImage(ExtractIcon(fileName, index, pixels));
  // Exactly the system icon size on screen, whatever rounding gave.
  pixmap.setDevicePixelRatio(qreal(pixels) / kIconSize);
  return pixmap;
}
