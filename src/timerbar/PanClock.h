#pragma once

#include "platform/forms/Font.h"

#include <QBasicTimer>
#include <QFont>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QPainter;

// The time of day in the user's long time format: hours (with a leading zero
// where the locale writes one), minutes and seconds joined by the locale's
// separator, and the AM or PM text where the locale uses a 12-hour clock.
QString LongTimeText(const QTime& time);

// A status line in one of two modes, checked five times a second and redrawn
// when what it shows has changed: the time of day with the Num, Caps and
// Scroll Lock states (pmClock), or the free GDI, system and user resources in
// percent, drawn in an alert font below an alert level (pmResources). A click
// switches the mode when allowed; the hint always tells the other mode.
class TPanelClock final : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QFont AlertFont READ AlertQFont WRITE setAlertFont)
  Q_PROPERTY(int AlertFontColor READ AlertFontColor WRITE setAlertFontColor)
  Q_PROPERTY(int AlertLevel READ AlertLevel WRITE setAlertLevel)
  Q_PROPERTY(bool AlertMatchFont READ AlertMatchFont WRITE setAlertMatchFont)
  Q_PROPERTY(bool AllowClick READ AllowClick WRITE setAllowClick)
  Q_PROPERTY(TBevelStyle Bevel READ Bevel WRITE setBevel)
  Q_PROPERTY(int BevelWidth READ BevelWidth WRITE setBevelWidth)
  Q_PROPERTY(int ClockWidth READ ClockWidth WRITE setClockWidth)
  Q_PROPERTY(int Color READ Color WRITE setColor)
  Q_PROPERTY(QString Hint READ Hint WRITE setHint)
  Q_PROPERTY(QString Hint2 READ Hint2 WRITE setHint2)
  Q_PROPERTY(TPanelMode PanelMode READ PanelMode WRITE setPanelMode)
  Q_PROPERTY(int Space READ Space WRITE setSpace)

 public:
  enum TPanelMode { pmClock, pmResources };
  Q_ENUM(TPanelMode)
  enum TBevelStyle { bvNone, bvLowered, bvRaised };
  Q_ENUM(TBevelStyle)

  explicit TPanelClock(QWidget* parent = nullptr);
  ~TPanelClock() override;

  // The alert font: setting it copies the font and stops following Font.
  const TFont& AlertFont() const { return alertFont_; }
  void setAlertFont(const TFont& font);
  void setAlertFont(const QFont& font);  // keeps the alert colour
  QFont AlertQFont() const { return alertFont_.ToQFont(); }
  int AlertFontColor() const { return alertFont_.Color; }
  void setAlertFontColor(int color);

  int16_t AlertLevel() const { return alertLevel_; }
  void setAlertLevel(int value);  // kept within 0..100
  bool AlertMatchFont() const { return alertMatchFont_; }
  void setAlertMatchFont(bool value);
  bool AllowClick() const { return allowClick_; }
  void setAllowClick(bool value) { allowClick_ = value; }
  TBevelStyle Bevel() const { return bevel_; }
  void setBevel(TBevelStyle value);
  int16_t BevelWidth() const { return bevelWidth_; }
  void setBevelWidth(int value);
  // Also the least width of the control; a change does not resize it.
  int16_t ClockWidth() const { return clockWidth_; }
  void setClockWidth(int value);
  int32_t Color() const { return color_; }
  void setColor(int32_t value);
  // Font of the clock, the key names and the values at or above the level.
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);
  QString Hint() const { return toolTip(); }
  void setHint(const QString& value) { setToolTip(value); }
  QString Hint2() const { return hint2_; }
  void setHint2(const QString& value);
  TPanelMode PanelMode() const { return panelMode_; }
  void setPanelMode(TPanelMode value);
  int16_t Space() const { return space_; }
  void setSpace(int value);

  // Position and size; a width below ClockWidth becomes ClockWidth.
  void SetBounds(int left, int top, int width, int height);
  // The least size at which every reading of the current mode shows whole in
  // the fonts set (the widest: 100% of a resource, every lock key name).
  QSize FitSize() const;

  // What the control showed last.
  std::array<int16_t, 3> ResourceValues() const { return resourceValues_; }
  uint16_t LockKeys() const { return lockKeys_; }
  QString ClockText() const { return clockText_; }
  // The text the panel shows now, its sections joined by blanks.
  QString ShownText() const;
  // A click, as the mouse gives it (a screen reader's press).
  void Press();

  // The platform's click event; runs after a mode switch.
  std::function<void(QObject* sender)> OnClick;

  // One tick of the five-per-second check.
  void UpdateStep();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Click();
  // dirty: what is to be painted; fields wholly outside it are left alone.
  void Paint(QPainter& canvas, const QRegion& dirty);
  void DrawSection(QPainter& canvas, const QRect& r, const QRect& s, const QString& text);
  void CopyFontToAlert();

  QBasicTimer timer_;
  TFont alertFont_;
  TFont font_;
  int16_t alertLevel_ = 20;
  bool alertMatchFont_ = true;
  bool allowClick_ = true;
  TBevelStyle bevel_ = bvLowered;
  int16_t bevelWidth_ = 1;
  int16_t clockWidth_ = 96;
  int32_t color_ = -16;  // clBtnFace
  QString hint2_;
  TPanelMode panelMode_ = pmClock;
  int16_t space_ = 1;

  std::array<int16_t, 3> resourceValues_{0, 0, 0};
  uint16_t lockKeys_ = 0;
  QString clockText_;
  QColor canvasFontColor_;
};
