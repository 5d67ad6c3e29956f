#include "Artwork.h"

#include <cmath>

using namespace vga;

namespace {

// A classic window: black outline, navy title bar with a system box and
// sizing buttons, and a client area of `client` colour from (x0 + 1, y0 + 6)
// to (x1 - 1, y1 - 1).
void Window(TCanvas& c, int x0, int y0, int x1, int y1, QRgb client) {
  c.Fill(x0, y0, x1, y1, client);
  c.Frame(x0, y0, x1, y1, Black);
  c.Fill(x0 + 1, y0 + 1, x1 - 1, y0 + 4, Navy);
  c.HLine(x0 + 1, x1 - 1, y0 + 5, Black);
  // System menu box and the two sizing buttons.
  c.Fill(x0 + 1, y0 + 1, x0 + 4, y0 + 4, Silver);
  c.HLine(x0 + 2, x0 + 3, y0 + 2, White);
  c.VLine(x0 + 5, y0 + 1, y0 + 4, Black);
  c.Fill(x1 - 8, y0 + 1, x1 - 1, y0 + 4, Silver);
  c.VLine(x1 - 9, y0 + 1, y0 + 4, Black);
  c.VLine(x1 - 4, y0 + 1, y0 + 4, Black);
  c.Px(x1 - 7, y0 + 2, Black);
  c.HLine(x1 - 7, x1 - 5, y0 + 2, Black);
  c.Px(x1 - 6, y0 + 3, Black);
  c.Px(x1 - 2, y0 + 2, Black);
  c.HLine(x1 - 3, x1 - 1, y0 + 3, Black);
}

// A filled box with an outline one pixel outside it.
void OutlinedBox(TCanvas& c, int x0, int y0, int x1, int y1, QRgb fill, QRgb outline) {
  c.Fill(x0, y0, x1, y1, fill);
  c.Frame(x0 - 1, y0 - 1, x1 + 1, y1 + 1, outline);
}

// A raised casing: bevelled on its own edge, outlined in black just outside.
void RaisedCasing(TCanvas& c, int x0, int y0, int x1, int y1, QRgb face, QRgb light, QRgb dark) {
  c.Fill(x0, y0, x1, y1, face);
  c.Bevel(x0, y0, x1, y1, light, dark);
  c.Frame(x0 - 1, y0 - 1, x1 + 1, y1 + 1, Black);
}

// A screen sunk into its casing: the bevel runs just outside it, dark on the
// top and left.
void SunkScreen(TCanvas& c, int x0, int y0, int x1, int y1, QRgb face, QRgb dark, QRgb light) {
  c.Fill(x0, y0, x1, y1, face);
  c.Bevel(x0 - 1, y0 - 1, x1 + 1, y1 + 1, dark, light);
}

void DosPrompt(TCanvas& c) {
  Window(c, 1, 3, 30, 28, Black);
  c.Text5x7(4, 13, "C:\\>", Silver);
  c.Fill(26, 18, 29, 19, Silver);  // the cursor
}

void Program(TCanvas& c) {
  Window(c, 1, 3, 30, 28, White);
  // A menu bar, then a toolbar of two buttons and a few lines of content.
  c.HLine(2, 29, 10, Black);
  c.HLine(3, 5, 8, Gray);
  c.HLine(8, 11, 8, Gray);
  c.HLine(14, 16, 8, Gray);
  for (int i = 0; i < 3; ++i) {
    const int x = 4 + 7 * i;
    c.Fill(x, 13, x + 5, 18, Silver);
    c.Bevel(x, 13, x + 5, 18, White, Gray);
  }
  c.Fill(5, 14, 7, 16, Red);
  c.Fill(12, 14, 14, 16, Blue);
  c.Fill(19, 14, 21, 16, Green);
  c.HLine(4, 25, 21, Gray);
  c.HLine(4, 21, 23, Gray);
  c.HLine(4, 24, 25, Gray);
}

void Terminal(TCanvas& c) {
  // Monitor casing with the screen sunk into it, on a small stand.
  RaisedCasing(c, 2, 1, 29, 23, Silver, White, Gray);
  SunkScreen(c, 5, 4, 26, 19, Black, Gray, White);
  for (int y = 6; y <= 16; y += 2) {
    c.HLine(7, 7 + ((y * 7) % 13) + 4, y, Lime);
  }
  c.Fill(16, 16, 17, 16, Lime);
  c.Px(25, 22, Lime);
  c.HLine(20, 23, 22, Gray);
  c.Fill(11, 25, 20, 26, Gray);
  OutlinedBox(c, 6, 27, 25, 30, Silver, Black);
  c.HLine(6, 25, 27, White);
  c.VLine(10, 25, 26, Black);
  c.VLine(21, 25, 26, Black);
}

void Document(TCanvas& c) {
  // A page with its top right corner folded down.
  QPolygon page;
  page << QPoint(6, 1) << QPoint(20, 1) << QPoint(26, 7) << QPoint(26, 30) << QPoint(6, 30);
  c.FillPolygon(page, White);
  c.Line(6, 1, 20, 1, Black);
  c.Line(20, 1, 26, 7, Black);
  c.VLine(26, 7, 30, Black);
  c.HLine(6, 26, 30, Black);
  c.VLine(5, 1, 30, Black);
  c.VLine(27, 8, 31, Gray);
  c.HLine(6, 27, 31, Gray);
  QPolygon fold;
  fold << QPoint(20, 2) << QPoint(20, 7) << QPoint(25, 7);
  c.FillPolygon(fold, Silver);
  c.VLine(20, 1, 7, Black);
  c.HLine(20, 26, 7, Black);
  for (int y = 6; y <= 27; y += 3) {
    const int end = y < 9 ? 17 : (y % 2 == 0 ? 23 : 21);
    c.HLine(8, end, y, y == 6 ? Navy : Gray);
  }
  c.HLine(8, 15, 27, Gray);
}

void Globe(TCanvas& c) {
  c.FillEllipse(2, 2, 29, 29, Blue);
  // Land masses, drawn as rough blobs and clipped to the sphere below.
  TCanvas land;
  QPolygon americas;
  americas << QPoint(6, 6) << QPoint(13, 4) << QPoint(15, 8) << QPoint(12, 12) << QPoint(13, 16)
           << QPoint(16, 19) << QPoint(14, 26) << QPoint(11, 27) << QPoint(10, 20) << QPoint(7, 15)
           << QPoint(4, 12);
  land.FillPolygon(americas, Green);
  QPolygon old;
  old << QPoint(19, 5) << QPoint(26, 7) << QPoint(29, 12) << QPoint(25, 14) << QPoint(26, 20)
      << QPoint(22, 24) << QPoint(20, 19) << QPoint(18, 14) << QPoint(20, 10);
  land.FillPolygon(old, Green);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (land.At(x, y) == Green && c.At(x, y) == Blue) {
        c.Px(x, y, (x + y < 22) ? Lime : Green);
      }
    }
  }
  // Meridians and the equator.
  c.OutlineEllipse(9, 2, 22, 29, Navy);
  c.VLine(15, 3, 28, Navy);
  c.HLine(3, 28, 15, Navy);
  c.HLine(5, 26, 8, Navy);
  c.HLine(5, 26, 23, Navy);
  // A glint of light.
  c.Px(8, 6, White);
  c.Px(9, 5, White);
  c.Px(7, 7, White);
  c.OutlineEllipse(2, 2, 29, 29, Black);
}

