/*
 * Draws pixel art into one 32 x 32 ARGB image. The line, box, ellipse and text routines all end in
 * Px, which clips to the canvas, while FillPolygon paints the same image through QPainter. Later
 * calls overwrite earlier ones without blending. Alpha 0 marks a pixel as not drawn yet, and
 * OutlineShape relies on that, so it must run after the shapes it should surround.
 */
#include "Canvas.h"

#include <QPainter>

#include <array>
#include <cstdlib>
#include <map>

// QImage leaves new pixels uninitialised, so the fill is what makes the untouched ones
// transparent.
TCanvas::TCanvas() : image_(kSide, kSide, QImage::Format_ARGB32) { image_.fill(Qt::transparent); }

void TCanvas::Px(int x, int y, QRgb c) {
  if (x >= 0 && y >= 0 && x < kSide && y < kSide) {
    image_.setPixel(x, y, c);
  }
}

QRgb TCanvas::At(int x, int y) const {
  // Outside the canvas this gives 0, the same value as an untouched pixel.
  return x >= 0 && y >= 0 && x < kSide && y < kSide ? image_.pixel(x, y) : 0;
}

void TCanvas::HLine(int x0, int x1, int y, QRgb c) {
  for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) {
    Px(x, y, c);
  }
}

void TCanvas::VLine(int x, int y0, int y1, QRgb c) {
  for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
    Px(x, y, c);
  }
}

void TCanvas::Line(int x0, int y0, int x1, int y1, QRgb c) {
  const int dx = std::abs(x1 - x0);
  const int sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0);
  const int sy = y0 < y1 ? 1 : -1;
  // Bresenham's error term, with dy kept negative so one loop serves every direction. From (0,0)
  // to (3,1) err starts at 2 and the pixels are (0,0), (1,0), (2,1), (3,1).
  int err = dx + dy;
  for (;;) {
    Px(x0, y0, c);
    if (x0 == x1 && y0 == y1) {
      break;
    }
    // Both tests must use the error from before this step, since the first one changes err; when
    // both pass, the step is diagonal.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void TCanvas::Fill(int x0, int y0, int x1, int y1, QRgb c) {
  // Swapped x ends still work through HLine, but y0 > y1 draws nothing.
  for (int y = y0; y <= y1; ++y) {
    HLine(x0, x1, y, c);
  }
}

void TCanvas::Frame(int x0, int y0, int x1, int y1, QRgb c) {
  HLine(x0, x1, y0, c);
  HLine(x0, x1, y1, c);
  VLine(x0, y0, y1, c);
  VLine(x1, y0, y1, c);
}

void TCanvas::Bevel(int x0, int y0, int x1, int y1, QRgb light, QRgb dark) {
  // The light edges stop one pixel short, which leaves the top right and bottom left corners dark.
  HLine(x0, x1 - 1, y0, light);
  VLine(x0, y0, y1 - 1, light);
  HLine(x0, x1, y1, dark);
  VLine(x1, y0, y1, dark);
}

bool TCanvas::InEllipse(int x, int y, int x0, int y0, int x1, int y1) const {
  const double cx = (x0 + x1) / 2.0;
  const double cy = (y0 + y1) / 2.0;
  // The + 1 counts both inclusive ends. For a box from 0 to 3 the centre is 1.5 and the radius 2,
  // so (1,0) gives 0.625 and is inside, while the corner (0,0) gives 1.125 and is not.
  const double rx = (x1 - x0 + 1) / 2.0;
  const double ry = (y1 - y0 + 1) / 2.0;
  const double dx = (x - cx) / rx;
  const double dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1.0;
}

void TCanvas::FillEllipse(int x0, int y0, int x1, int y1, QRgb c) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (InEllipse(x, y, x0, y0, x1, y1)) {
        Px(x, y, c);
      }
    }
  }
}

void TCanvas::OutlineEllipse(int x0, int y0, int x1, int y1, QRgb c) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (!InEllipse(x, y, x0, y0, x1, y1)) {
        continue;
      }
      // An inside pixel is on the rim if one of its four direct neighbours is outside.
      if (!InEllipse(x - 1, y, x0, y0, x1, y1) || !InEllipse(x + 1, y, x0, y0, x1, y1) ||
          !InEllipse(x, y - 1, x0, y0, x1, y1) || !InEllipse(x, y + 1, x0, y0, x1, y1)) {
        Px(x, y, c);
      }
    }
  }
}

void TCanvas::FillPolygon(const QPolygon& points, QRgb c) {
  QPainter p(&image_);
  // Smoothed edges would have partial alpha, which IconImage rejects.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QColor::fromRgba(c));
  p.setBrush(QColor::fromRgba(c));
  p.drawPolygon(points);
}

void TCanvas::OutlineShape(QRgb c) {
  // Neighbours are tested on this copy; on the live image each new border pixel would count as
  // drawn and the border would spread right and down.
  const QImage before = image_;
  auto opaque = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < kSide && y < kSide && qAlpha(before.pixel(x, y)) != 0;
  };
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      if (!opaque(x, y) && (opaque(x - 1, y) || opaque(x + 1, y) || opaque(x, y - 1) || opaque(x, y + 1))) {
        Px(x, y, c);
      }
    }
  }
}

namespace {

// Rows of each glyph, most significant bit leftmost.
const std::map<QChar, std::array<uint8_t, 7>>& Font5x7() {
  static const std::map<QChar, std::array<uint8_t, 7>> font{
      {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},  {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
      {'\\', {0x10, 0x10, 0x08, 0x04, 0x02, 0x01, 0x01}}, {'>', {0x10, 0x08, 0x04, 0x02, 0x04, 0x08, 0x10}},
      {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}},  {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
      {'$', {0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04}},  {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
  };
  return font;
}

const std::map<QChar, std::array<uint8_t, 5>>& Font3x5() {
  static const std::map<QChar, std::array<uint8_t, 5>> font{
      {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
      {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}},
      {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'>', {4, 2, 1, 2, 4}}, {'_', {0, 0, 0, 0, 7}},
      {'.', {0, 0, 0, 0, 2}}, {'$', {3, 6, 2, 3, 6}},
  };
  return font;
}

// A glyph holds one byte a pixel row, its `width` pixels in the low bits with
// the leftmost highest; characters stand one pixel apart.
template <size_t Rows>
void DrawText(TCanvas& canvas, const std::map<QChar, std::array<uint8_t, Rows>>& font, int width, int x,
              int y, const QString& text, QRgb c) {
  for (QChar ch : text) {
    const auto it = font.find(ch);
    if (it != font.end()) {
      for (int r = 0; r < int(Rows); ++r) {
        for (int k = 0; k < width; ++k) {
          // With width 5, column 0 tests bit 4, so 0x11 sets the first and last columns.
          if ((it->second[size_t(r)] >> (width - 1 - k)) & 1) {
            canvas.Px(x + k, y + r, c);
          }
        }
      }
    }
    // Characters without a glyph, such as a space, still advance and leave a blank cell.
    x += width + 1;
  }
}

}  // namespace

void TCanvas::Text5x7(int x, int y, const QString& text, QRgb c) {
  DrawText(*this, Font5x7(), 5, x, y, text, c);
}

void TCanvas::Text3x5(int x, int y, const QString& text, QRgb c) {
  DrawText(*this, Font3x5(), 3, x, y, text, c);
}
