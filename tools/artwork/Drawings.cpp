#include "Drawings.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRadialGradient>

#include <cmath>

namespace {

// The classic sixteen colours.
constexpr QRgb kBlack = 0xFF000000, kMaroon = 0xFF800000, kGreen = 0xFF008000, kNavy = 0xFF000080,
               kSilver = 0xFFC0C0C0, kGray = 0xFF808080, kRed = 0xFFFF0000, kLime = 0xFF00FF00,
               kYellow = 0xFFFFFF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF, kOlive = 0xFF808000,
               kTeal = 0xFF008080;

// Pixel art on a transparent image: inclusive coordinates, no smoothing.
class TPixels {
 public:
  TPixels(int width, int height) : image_(width, height, QImage::Format_ARGB32) {
    image_.fill(Qt::transparent);
  }

  QImage Image() const { return image_; }
  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }

  void Px(int x, int y, QRgb c) {
    if (x >= 0 && y >= 0 && x < image_.width() && y < image_.height()) image_.setPixel(x, y, c);
  }
  QRgb At(int x, int y) const {
    return x >= 0 && y >= 0 && x < image_.width() && y < image_.height() ? image_.pixel(x, y) : 0;
  }
  void HLine(int x0, int x1, int y, QRgb c) {
    for (int x = x0; x <= x1; ++x) Px(x, y, c);
  }
  void VLine(int x, int y0, int y1, QRgb c) {
    for (int y = y0; y <= y1; ++y) Px(x, y, c);
  }
  void Fill(int x0, int y0, int x1, int y1, QRgb c) {
    for (int y = y0; y <= y1; ++y) HLine(x0, x1, y, c);
  }
  void Frame(int x0, int y0, int x1, int y1, QRgb c) {
    HLine(x0, x1, y0, c);
    HLine(x0, x1, y1, c);
    VLine(x0, y0, y1, c);
    VLine(x1, y0, y1, c);
  }
  // Light on the top and left edge, dark on the bottom and right.
  void Bevel(int x0, int y0, int x1, int y1, QRgb light, QRgb dark) {
    HLine(x0, x1 - 1, y0, light);
    VLine(x0, y0, y1 - 1, light);
    HLine(x0, x1, y1, dark);
    VLine(x1, y0, y1, dark);
  }
  void Polygon(const QPolygon& points, QRgb c) {
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(c));
    p.drawPolygon(points);
  }
  void Disc(int cx, int cy, int r, QRgb c) {
    for (int y = -r; y <= r; ++y)
      for (int x = -r; x <= r; ++x)
        if (x * x + y * y <= r * r + r / 2) Px(cx + x, cy + y, c);
  }
  // A one-pixel outline in `c` round everything drawn so far.
  void Outline(QRgb c) {
    const QImage before = image_;
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x) {
        if (qAlpha(before.pixel(x, y)) != 0) continue;
        const auto drawn = [&](int u, int v) {
          return u >= 0 && v >= 0 && u < Width() && v < Height() && qAlpha(before.pixel(u, v)) != 0;
        };
        if (drawn(x - 1, y) || drawn(x + 1, y) || drawn(x, y - 1) || drawn(x, y + 1)) Px(x, y, c);
      }
  }
  // Every drawn pixel recoloured.
  void Recolour(QRgb c) {
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x)
        if (qAlpha(image_.pixel(x, y)) != 0) image_.setPixel(x, y, c);
  }

 private:
  QImage image_;
};

// A glyph's disabled look, as the classic desktop draws it: the shape in the
// shadow colour, engraved with a highlight one pixel down and right.
QImage Engraved(const QImage& glyph, int scale = 1) {
  TPixels out(glyph.width(), glyph.height());
  for (int y = 0; y < glyph.height(); ++y)
    for (int x = 0; x < glyph.width(); ++x)
      if (qAlpha(glyph.pixel(x, y)) != 0) out.Px(x + scale, y + scale, kWhite);
  for (int y = 0; y < glyph.height(); ++y)
    for (int x = 0; x < glyph.width(); ++x)
      if (qAlpha(glyph.pixel(x, y)) > 96) out.Px(x, y, kGray);
  return out.Image();
}