void Mail(TCanvas& c) {
  OutlinedBox(c, 2, 8, 29, 25, White, Black);
  // The flap, and the folds from the bottom corners.
  c.Line(2, 8, 15, 18, Black);
  c.Line(29, 8, 16, 18, Black);
  c.Line(2, 25, 11, 17, Gray);
  c.Line(29, 25, 20, 17, Gray);
  c.HLine(2, 30, 27, Gray);
  c.VLine(31, 8, 27, Gray);
  // A stamp and a postmark.
  OutlinedBox(c, 24, 10, 28, 14, Red, Maroon);
  c.Px(26, 12, Yellow);
}

void News(TCanvas& c) {
  // Two sheets, the back one offset.
  OutlinedBox(c, 6, 2, 29, 27, Silver, Black);
  OutlinedBox(c, 2, 4, 26, 30, White, Black);
  // Masthead, a picture and columns of text.
  c.Fill(3, 5, 25, 13, Black);
  c.Text5x7(5, 6, "N", White);
  c.HLine(12, 23, 8, White);
  c.HLine(12, 20, 10, White);
  c.HLine(3, 25, 15, Gray);
  c.Fill(3, 17, 12, 23, Teal);
  c.Fill(5, 19, 8, 21, Aqua);
  c.Frame(3, 17, 12, 23, Navy);
  for (int y = 17; y <= 29; y += 2) {
    c.HLine(15, 25, y, Gray);
  }
  for (int y = 25; y <= 29; y += 2) {
    c.HLine(3, 12, y, Gray);
  }
}

