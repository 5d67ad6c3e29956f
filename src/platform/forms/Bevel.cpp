#include "platform/forms/Bevel.h"

#include "platform/forms/Bevels.h"
#include "platform/system/Metrics.h"

#include <QPainter>

TBevel::TBevel(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void TBevel::setStyle(TBevelStyle value) {
  if (style_ != value) {
    style_ = value;
    update();
  }
}

void TBevel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QColor highlight = ColorToQColor(clBtnHighlight);
  const QColor shadow = ColorToQColor(clBtnShadow);
  // A box: an outer line and an inner line, so it reads as an engraved frame.
  const bool lowered = style_ == bsLowered;
  QRect rect = this->rect();
  painter.setPen(lowered ? shadow : highlight);
  painter.drawRect(rect.adjusted(0, 0, -2, -2));
  painter.setPen(lowered ? highlight : shadow);
  painter.drawRect(rect.adjusted(1, 1, -1, -1));
}
