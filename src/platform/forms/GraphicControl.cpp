/*
 * Feeds Qt's paint and tool tip events into a control's own drawing and hint rules. Each paint
 * event enters Paint through RunGuarded, so an error in drawing is reported and not thrown into
 * Qt. Whether the font is the parent's is read from the widget's font attribute, with no field to
 * keep in step.
 */
#include "platform/forms/GraphicControl.h"

#include "platform/forms/Guard.h"

#include <QEvent>
#include <QPainter>
#include <QVariant>

TGraphicControl::TGraphicControl(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void TGraphicControl::SetCaption(const QString& value) {
  if (caption_ != value) {
    // Stored before the call, so an override of TextChanged already reads the new text.
    caption_ = value;
    TextChanged();
  }
}

bool TGraphicControl::ParentFont() const { return !testAttribute(Qt::WA_SetFont); }

void TGraphicControl::SetParentFont(bool value) {
  if (value == ParentFont()) {
    return;
  }
  if (value) {
    // An empty font and palette resolve nothing of their own: both follow
    // the parent again.
    setFont(QFont());
    setPalette(QPalette());
  } else {
    setFont(font());
  }
  Repaint();
}

void TGraphicControl::SetShowHint(bool value) {
  showHint_ = value;
  parentShowHint_ = false;
}

void TGraphicControl::SetParentShowHint(bool value) { parentShowHint_ = value; }

QColor TGraphicControl::FontColor() const { return palette().color(QPalette::WindowText); }

bool TGraphicControl::HintsShown() const {
  if (!parentShowHint_) {
    return showHint_;
  }
  // The nearest ancestor that has the property decides, even when it says false; those without it
  // are passed over.
  for (const QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
    const QVariant shown = up->property("ShowHint");
    if (shown.isValid()) {
      return shown.toBool();
    }
  }
  return true;
}

void TGraphicControl::Repaint() {
  if (isVisible()) {
    repaint();
  }
}

void TGraphicControl::SetOpaque(bool value) { setAttribute(Qt::WA_OpaquePaintEvent, value); }

void TGraphicControl::paintEvent(QPaintEvent* /*event*/) {
  QPainter canvas(this);
  RunGuarded([&] { Paint(canvas); });
}

bool TGraphicControl::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && !HintsShown()) {
    // Accepted and reported as handled, so Qt does not offer the tool tip to the parent instead.
    event->accept();
    return true;
  }
  return QWidget::event(event);
}
