#pragma once

#include "platform/forms/GraphicControl.h"

#include <QPixmap>

#include <cstdint>

// A progress meter: a rectangle filled in proportion to Completed out of Total,
// with the percentage (or the caption) written across it in the opposite
// colours over the filled and the empty part.
//
// TMeterBase keeps the values and the colours. The setters keep Total never 0,
// Completed never above Total, Percent never above 100 and, after a change of
// Completed or Total, Percent = Completed * 100 / Total.
class TMeterBase : public TGraphicControl {
  Q_OBJECT
  Q_PROPERTY(int BackColor READ BackColor WRITE SetBackColor)
  Q_PROPERTY(TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
  Q_PROPERTY(int Completed READ Completed WRITE SetCompleted)
  Q_PROPERTY(int ForeColor READ ForeColor WRITE SetForeColor)
  Q_PROPERTY(int Percent READ Percent WRITE SetPercent)
  Q_PROPERTY(bool ShowPercent READ ShowPercent WRITE SetShowPercent)
  Q_PROPERTY(int Total READ Total WRITE SetTotal)

 public:
  enum TBorderStyle { bsNone, bsSingle };
  Q_ENUM(TBorderStyle)

  explicit TMeterBase(QWidget* parent = nullptr);

  int32_t BackColor() const { return BackColor_; }
  void SetBackColor(int32_t value);
  TBorderStyle BorderStyle() const { return BorderStyle_; }
  void SetBorderStyle(TBorderStyle value);
  int32_t ForeColor() const { return ForeColor_; }
  void SetForeColor(int32_t value);
  bool ShowPercent() const { return ShowPercent_; }
  void SetShowPercent(bool value);

  // Clamped to Total; repaints only when the whole percentage changes.
  int32_t Completed() const { return Completed_; }
  void SetCompleted(int32_t value);
  // 0 counts as 1; Completed is clamped to the new total.
  int32_t Total() const { return Total_; }
  void SetTotal(int32_t value);
  // At most 100; sets Completed to Total * value / 100.
  int16_t Percent() const { return Percent_; }
  void SetPercent(int16_t value);

 protected:
  void TextChanged() override;
  void UpdatePercent();

 private:
  int32_t BackColor_ = 0xFFFFFF;  // clWhite
  TBorderStyle BorderStyle_ = bsNone;
  int32_t Completed_ = 50;
  int32_t ForeColor_ = 0xFF0000;  // clBlue
  int16_t Percent_ = 50;
  bool ShowPercent_ = true;
  int32_t Total_ = 100;
};

// The meter as it is drawn: a frame bevel, a fill direction and an optional
// picture for the filled part. New meters are 180 x 25 pixels.
class TDodovUzudu : public TMeterBase {
  Q_OBJECT
  Q_PROPERTY(int BevelDepth READ BevelDepth WRITE SetBevelDepth)
  Q_PROPERTY(TBevelType BevelType READ BevelType WRITE SetBevelType)
  Q_PROPERTY(QPixmap Bitmap READ Bitmap WRITE SetBitmap)
  Q_PROPERTY(TBitmapDrawStyle BitmapDrawStyle READ BitmapDrawStyle WRITE SetBitmapDrawStyle)
  Q_PROPERTY(TMeterDirection Direction READ Direction WRITE SetDirection)
  Q_PROPERTY(TMeterStyle Style READ Style WRITE SetStyle)
  Q_PROPERTY(bool UseFontColor READ UseFontColor WRITE SetUseFontColor)

 public:
  enum TBevelType { btNone, btInset, btRaised };
  Q_ENUM(TBevelType)
  enum TBitmapDrawStyle { dsStretch, dsTile, dsTileInvert };
  Q_ENUM(TBitmapDrawStyle)
  enum TMeterDirection { mdLeftToRight, mdRightToLeft, mdTopToBottom, mdBottomToTop };
  Q_ENUM(TMeterDirection)
  enum TMeterStyle { msStandard };
  Q_ENUM(TMeterStyle)

  explicit TDodovUzudu(QWidget* parent = nullptr);

  // 0 to 10; other values are ignored.
  uint8_t BevelDepth() const { return BevelDepth_; }
  void SetBevelDepth(int value);
  TBevelType BevelType() const { return BevelType_; }
  void SetBevelType(TBevelType value);
  // The meter keeps a copy of the picture; an empty picture means none.
  const QPixmap& Bitmap() const { return Bitmap_; }
  void SetBitmap(const QPixmap& value);
  TBitmapDrawStyle BitmapDrawStyle() const { return BitmapDrawStyle_; }
  void SetBitmapDrawStyle(TBitmapDrawStyle value);
  TMeterDirection Direction() const { return Direction_; }
  void SetDirection(TMeterDirection value);
  TMeterStyle Style() const { return Style_; }
  void SetStyle(TMeterStyle value);
  // True: the text keeps the font's colour on both parts.
  bool UseFontColor() const { return UseFontColor_; }
  void SetUseFontColor(bool value);

 protected:
  void Paint(QPainter& canvas) override;

 private:
  void DrawBorder(QPainter& canvas, QRect& area) const;
  void DrawBevel(QPainter& canvas, QRect& area) const;
  void DrawMeter(QPainter& canvas, const QRect& inner);

  uint8_t BevelDepth_ = 1;
  TBevelType BevelType_ = btInset;
  QPixmap Bitmap_;
  TBitmapDrawStyle BitmapDrawStyle_ = dsStretch;
  TMeterDirection Direction_ = mdLeftToRight;
  TMeterStyle Style_ = msStandard;
  bool UseFontColor_ = false;
};
