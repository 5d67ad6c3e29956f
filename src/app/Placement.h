#pragma once

#include <cstdint>

class QWidget;

// Puts a window into a corner of the screen or its centre without changing its
// size: 0 top-left, 1 bottom-left, 2 centre, 3 top-right, 4 bottom-right. The
// screen is the full screen; the window's size is its outer size. Left and top
// places keep a one-pixel gap; right and bottom ones touch the edge.
void PlaceWindowInCorner(QWidget* window, int16_t mode);
