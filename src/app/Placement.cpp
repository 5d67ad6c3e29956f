/*
 * Works out a window's place as if the primary screen began at 0,0, then adds that screen's real
 * origin in the final move; an unknown mode returns before anything moves.
 */
#include "app/Placement.h"

#include "platform/forms/Forms.h"
#include "platform/system/Metrics.h"

void PlaceWindowInCorner(QWidget* window, int16_t mode) {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const TRect outer = GetWindowRect(window);
  const int width = outer.Width();
  const int height = outer.Height();
  int x = 0;
  int y = 0;
  switch (mode) {
    case 0:
      x = 1;
      y = 1;
      break;
    case 1:
      x = 1;
      y = screenHeight - height;
      break;
    case 2:
      // A 400 pixel wide window on a 1920 pixel screen gets x = (1920 - 400) / 2 = 760.
      x = (screenWidth - width) / 2;
      y = (screenHeight - height) / 2;
      break;
    case 3:
      x = screenWidth - width;
      y = 1;
      break;
    case 4:
      x = screenWidth - width;
      y = screenHeight - height;
      break;
    default:
      return;  // never passed
  }
  // The table's places are on the primary screen, wherever it starts.
  MoveWindow(window, x + GetSystemMetrics(SM_XPRIMARYSCREEN), y + GetSystemMetrics(SM_YPRIMARYSCREEN), width,
             height, true);
}
