#pragma once

#include <QString>
#include <QWidget>

class QPainter;

// The form library's graphic control: a control without a window of its own
// that paints on its parent. Qt's child widgets already have no native window
// (they are drawn into their top-level window's backing store in the window's
// paint pass), so the control is a plain child widget that never takes the
// keyboard focus and draws nothing but what Paint draws: where Paint leaves a
// pixel alone, the parent shows through. An opaque control promises to paint
// every pixel of its rectangle, so nothing is erased or painted under it.
//
// Stored properties: Caption (the control's text), ParentFont, ShowHint,
// ParentShowHint. The hint is the widget's tool tip.
class TGraphicControl : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
  Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
  Q_PROPERTY(bool ParentShowHint READ ParentShowHint WRITE SetParentShowHint)

 public:
  explicit TGraphicControl(QWidget* parent = nullptr);

  // Writing a different text runs TextChanged.
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& value);

  // True: the font and its colour follow the parent's. Giving the control a
  // font of its own (setFont) makes it false.
  bool ParentFont() const;
  void SetParentFont(bool value);

  // With ParentShowHint the control shows its hint when its parent does (a
  // parent says so with a "ShowHint" property, and shows hints without one);
  // otherwise when ShowHint is true.
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool value);
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool value);

  // The colour the control's font is drawn in.
  QColor FontColor() const;

  // Paints the control at once on its parent when it is visible (nothing
  // waits for the next paint cycle).
  void Repaint();

 protected:
  // Draws the control; the painter covers the control's rectangle.
  virtual void Paint(QPainter& canvas) = 0;
  // The control's text changed.
  virtual void TextChanged() {}
  // An opaque control paints every pixel of its rectangle.
  void SetOpaque(bool value);

  void paintEvent(QPaintEvent* event) final;
  bool event(QEvent* event) override;

 private:
  bool HintsShown() const;

  QString caption_;
  bool showHint_ = false;
  bool parentShowHint_ = true;
};