void Telephone(TCanvas& c) {
  // The handset resting on top.
  QPolygon handset;
  handset << QPoint(2, 7) << QPoint(6, 4) << QPoint(25, 4) << QPoint(29, 7) << QPoint(29, 10)
          << QPoint(23, 10) << QPoint(22, 8) << QPoint(9, 8) << QPoint(8, 10) << QPoint(2, 10);
  c.FillPolygon(handset, Red);
  c.HLine(7, 24, 5, White);
  // The body with its dial.
  QPolygon body;
  body << QPoint(8, 12) << QPoint(23, 12) << QPoint(28, 26) << QPoint(3, 26);
  c.FillPolygon(body, Red);
  c.Fill(3, 27, 28, 28, Maroon);
  c.OutlineShape(Black);
  c.FillEllipse(10, 14, 21, 25, White);
  c.OutlineEllipse(10, 14, 21, 25, Black);
  const int holes[][2] = {{15, 15}, {18, 16}, {19, 19}, {18, 22}, {15, 23}, {12, 22}, {11, 19}, {12, 16}};
  for (const auto& h : holes) {
    c.Px(h[0], h[1], Black);
  }
  c.Fill(15, 19, 16, 20, Silver);
  c.Line(7, 14, 5, 21, White);
}

void Modem(TCanvas& c) {
  // A flat box seen a little from above: top face, front panel with lights.
  QPolygon top;
  top << QPoint(6, 12) << QPoint(29, 12) << QPoint(26, 17) << QPoint(2, 17);
  c.FillPolygon(top, Silver);
  c.Fill(2, 18, 26, 25, Gray);
  QPolygon side;
  side << QPoint(27, 17) << QPoint(29, 13) << QPoint(29, 21) << QPoint(27, 25);
  c.FillPolygon(side, Black);
  c.HLine(6, 28, 13, White);
  c.OutlineShape(Black);
  c.HLine(2, 26, 17, Black);
  const QRgb lights[] = {Red, Lime, Lime, Yellow, Red, Lime};
  for (int i = 0; i < 6; ++i) {
    c.Fill(4 + 3 * i, 21, 5 + 3 * i, 22, lights[i]);
  }
  c.HLine(23, 25, 21, Silver);
  c.HLine(23, 25, 23, Silver);
  // The phone line leaving the back and curling up.
  c.Line(20, 12, 21, 8, Black);
  c.Line(21, 8, 25, 4, Black);
  c.Line(25, 4, 29, 3, Black);
  c.Px(19, 11, Black);
  c.Fill(18, 11, 21, 11, Black);
}

void Folder(TCanvas& c) {
  // Back of the folder with its tab, then the front flap a little lower.
  c.Fill(2, 8, 28, 26, Olive);
  c.Fill(3, 6, 11, 8, Olive);
  c.HLine(3, 11, 5, Black);
  c.Px(2, 6, Black);
  c.Px(12, 6, Black);
  c.HLine(13, 28, 7, Black);
  c.VLine(1, 7, 26, Black);
  c.VLine(29, 8, 26, Black);
  // A sheet of paper peeking out.
  c.Fill(5, 9, 25, 12, White);
  QPolygon front;
  front << QPoint(5, 13) << QPoint(30, 13) << QPoint(27, 26) << QPoint(2, 26);
  c.FillPolygon(front, Yellow);
  c.Line(5, 13, 30, 13, Black);
  c.Line(30, 13, 27, 26, Black);
  c.Line(5, 13, 2, 26, Black);
  c.HLine(1, 28, 27, Black);
  c.HLine(6, 28, 14, White);
  c.HLine(3, 26, 26, Olive);
}

void Calculator(TCanvas& c) {
  RaisedCasing(c, 5, 1, 26, 30, Gray, Silver, Black);
  // Display.
  SunkScreen(c, 8, 3, 23, 9, Teal, Black, White);
  c.Text3x5(9, 4, "1994", Black);
  // Keys: four columns of white keys, the last one red.
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      const int x = 7 + 5 * col;
      const int y = 13 + 4 * row;
      const QRgb face = (col == 3) ? (row == 3 ? Red : Silver) : White;
      c.Fill(x, y, x + 3, y + 2, face);
      c.HLine(x, x + 3, y + 3, Black);
    }
  }
  c.HLine(7, 25, 29, Gray);
}

