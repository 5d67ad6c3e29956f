#pragma once

#include <QImage>
#include <QPolygon>
#include <QString>

// The sixteen colours of the classic VGA desktop; every icon is drawn with these.
namespace vga {
constexpr QRgb Black = 0xFF000000, Maroon = 0xFF800000, Green = 0xFF008000, Olive = 0xFF808000,
               Navy = 0xFF000080, Purple = 0xFF800080, Teal = 0xFF008080, Silver = 0xFFC0C0C0,
               Gray = 0xFF808080, Red = 0xFFFF0000, Lime = 0xFF00FF00, Yellow = 0xFFFFFF00, Blue = 0xFF0000FF,
               Fuchsia = 0xFFFF00FF, Aqua = 0xFF00FFFF, White = 0xFFFFFFFF;
constexpr QRgb Palette[16] = {Black, Maroon, Green, Olive,  Navy, Purple,  Teal, Silver,
                              Gray,  Red,    Lime,  Yellow, Blue, Fuchsia, Aqua, White};
}  // namespace vga

// A 32 x 32 pixel canvas with the few primitives pixel art needs. All
// coordinates are inclusive pixel positions; nothing is antialiased.
class TCanvas {
 public:
  static constexpr int kSide = 32;
  TCanvas();

  const QImage& Image() const { return image_; }

  void Px(int x, int y, QRgb c);
  QRgb At(int x, int y) const;
  void HLine(int x0, int x1, int y, QRgb c);
  void VLine(int x, int y0, int y1, QRgb c);
  void Line(int x0, int y0, int x1, int y1, QRgb c);
  void Fill(int x0, int y0, int x1, int y1, QRgb c);
  void Frame(int x0, int y0, int x1, int y1, QRgb c);
  // A raised or sunk edge: light on the top and left, dark on the bottom and right.
  void Bevel(int x0, int y0, int x1, int y1, QRgb light, QRgb dark);
  void FillEllipse(int x0, int y0, int x1, int y1, QRgb c);
  void OutlineEllipse(int x0, int y0, int x1, int y1, QRgb c);
  void FillPolygon(const QPolygon& points, QRgb c);
  // Draws a one-pixel border in `c` around everything drawn so far: every
  // transparent pixel next to a drawn one takes the colour.
  void OutlineShape(QRgb c);
  // Text in a 5 x 7 (or 3 x 5) pixel face; only the characters the icons use.
  void Text5x7(int x, int y, const QString& text, QRgb c);
  void Text3x5(int x, int y, const QString& text, QRgb c);

 private:
  bool InEllipse(int x, int y, int x0, int y0, int x1, int y1) const;
  QImage image_;
};