// A transparent image `scale` times the size, with a painter that draws in
// the 1x picture's coordinates, smoothly: how the pictures are drawn anew at
// larger scales.
struct TScaled {
  QImage image;
  QPainter p;
  TScaled(int width, int height, int scale) : image(width * scale, height * scale, QImage::Format_ARGB32) {
    image.fill(Qt::transparent);
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
  }
  QImage Done() {
    p.end();
    return image;
  }
};

// Images side by side, as a glyph with several images is stored.
QImage Strip(const std::vector<QImage>& images) {
  const int w = images.front().width();
  QImage strip(w * static_cast<int>(images.size()), images.front().height(), QImage::Format_ARGB32);
  strip.fill(Qt::transparent);
  QPainter p(&strip);
  for (std::size_t i = 0; i < images.size(); ++i) p.drawImage(static_cast<int>(i) * w, 0, images[i]);
  return strip;
}

// A solid arrow head in a 16 x 16 cell, pointing left: six columns from a
// one-pixel tip to an eleven-pixel base, centred on row 8.
QImage ArrowLeft() {
  TPixels p(16, 16);
  for (int c = 0; c < 6; ++c) p.VLine(5 + c, 8 - c, 8 + c, kBlack);
  return p.Image();
}

QImage Turned(const QImage& image, int degrees) {
  QTransform turn;
  turn.rotate(degrees);
  QImage turned = image.transformed(turn);
  // Rotations keep the cell but may shift it by a pixel; the arrows stay centred.
  return turned.convertToFormat(QImage::Format_ARGB32);
}

// The arrow head drawn from its outline, for larger scales.
QImage ArrowLeftAt(int scale) {
  if (scale == 1) return ArrowLeft();
  TScaled d(16, 16, scale);
  d.p.setPen(Qt::NoPen);
  d.p.setBrush(QColor::fromRgba(kBlack));
  d.p.drawPolygon(QPolygonF({{5, 8.5}, {11, 2.5}, {11, 14.5}}));
  return d.Done();
}

QImage LeftGlyph(int scale) {
  const QImage left = ArrowLeftAt(scale);
  return Strip({left, Engraved(left, scale)});
}
QImage RightGlyph(int scale) {
  const QImage right = ArrowLeftAt(scale).mirrored(true, false);
  return Strip({right, Engraved(right, scale)});
}
QImage UpGlyph(int scale) {
  const QImage up = Turned(ArrowLeftAt(scale), 90).mirrored(true, false);
  return Strip({up, Engraved(up, scale)});
}
QImage DownGlyph(int scale) {
  const QImage down = Turned(ArrowLeftAt(scale), 270).mirrored(true, false);
  return Strip({down, Engraved(down, scale)});
}

// A green cross for "add", 11 x 11.
QImage AddGlyph(int scale) {
  if (scale != 1) {
    TScaled d(11, 11, scale);
    QPainterPath cross;
    cross.addRect(4, 1, 3, 9);
    cross.addRect(1, 4, 9, 3);
    cross = cross.simplified();
    d.p.setPen(QPen(QColor::fromRgba(kBlack), 1.0));
    d.p.setBrush(QColor::fromRgba(kLime));
    d.p.drawPath(cross);
    d.p.setPen(QPen(QColor::fromRgba(kGreen), 0.8));
    d.p.drawLine(QPointF(5.5, 2.5), QPointF(5.5, 8.5));
    d.p.drawLine(QPointF(2.5, 5.5), QPointF(8.5, 5.5));
    return d.Done();
  }
  TPixels p(11, 11);
  p.Fill(4, 1, 6, 9, kLime);
  p.Fill(1, 4, 9, 6, kLime);
  p.VLine(5, 2, 8, kGreen);
  p.HLine(2, 8, 5, kGreen);
  p.Outline(kBlack);
  return p.Image();
}