void Clock(TCanvas& c) {
  c.FillEllipse(1, 1, 30, 30, Navy);
  c.FillEllipse(4, 4, 27, 27, White);
  c.OutlineEllipse(1, 1, 30, 30, Black);
  c.OutlineEllipse(4, 4, 27, 27, Gray);
  // Hour marks.
  for (int h = 0; h < 12; ++h) {
    const double a = h * M_PI / 6;
    const int x = int(std::lround(15.5 + 10 * std::sin(a) - 0.5));
    const int y = int(std::lround(15.5 - 10 * std::cos(a) - 0.5));
    c.Px(x, y, Black);
    if (h % 3 == 0) {
      c.Px(x + (h == 9 ? 1 : h == 3 ? -1 : 0), y + (h == 0 ? 1 : h == 6 ? -1 : 0), Black);
    }
  }
  // Ten past ten, and the second hand.
  c.Line(15, 15, 9, 11, Black);
  c.Line(16, 15, 10, 11, Black);
  c.Line(15, 15, 22, 8, Black);
  c.Line(16, 16, 23, 9, Black);
  c.Line(15, 16, 12, 24, Red);
  c.Fill(15, 15, 16, 16, Maroon);
  c.Px(8, 6, Aqua);
  c.Px(7, 7, Aqua);
}

void Disk(TCanvas& c) {
  // A 3.5-inch disk: body with a cut corner, the metal shutter and the label.
  QPolygon body;
  body << QPoint(2, 2) << QPoint(29, 2) << QPoint(29, 29) << QPoint(4, 29) << QPoint(2, 27);
  c.FillPolygon(body, Navy);
  c.OutlineShape(Black);
  c.Fill(9, 2, 23, 11, Silver);
  c.VLine(8, 2, 11, Black);
  c.VLine(24, 2, 11, Black);
  c.HLine(8, 24, 12, Black);
  c.HLine(9, 23, 2, White);
  c.Fill(18, 4, 21, 10, Navy);
  c.Fill(5, 15, 26, 29, White);
  c.Frame(4, 14, 27, 29, Black);
  for (int y = 18; y <= 27; y += 3) {
    c.HLine(7, 24, y, Blue);
  }
  c.Px(27, 3, Blue);
  c.Fill(3, 4, 4, 5, Black);
}

void Printer(TCanvas& c) {
  // Paper coming out at the top.
  c.Fill(8, 1, 23, 12, White);
  c.Frame(7, 0, 24, 12, Black);
  for (int y = 3; y <= 9; y += 2) {
    c.HLine(10, y == 9 ? 16 : 21, y, Gray);
  }
  // The body.
  QPolygon body;
  body << QPoint(3, 13) << QPoint(28, 13) << QPoint(30, 17) << QPoint(30, 26) << QPoint(1, 26)
       << QPoint(1, 17);
  c.FillPolygon(body, Silver);
  c.HLine(3, 28, 14, White);
  c.Fill(2, 22, 29, 25, Gray);
  c.Fill(6, 17, 25, 18, Black);  // the paper slot
  c.Fill(25, 21, 26, 21, Lime);
  c.Fill(21, 21, 22, 21, Green);
  c.HLine(1, 30, 27, Black);
  c.Line(3, 13, 1, 17, Black);
  c.Line(28, 13, 30, 17, Black);
  c.VLine(0, 17, 27, Black);
  c.VLine(31, 17, 27, Black);
  c.HLine(3, 28, 12, Black);
  c.Fill(4, 28, 7, 29, Black);
  c.Fill(24, 28, 27, 29, Black);
}

void Gear(TCanvas& c) {
  // Eight teeth around a wheel, with a hole in the middle.
  for (int t = 0; t < 8; ++t) {
    const double a = t * M_PI / 4;
    const double cx = 15.5;
    const double cy = 15.5;
    QPolygon tooth;
    for (const auto& [r, da] :
         {std::pair{10.0, -0.28}, std::pair{14.5, -0.2}, std::pair{14.5, 0.2}, std::pair{10.0, 0.28}}) {
      tooth << QPoint(int(std::lround(cx + r * std::cos(a + da) - 0.5)),
                      int(std::lround(cy + r * std::sin(a + da) - 0.5)));
    }
    c.FillPolygon(tooth, Silver);
  }
  c.FillEllipse(5, 5, 26, 26, Silver);
  // The side away from the light is in shadow.
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (c.At(x, y) == Silver && x + y > 36) {
        c.Px(x, y, Gray);
      }
    }
  }
  c.OutlineShape(Black);
  c.OutlineEllipse(9, 9, 22, 22, White);
  c.FillEllipse(12, 12, 19, 19, 0);  // see-through
  c.OutlineEllipse(11, 11, 20, 20, Black);
  // Light from the top left.
  c.Line(7, 12, 12, 7, White);
  c.Line(8, 13, 13, 8, White);
}

