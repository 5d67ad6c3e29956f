/*
 * Paints the frame as nested one-pixel rings, shrinking the rectangle after each.
 */
#include "platform/forms/Bevels.h"

#include <QPainter>

QRect Frame3D(QPainter& painter, QRect rect, const QColor& topLeft, const QColor& bottomRight, int width) {
  for (int i = 0; i < width && rect.width() > 0 && rect.height() > 0; ++i) {
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), topLeft);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), topLeft);
    // Painted last, so bottomRight takes the top-right and bottom-left corners.
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), bottomRight);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), bottomRight);
    rect.adjust(1, 1, -1, -1);
  }
  // May be empty: 3x3 with width 5 stops after two rings at -1x-1.
  return rect;
}
