#include "controls/Feedback.h"

#include "platform/system/Metrics.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace {

// The products of the meter's arithmetic can leave 32 bits (Completed near
// its limit times a width); they are taken in 64 bits and the result is held
// in the range of its variable.
int32_t MulDiv32(int32_t a, int32_t b, int32_t c) {
  const int64_t r = int64_t{a} * b / c;
  return static_cast<int32_t>(
      std::clamp<int64_t>(r, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int16_t ToPercent(int64_t value) {
  return static_cast<int16_t>(std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(), 100));
}

// The platform's rectangle (left, top, right, bottom; right and bottom one
// past the last pixel) as a QRect.
QRect Rect(int l, int t, int r, int b) { return {l, t, r - l, b - t}; }

// A line from (x0, y0) towards (x1, y1), one pixel wide and without its end
// point, as the platform's lines are drawn. Only level and upright lines.
void Line(QPainter& canvas, const QColor& colour, int x0, int y0, int x1, int y1) {
  if (y0 == y1 && x1 != x0) {
    const int first = x1 > x0 ? x0 : x1 + 1;
    const int last = x1 > x0 ? x1 - 1 : x0;
    canvas.fillRect(Rect(first, y0, last + 1, y0 + 1), colour);
  } else if (x0 == x1 && y1 != y0) {
    const int first = y1 > y0 ? y0 : y1 + 1;
    const int last = y1 > y0 ? y1 - 1 : y0;
    canvas.fillRect(Rect(x0, first, x0 + 1, last + 1), colour);
  }
}

}  // namespace

TMeterBase::TMeterBase(QWidget* parent) : TGraphicControl(parent) {
  // The meter paints every pixel it covers.
  SetOpaque(true);
}

void TMeterBase::SetBackColor(int32_t value) {
  if (BackColor_ != value) {
    BackColor_ = value;
    Repaint();
  }
}

void TMeterBase::SetBorderStyle(TBorderStyle value) {
  if (BorderStyle_ != value) {
    BorderStyle_ = value;
    Repaint();
  }
}

void TMeterBase::SetForeColor(int32_t value) {
  if (ForeColor_ != value) {
    ForeColor_ = value;
    Repaint();
  }
}

void TMeterBase::SetShowPercent(bool value) {
  if (ShowPercent_ != value) {
    ShowPercent_ = value;
    Repaint();
  }
}

void TMeterBase::SetCompleted(int32_t value) {
  if (Completed_ != value) {
    Completed_ = value < Total_ ? value : Total_;
    UpdatePercent();
  }
}

void TMeterBase::SetTotal(int32_t value) {
  if (Total_ != value) {
    Total_ = value == 0 ? 1 : value;
    Completed_ = Completed_ < Total_ ? Completed_ : Total_;
    UpdatePercent();
  }
}

void TMeterBase::SetPercent(int16_t value) {
  if (Percent_ != value) {
    Percent_ = value > 100 ? int16_t{100} : value;
    Completed_ = MulDiv32(Total_, Percent_, 100);
    Repaint();
  }
}

void TMeterBase::UpdatePercent() {
  const int16_t percent = ToPercent(int64_t{Completed_} * 100 / Total_);
  if (percent != Percent_) {
    Percent_ = percent;
    Repaint();
  }
}

void TMeterBase::TextChanged() { Repaint(); }

TDodovUzudu::TDodovUzudu(QWidget* parent) : TMeterBase(parent) { resize(180, 25); }

void TDodovUzudu::SetBevelDepth(int value) {
  if (value >= 0 && value <= 10 && BevelDepth_ != value) {
    BevelDepth_ = static_cast<uint8_t>(value);
    Repaint();
  }
}

void TDodovUzudu::SetBevelType(TBevelType value) {
  if (BevelType_ != value) {
    BevelType_ = value;
    Repaint();
  }
}

void TDodovUzudu::SetBitmap(const QPixmap& value) {
  if (&value != &Bitmap_) {
    Bitmap_ = value;
    Repaint();
  }
}

void TDodovUzudu::SetBitmapDrawStyle(TBitmapDrawStyle value) {
  if (BitmapDrawStyle_ != value) {
    BitmapDrawStyle_ = value;
    Repaint();
  }
}

void TDodovUzudu::SetDirection(TMeterDirection value) {
  if (Direction_ != value) {
    Direction_ = value;
    Repaint();
  }
}

void TDodovUzudu::SetStyle(TMeterStyle value) {
  if (Style_ != value) {
    Style_ = value;
    Repaint();
  }
}

void TDodovUzudu::SetUseFontColor(bool value) {
  if (UseFontColor_ != value) {
    UseFontColor_ = value;
    Repaint();
  }
}

// Drawn off screen and copied in one step, so the meter never flickers.
void TDodovUzudu::Paint(QPainter& canvas) {
  QImage picture(size(), QImage::Format_RGB32);
  picture.fill(ColorToQColor(BackColor()));
  {
    QPainter offscreen(&picture);
    QRect area = rect();
    if (BorderStyle() == bsSingle) {
      DrawBorder(offscreen, area);
    }
    if (BevelDepth_ > 0 && BevelType_ != btNone) {
      DrawBevel(offscreen, area);
    }
    DrawMeter(offscreen, area);
  }
  canvas.drawImage(0, 0, picture);
}

void TDodovUzudu::DrawBorder(QPainter& canvas, QRect& area) const {
  canvas.setPen(ColorToQColor(clWindowFrame));
  canvas.setBrush(Qt::NoBrush);
  canvas.drawRect(area.adjusted(0, 0, -1, -1));
  area.adjust(1, 1, -1, -1);
}

void TDodovUzudu::DrawBevel(QPainter& canvas, QRect& area) const {
  const QColor a = ColorToQColor(BevelType_ == btInset ? clBtnHighlight : clBtnShadow);
  const QColor b = ColorToQColor(BevelType_ == btInset ? clBtnShadow : clBtnHighlight);
  for (int i = 0; i < BevelDepth_; ++i) {
    const int l = area.left();
    const int t = area.top();
    const int r = area.left() + area.width();
    const int bottom = area.top() + area.height();
    // From the bottom-left corner along the bottom and up the right side in
    // one colour, back along the top and down the left side in the other.
    Line(canvas, a, l, bottom - 1, r - 1, bottom - 1);
    Line(canvas, a, r - 1, bottom - 1, r - 1, t);
    Line(canvas, b, r - 1, t, l, t);
    Line(canvas, b, l, t, l, bottom - 1);
    area.adjust(1, 1, -1, -1);
  }
}

void TDodovUzudu::DrawMeter(QPainter& canvas, const QRect& inner) {
  QString text;
  if (!Caption().isEmpty()) {
    text = Caption();
  } else if (ShowPercent()) {
    text = QString::number(Percent()) + QLatin1Char('%');
  }

  const int l = inner.left();
  const int t = inner.top();
  const int r = inner.left() + std::max(inner.width(), 0);
  const int b = inner.top() + std::max(inner.height(), 0);
  // A negative Completed fills nothing rather than reaching past the frame.
  const int fillW = std::clamp(MulDiv32(Completed(), r - l, Total()), 0, r - l);
  const int fillH = std::clamp(MulDiv32(Completed(), b - t, Total()), 0, b - t);
  QRect filled;
  QRect empty;
  switch (Direction_) {
    case mdLeftToRight:
      filled = Rect(l, t, l + fillW, b);
      empty = Rect(l + fillW, t, r, b);
      break;
    case mdRightToLeft:
      filled = Rect(r - fillW, t, r, b);
      empty = Rect(l, t, r - fillW, b);
      break;
    case mdTopToBottom:
      filled = Rect(l, t, r, t + fillH);
      empty = Rect(l, t + fillH, r, b);
      break;
    case mdBottomToTop:
      filled = Rect(l, b - fillH, r, b);
      empty = Rect(l, t, r, b - fillH);
      break;
  }

  // The platform's text is drawn without smoothing: each pixel is in one of
  // the two colours.
  QFont font = this->font();
  font.setStyleStrategy(QFont::NoAntialias);
  canvas.setFont(font);
  const QFontMetrics metrics(font);
  const int x = width() / 2 - metrics.horizontalAdvance(text) / 2;
  const int y = (height() - metrics.height()) / 2;  // the height of "X": a full line of the font
  const int baseline = y + metrics.ascent();
  const QColor fontColour = FontColor();

  // Text over one part: the part filled with `brush`, the text in `pen`,
  // nothing drawn outside the part.
  auto write = [&](const QRect& part, const QColor* brush, const QColor& pen) {
    if (part.isEmpty()) {
      return;
    }
    canvas.save();
    canvas.setClipRect(part);
    if (brush != nullptr) {
      canvas.fillRect(part, *brush);
    }
    canvas.setPen(pen);
    canvas.drawText(x, baseline, text);
    canvas.restore();
  };

  const QColor fore = ColorToQColor(ForeColor());
  const QColor back = ColorToQColor(BackColor());
  if (Bitmap_.isNull()) {
    write(filled, &fore, UseFontColor_ ? fontColour : back);
    if (Percent() < 100) {
      write(empty, &back, UseFontColor_ ? fontColour : fore);
    }
    return;
  }

  const QRect innerRect = Rect(l, t, r, b);
  if (BitmapDrawStyle_ == dsStretch) {
    if (!filled.isEmpty()) {
      canvas.drawPixmap(filled, Bitmap_);
    }
    if (!empty.isEmpty()) {
      canvas.fillRect(empty, back);
    }
  } else if (!innerRect.isEmpty()) {
    QPixmap scratch(innerRect.size());
    {
      QPainter tiles(&scratch);
      const int pw = Bitmap_.width();
      const int ph = Bitmap_.height();
      int rows = scratch.height() / ph;
      if (scratch.height() % ph > 0 || rows == 0) {
        ++rows;
      }
      int columns = scratch.width() / pw;
      if (scratch.width() % pw > 0 || columns == 0) {
        ++columns;
      }
      for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
          tiles.drawPixmap(column * pw, row * ph, Bitmap_);
        }
      }
    }
    canvas.drawPixmap(l, t, scratch);
    if (!empty.isEmpty()) {
      if (BitmapDrawStyle_ == dsTile) {
        canvas.fillRect(empty, back);
      } else {
        canvas.save();
        canvas.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        canvas.fillRect(empty, Qt::white);
        canvas.restore();
      }
    }
  }
  // Over a picture the text is drawn as it is, in the font's own colour.
  write(innerRect, nullptr, fontColour);
}
