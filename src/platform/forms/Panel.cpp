#include "platform/forms/Panel.h"

#include "platform/forms/Bevels.h"
#include "platform/system/Metrics.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

namespace {

class TBorderOverlay final : public QWidget {
 public:
  explicit TBorderOverlay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  // Only a ring along the edges is drawn: a change inside the panel (a
  // button pressed, a mark moved) does not paint the overlay again. The ring
  // is two pixels wide, so that the line drawn at a scale of two device pixels
  // per pixel or more, which may reach into the second pixel, is kept whole.
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    const QRect edges = rect();
    setMask(QRegion(edges) - QRegion(edges.adjusted(2, 2, -2, -2)));
  }

  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setPen(ColorToQColor(clWindowFrame));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

}  // namespace

// Every pixel is painted in solid colours: what lies below is not painted
// first.
TPanel::TPanel(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void TPanel::setBevelInner(TBevelCut value) {
  if (bevelInner_ != value) {
    bevelInner_ = value;
    update();
  }
}

void TPanel::setBevelOuter(TBevelCut value) {
  if (bevelOuter_ != value) {
    bevelOuter_ = value;
    update();
  }
}

void TPanel::setBevelWidth(int value) {
  if (bevelWidth_ != value && value >= 0) {
    bevelWidth_ = value;
    update();
  }
}

void TPanel::setBorderWidth(int value) {
  if (borderWidth_ != value && value >= 0) {
    borderWidth_ = value;
    update();
  }
}

void TPanel::setBorderStyle(TBorderStyle value) {
  if (borderStyle_ != value) {
    borderStyle_ = value;
    if (borderStyle_ == bsSingle && borderOverlay_ == nullptr) {
      borderOverlay_ = new TBorderOverlay(this);
      borderOverlay_->setGeometry(rect());
      borderOverlay_->show();
    } else if (borderStyle_ != bsSingle) {
      delete borderOverlay_;
      borderOverlay_ = nullptr;
    }
    update();
  }
}

void TPanel::childEvent(QChildEvent* event) {
  QWidget::childEvent(event);
  // Children added later would stack above the border: keep it on top.
  if (event->added() && borderOverlay_ != nullptr && event->child() != borderOverlay_) {
    borderOverlay_->raise();
  }
}

void TPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (borderOverlay_ != nullptr) {
    borderOverlay_->setGeometry(rect());
  }
}

void TPanel::setColor(int32_t value) {
  if (color_ != value) {
    color_ = value;
    update();
  }
}

void TPanel::setCaption(const QString& value) {
  if (caption_ != value) {
    caption_ = value;
    update();
  }
}

void TPanel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  QRect rect = this->rect();
  const QColor highlight = ColorToQColor(clBtnHighlight);
  const QColor shadow = ColorToQColor(clBtnShadow);
  if (borderStyle_ == bsSingle) {
    rect = Frame3D(painter, rect, ColorToQColor(clWindowFrame), ColorToQColor(clWindowFrame), 1);
  }
  if (bevelOuter_ != bvNone) {
    const bool raised = bevelOuter_ == bvRaised;
    rect = Frame3D(painter, rect, raised ? highlight : shadow, raised ? shadow : highlight, bevelWidth_);
  }
  painter.fillRect(rect.adjusted(0, 0, 0, 0), ColorToQColor(color_));
  rect.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
  if (bevelInner_ != bvNone) {
    const bool raised = bevelInner_ == bvRaised;
    rect = Frame3D(painter, rect, raised ? highlight : shadow, raised ? shadow : highlight, bevelWidth_);
  }
  if (!caption_.isEmpty()) {
    painter.setPen(ColorToQColor(clBtnText));
    painter.drawText(rect, Qt::AlignCenter, caption_);
  }
}

void TPanel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick) {
    OnClick(this);
  }
  QWidget::mouseReleaseEvent(event);
}