void Question(TCanvas& c) {
  c.FillEllipse(1, 1, 30, 30, Blue);
  c.OutlineEllipse(1, 1, 30, 30, Navy);
  // A bold question mark: the 5 x 7 glyph drawn at three pixels a dot.
  static const uint8_t rows[7] = {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04};
  for (int r = 0; r < 7; ++r) {
    for (int k = 0; k < 5; ++k) {
      if ((rows[r] >> (4 - k)) & 1) {
        c.Fill(8 + 3 * k, 5 + 3 * r, 10 + 3 * k, 7 + 3 * r, White);
      }
    }
  }
  c.Px(7, 7, Aqua);
  c.Px(8, 6, Aqua);
  c.Px(6, 9, Aqua);
}

void Network(TCanvas& c) {
  // Two small computers joined by a cable.
  auto computer = [&](int x, int y) {
    c.Fill(x, y, x + 11, y + 8, Silver);
    c.Frame(x, y, x + 11, y + 8, Black);
    c.Fill(x + 2, y + 2, x + 9, y + 6, Teal);
    c.Fill(x + 2, y + 10, x + 9, y + 11, Silver);
    c.Frame(x + 1, y + 9, x + 10, y + 12, Black);
  };
  computer(1, 1);
  computer(19, 17);
  // The cable, with a plug where it meets the second one.
  c.VLine(6, 14, 23, Black);
  c.VLine(7, 14, 23, Gray);
  c.HLine(6, 16, 24, Black);
  c.HLine(8, 16, 23, Gray);
  c.Fill(16, 22, 18, 25, Gray);
  c.Frame(15, 21, 19, 26, Black);
}

void Book(TCanvas& c) {
  // A closed book, spine on the left, pages showing at the bottom edge.
  QPolygon cover;
  cover << QPoint(6, 2) << QPoint(28, 2) << QPoint(28, 24) << QPoint(6, 24);
  c.FillPolygon(cover, Maroon);
  c.Fill(6, 25, 28, 28, White);
  c.Fill(3, 2, 5, 28, Red);
  c.OutlineShape(Black);
  c.HLine(7, 28, 25, Silver);
  c.HLine(7, 28, 27, Silver);
  c.VLine(6, 2, 28, Black);
  OutlinedBox(c, 11, 7, 23, 11, Yellow, Olive);
  c.HLine(12, 22, 16, Red);
  c.HLine(12, 20, 18, Red);
}

void Chat(TCanvas& c) {
  // Two speech bubbles, one answering the other.
  c.FillEllipse(1, 2, 21, 16, White);
  QPolygon tail;
  tail << QPoint(5, 13) << QPoint(3, 20) << QPoint(11, 15);
  c.FillPolygon(tail, White);
  c.OutlineShape(Black);
  TCanvas second;
  second.FillEllipse(11, 12, 30, 26, Yellow);
  QPolygon tail2;
  tail2 << QPoint(26, 23) << QPoint(29, 30) << QPoint(20, 25);
  second.FillPolygon(tail2, Yellow);
  second.OutlineShape(Black);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (qAlpha(second.At(x, y)) != 0) {
        c.Px(x, y, second.At(x, y));
      }
    }
  }
  for (int i = 0; i < 3; ++i) {
    c.Fill(6 + 4 * i, 8, 7 + 4 * i, 9, Black);
  }
  c.HLine(16, 25, 18, Olive);
  c.HLine(16, 23, 20, Olive);
}

void Lightning(TCanvas& c) {
  // A connection: a bolt between two plugs.
  QPolygon bolt;
  bolt << QPoint(18, 1) << QPoint(8, 17) << QPoint(15, 17) << QPoint(11, 30) << QPoint(24, 12)
       << QPoint(17, 12) << QPoint(23, 1);
  c.FillPolygon(bolt, Yellow);
  c.OutlineShape(Black);
  c.Line(18, 2, 11, 15, White);
}

}  // namespace

const std::vector<TArtwork>& Artworks() {
  static const std::vector<TArtwork> artworks{
      {"dosprompt", DosPrompt}, {"program", Program},       {"terminal", Terminal},
      {"document", Document},   {"globe", Globe},           {"mail", Mail},
      {"news", News},           {"telephone", Telephone},   {"modem", Modem},
      {"folder", Folder},       {"calculator", Calculator}, {"clock", Clock},
      {"disk", Disk},           {"printer", Printer},       {"gear", Gear},
      {"question", Question},   {"network", Network},       {"book", Book},
      {"chat", Chat},           {"connect", Lightning},
  };
  return artworks;
}