// A red cross for "remove", 11 x 11.
QImage RemoveGlyph(int scale) {
  if (scale != 1) {
    TScaled d(11, 11, scale);
    for (const auto& [colour, width] : {std::pair{kMaroon, 3.6}, std::pair{kRed, 2.0}}) {
      d.p.setPen(QPen(QColor::fromRgba(colour), width, Qt::SolidLine, Qt::FlatCap));
      d.p.drawLine(QPointF(2.5, 2.5), QPointF(9, 9));
      d.p.drawLine(QPointF(9, 2.5), QPointF(2.5, 9));
    }
    return d.Done();
  }
  TPixels p(11, 11);
  for (int i = 0; i < 7; ++i) {
    p.Px(2 + i, 2 + i, kRed);
    p.Px(3 + i, 2 + i, kRed);
    p.Px(8 - i, 2 + i, kRed);
    p.Px(9 - i, 2 + i, kRed);
  }
  p.Outline(kMaroon);
  return p.Image();
}

// A question mark, the help glyph: navy on a yellow disc, 16 x 16.
void QuestionMark(TPixels& p, QRgb c) {
  p.HLine(6, 9, 3, c);
  p.HLine(5, 10, 4, c);
  p.Fill(5, 5, 6, 5, c);
  p.Fill(9, 5, 10, 6, c);
  p.Fill(8, 7, 9, 7, c);
  p.Fill(7, 8, 8, 9, c);
  p.Fill(7, 11, 8, 12, c);
}

QImage HelpEnabled() {
  TPixels p(16, 16);
  p.Disc(7, 7, 7, kYellow);
  p.Outline(kBlack);
  TPixels mark(16, 16);
  QuestionMark(mark, kNavy);
  QImage out = p.Image();
  QPainter painter(&out);
  painter.drawImage(0, 0, mark.Image());
  return out;
}

QImage HelpDisabled() {
  TPixels mark(16, 16);
  QuestionMark(mark, kBlack);
  return Engraved(mark.Image());
}

