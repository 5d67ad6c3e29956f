#pragma once

#include <QColor>
#include <QRect>

class QPainter;

// Draws a 3D frame of `width` pixels inside `rect`: `topLeft` on the top and
// left edges, `bottomRight` on the others; returns the rectangle inside it.
QRect Frame3D(QPainter& painter, QRect rect, const QColor& topLeft, const QColor& bottomRight, int width);