// The question mark drawn from its outline: a hook and a dot.
void QuestionMarkAt(QPainter& p, QRgb c) {
  p.setPen(QPen(QColor::fromRgba(c), 1.8, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  QPainterPath hook;
  hook.moveTo(5.4, 6.0);
  hook.cubicTo(5.4, 3.0, 10.4, 3.0, 10.4, 5.6);
  hook.cubicTo(10.4, 7.4, 8.0, 7.6, 8.0, 10.0);
  p.drawPath(hook);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(c));
  p.drawRect(QRectF(7.1, 11, 1.8, 1.8));
}

QImage HelpGlyph(int scale) {
  if (scale == 1) return Strip({HelpEnabled(), HelpDisabled()});
  TScaled on(16, 16, scale);
  on.p.setPen(QPen(QColor::fromRgba(kBlack), 1.0));
  on.p.setBrush(QColor::fromRgba(kYellow));
  on.p.drawEllipse(QRectF(0.5, 0.5, 14, 14));
  QuestionMarkAt(on.p, kNavy);
  TScaled mark(16, 16, scale);
  QuestionMarkAt(mark.p, kBlack);
  return Strip({on.Done(), Engraved(mark.Done(), scale)});
}

// A check mark, the glyph of the Use buttons, 16 x 16.
QImage UseGlyph(int scale) {
  if (scale != 1) {
    TScaled d(16, 16, scale);
    d.p.setPen(QPen(QColor::fromRgba(kGreen), 3.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    d.p.drawPolyline(QPolygonF({{3, 9.5}, {6.5, 12.5}, {13.5, 5.5}}));
    return d.Done();
  }
  TPixels p(16, 16);
  const int ys[] = {8, 9, 10, 11, 10, 9, 8, 7, 6, 5, 4};
  for (int i = 0; i < 11; ++i) {
    p.VLine(3 + i, ys[i], ys[i] + 2, kGreen);
  }
  return p.Image();
}

// The program's icon: a small toolbar of three launch buttons, with a kelp
// stalk rising behind it: three wavy blades and a round float at its tip.
QImage Icon32() {
  TPixels p(32, 32);
  // Blades first, so the stalk runs over their roots.
  p.Polygon(
      QPolygon({{10, 7}, {13, 4}, {17, 3}, {20, 1}, {24, 2}, {28, 1}, {25, 4}, {21, 5}, {17, 7}, {13, 8}}),
      kGreen);
  p.Polygon(QPolygon({{8, 11}, {6, 8}, {4, 7}, {2, 4}, {1, 1}, {4, 3}, {7, 4}, {9, 7}}), kGreen);
  p.Polygon(QPolygon({{10, 14}, {13, 11}, {17, 11}, {20, 9}, {24, 10}, {21, 12}, {17, 14}, {13, 15}}),
            kGreen);
  // Light midribs.
  p.HLine(13, 16, 6, kLime);
  p.HLine(17, 20, 4, kLime);
  p.HLine(21, 24, 3, kLime);
  p.Px(3, 3, kLime);
  p.Px(4, 4, kLime);
  p.Px(5, 5, kLime);
  p.Px(6, 6, kLime);
  p.HLine(13, 16, 13, kLime);
  p.HLine(17, 20, 11, kLime);
  // The stalk, gently curved, and its float.
  p.VLine(9, 10, 16, kOlive);
  p.VLine(10, 10, 16, kOlive);
  p.VLine(10, 5, 9, kOlive);
  p.VLine(11, 5, 9, kOlive);
  p.Disc(11, 3, 2, kOlive);
  p.Px(10, 2, kYellow);
  p.Outline(kBlack);
  // The toolbar: a silver slab with a navy title strip and three buttons.
  p.Fill(1, 17, 30, 29, kSilver);
  p.Frame(0, 16, 31, 30, kBlack);
  p.Fill(1, 17, 30, 19, kNavy);
  p.HLine(1, 30, 20, kBlack);
  p.Bevel(1, 21, 30, 29, kWhite, kGray);
  const QRgb faces[3] = {kRed, kBlue, kYellow};
  for (int i = 0; i < 3; ++i) {
    const int x = 3 + 9 * i;
    p.Fill(x, 22, x + 7, 28, kSilver);
    p.Bevel(x, 22, x + 7, 28, kWhite, kBlack);
    p.Fill(x + 2, 24, x + 5, 26, faces[i]);
  }
  return p.Image();
}

}  // namespace

QImage ProgramIconAt(int side) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(side / 32.0, side / 32.0);
  const QPen rim(QColor::fromRgba(kBlack), 0.8);
  // Blades, stalk and float, as in the 32-pixel picture.
  p.setPen(rim);
  p.setBrush(QColor::fromRgba(kGreen));
  for (const QPolygonF& blade :
       {QPolygonF({{10, 7},
                   {13, 4},
                   {17, 3},
                   {20, 1},
                   {24, 2},
                   {28.5, 1},
                   {25, 4.5},
                   {21, 5.5},
                   {17, 7.5},
                   {13, 8.5}}),
        QPolygonF({{8.5, 11.5}, {6, 8.5}, {4, 7.5}, {2, 4.5}, {1, 1}, {4, 3}, {7, 4}, {9.5, 7.5}}),
        QPolygonF(
            {{10, 14.5}, {13, 11}, {17, 11}, {20, 9}, {24.5, 10}, {21, 12.5}, {17, 14.5}, {13, 15.5}})}) {
    p.drawPolygon(blade);
  }
  p.setPen(QPen(QColor::fromRgba(kLime), 0.8, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(13, 6.5), QPointF(24.5, 3.5));
  p.drawLine(QPointF(3, 3), QPointF(7, 7));
  p.drawLine(QPointF(13, 13.5), QPointF(20.5, 11.5));
  QPainterPath stalk;
  stalk.moveTo(10.5, 17);
  stalk.cubicTo(10, 13, 11, 10, 11, 5);
  p.setPen(QPen(QColor::fromRgba(kBlack), 2.8, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(stalk);
  p.setPen(QPen(QColor::fromRgba(kOlive), 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(stalk);
  p.setPen(rim);
  p.setBrush(QColor::fromRgba(kOlive));
  p.drawEllipse(QPointF(11.5, 3.5), 2.6, 2.6);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(kYellow));
  p.drawEllipse(QPointF(10.6, 2.6), 0.8, 0.8);
  // The toolbar: a silver slab with a navy title strip and three buttons.
  p.setPen(QPen(QColor::fromRgba(kBlack), 1.0));
  p.setBrush(QColor::fromRgba(kSilver));
  p.drawRect(QRectF(0.5, 16.5, 31, 14));
  p.fillRect(QRectF(1, 17, 30, 3), QColor::fromRgba(kNavy));
  p.fillRect(QRectF(1, 20, 30, 1), QColor::fromRgba(kBlack));
  const QRgb faces[3] = {kRed, kBlue, kYellow};
  for (int i = 0; i < 3; ++i) {
    const qreal x = 3 + 9 * i;
    p.fillRect(QRectF(x, 22, 8, 7), QColor::fromRgba(kBlack));
    p.fillRect(QRectF(x, 22, 7.2, 6.2), QColor::fromRgba(kWhite));
    p.fillRect(QRectF(x + 0.8, 22.8, 6.4, 5.4), QColor::fromRgba(kSilver));
    p.fillRect(QRectF(x + 2, 24, 4, 3), QColor::fromRgba(faces[i]));
  }
  p.end();
  return image;
}

namespace {

QImage Icon16() {
  TPixels p(16, 16);
  p.Polygon(QPolygon({{5, 4}, {8, 2}, {11, 1}, {14, 0}, {12, 3}, {8, 4}}), kGreen);
  p.Polygon(QPolygon({{4, 6}, {2, 4}, {1, 1}, {3, 2}, {5, 4}}), kGreen);
  p.HLine(8, 11, 2, kLime);
  p.VLine(5, 4, 8, kOlive);
  p.Px(5, 2, kOlive);
  p.Px(5, 3, kOlive);
  p.Outline(kBlack);
  p.Fill(1, 9, 14, 14, kSilver);
  p.Frame(0, 8, 15, 15, kBlack);
  p.HLine(1, 14, 9, kNavy);
  p.HLine(1, 14, 10, kBlack);
  const QRgb faces[3] = {kRed, kBlue, kYellow};
  for (int i = 0; i < 3; ++i) {
    const int x = 2 + 4 * i;
    p.Fill(x, 11, x + 3, 14, kSilver);
    p.Bevel(x, 11, x + 3, 14, kWhite, kGray);
    p.HLine(x + 1, x + 2, 12, faces[i]);
  }
  return p.Image();
}

QImage ProgramIcon32(int scale) { return scale == 1 ? Icon32() : ProgramIconAt(32 * scale); }
// At twice the size the 16-pixel icon is the 32-pixel one.
QImage ProgramIcon16(int scale) {
  return scale == 1 ? Icon16() : scale == 2 ? Icon32() : ProgramIconAt(16 * scale);
}

// The About picture: a shaded globe in the night sky with the program's name
// written across it, 144 x 72, true colour.
QImage AboutPicture(int scale) {
  QImage image(144 * scale, 72 * scale, QImage::Format_RGB32);
  QPainter p(&image);
  p.scale(scale, scale);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);

  QLinearGradient sky(0, 0, 0, 72);
  sky.setColorAt(0, QColor(0, 0, 40));
  sky.setColorAt(1, QColor(0, 30, 90));
  p.fillRect(image.rect(), sky);
  // A few stars, always in the same places.
  unsigned seed = 7;
  for (int i = 0; i < 40; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int x = static_cast<int>((seed >> 8) % 144);
    seed = seed * 1103515245u + 12345u;
    const int y = static_cast<int>((seed >> 8) % 72);
    const int light = 120 + static_cast<int>((seed >> 4) % 136);
    p.fillRect(QRectF(x, y, 1, 1), QColor(light, light, light));
  }

  const QPointF centre(72, 36);
  const double r = 33;
  QPainterPath globe;
  globe.addEllipse(centre, r, r);
  QRadialGradient ocean(centre - QPointF(12, 12), r * 1.6);
  ocean.setColorAt(0, QColor(90, 170, 255));
  ocean.setColorAt(0.55, QColor(20, 80, 200));
  ocean.setColorAt(1, QColor(0, 20, 80));
  p.fillPath(globe, ocean);

  p.save();
  p.setClipPath(globe);
  // Land masses of our own invention, placed in the globe's coordinates.
  const auto land = [&](std::initializer_list<QPointF> points, const QColor& colour) {
    QPolygonF shape;
    for (const QPointF& pt : points) shape << centre + pt;
    QPainterPath path;
    path.addPolygon(shape);
    path.closeSubpath();
    p.fillPath(path, colour);
  };
  const QColor green(40, 150, 60);
  const QColor olive(120, 140, 50);
  land({{-30, -14}, {-22, -24}, {-10, -27}, {-4, -20}, {-8, -12}, {-16, -8}, {-14, 0}, {-22, 2}, {-28, -4}},
       green);
  land({{-16, 4}, {-8, 2}, {-4, 10}, {-8, 22}, {-14, 28}, {-16, 18}, {-20, 10}}, olive);
  land({{4, -26}, {16, -28}, {28, -18}, {30, -8}, {22, -4}, {14, -10}, {6, -12}, {2, -18}}, green);
  land({{6, -4}, {16, -2}, {20, 8}, {14, 20}, {8, 22}, {4, 12}, {2, 2}}, olive);
  land({{22, 12}, {30, 10}, {32, 18}, {26, 22}}, green);
  // Lines of latitude and longitude.
  p.setPen(QPen(QColor(200, 230, 255, 70), 0.8));
  p.setBrush(Qt::NoBrush);
  for (int i = -2; i <= 2; ++i) {
    const double y = i * r / 3;
    const double half = std::sqrt(r * r - y * y);
    p.drawEllipse(QRectF(centre.x() - half, centre.y() + y - half * 0.18, 2 * half, half * 0.36));
  }
  for (int i = 1; i <= 3; ++i) {
    const double w = r * i / 3.0;
    p.drawEllipse(QRectF(centre.x() - w, centre.y() - r, 2 * w, 2 * r));
  }
  // Shade the night side.
  QRadialGradient shade(centre - QPointF(14, 14), r * 2.1);
  shade.setColorAt(0, QColor(255, 255, 255, 60));
  shade.setColorAt(0.45, QColor(0, 0, 0, 0));
  shade.setColorAt(1, QColor(0, 0, 20, 200));
  p.fillPath(globe, shade);
  p.restore();
  p.setPen(QPen(QColor(150, 200, 255, 120), 1));
  p.drawEllipse(centre, r, r);

  // The name across the globe: bold italic, yellow with a dark rim.
  QFont font(QStringLiteral("Liberation Serif"));
  font.setPixelSize(27);
  font.setBold(true);
  font.setItalic(true);
  QPainterPath name;
  const QString text = QStringLiteral("Kelpdock");
  const QFontMetricsF metrics(font);
  const double width = metrics.horizontalAdvance(text);
  name.addText(QPointF((144 - width) / 2, 36 + metrics.ascent() / 2 - 3), font, text);
  p.fillPath(name.translated(2, 2), QColor(0, 0, 0, 180));
  p.setPen(QPen(QColor(90, 30, 0), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(name);
  QLinearGradient gold(0, 20, 0, 48);
  gold.setColorAt(0, QColor(255, 255, 180));
  gold.setColorAt(0.5, QColor(255, 220, 0));
  gold.setColorAt(1, QColor(230, 140, 0));
  p.fillPath(name, gold);
  p.end();
  return image;
}

// Indicator lamps: a round glass in a dark rim. A lit lamp glows in its full
// colour with a white gleam; a dark one shows the dim colour of the glass.
struct TLampColour {
  QRgb lit;
  QRgb dark;
};
constexpr TLampColour kLampColours[] = {
    {kRed, kMaroon},          {kBlue, kNavy},   {kLime, kGreen},     {kYellow, kOlive},
    {0xFFFF00FF, 0xFF800080}, {kSilver, kGray}, {0xFF00FFFF, kTeal}, {kWhite, kBlack},
};

QImage Lamp(int size, QRgb body, bool lit) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF glass(0.5, 0.5, size - 1.0, size - 1.0);
  const QColor colour = QColor::fromRgb(body);
  QRadialGradient shine(glass.center() - QPointF(size / 6.0, size / 6.0), size / 1.6);
  shine.setColorAt(0, lit ? colour.lighter(170) : colour.lighter(130));
  shine.setColorAt(0.55, colour);
  shine.setColorAt(1, lit ? colour.darker(140) : colour.darker(160));
  p.setPen(QPen(QColor(32, 32, 32), 1.0));
  p.setBrush(shine);
  p.drawEllipse(glass);
  if (lit) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QRectF(size * 0.25, size * 0.2, size * 0.25, size * 0.2));
  }
  p.end();
  return image;
}

template <int Colour, bool Small, bool Dark>
QImage LampBitmap(int scale) {
  const TLampColour& c = kLampColours[Colour];
  return Lamp((Small ? 15 : 17) * scale, Dark ? c.dark : c.lit, !Dark);
}

template <int Colour>
void AddLamps(std::vector<TDrawing>& list, const char* name) {
  const QString colour = QString::fromLatin1(name);
  const QString darkLarge = Colour == 7 ? QStringLiteral("BLACK") : QStringLiteral("DARK_") + colour;
  list.push_back({colour + QStringLiteral(".png"), &LampBitmap<Colour, false, false>});
  list.push_back({darkLarge + QStringLiteral(".png"), &LampBitmap<Colour, false, true>});
  list.push_back({colour + QStringLiteral("_LITE.png"), &LampBitmap<Colour, true, false>});
  list.push_back(
      {QStringLiteral("DARK_") + colour + QStringLiteral("_LITE.png"), &LampBitmap<Colour, true, true>});
}

std::vector<TDrawing> WithLamps(std::vector<TDrawing> list) {
  AddLamps<0>(list, "RED");
  AddLamps<1>(list, "BLUE");
  AddLamps<2>(list, "GREEN");
  AddLamps<3>(list, "YELLOW");
  AddLamps<4>(list, "MANGENTA");
  AddLamps<5>(list, "GRAY");
  AddLamps<6>(list, "CYAN");
  AddLamps<7>(list, "WHITE");
  return list;
}

}  // namespace

QString ScaledFileName(const QString& file, int scale) {
  if (scale == 1) return file;
  const qsizetype dot = file.lastIndexOf(u'.');
  return file.left(dot) + QStringLiteral("@%1x").arg(scale) + file.mid(dot);
}

const std::vector<TDrawing>& Drawings() {
  static const std::vector<TDrawing> drawings = WithLamps({
      {QStringLiteral("kelpdock32.png"), &ProgramIcon32},
      {QStringLiteral("kelpdock16.png"), &ProgramIcon16},
      {QStringLiteral("left.png"), &LeftGlyph},
      {QStringLiteral("right.png"), &RightGlyph},
      {QStringLiteral("up.png"), &UpGlyph},
      {QStringLiteral("down.png"), &DownGlyph},
      {QStringLiteral("add.png"), &AddGlyph},
      {QStringLiteral("remove.png"), &RemoveGlyph},
      {QStringLiteral("help.png"), &HelpGlyph},
      {QStringLiteral("use.png"), &UseGlyph},
      {QStringLiteral("about.png"), &AboutPicture},
  });
  return drawings;
}
