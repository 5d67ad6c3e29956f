#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

class QPainter;

// The form library's speed button: a flat 3D button with a glyph. A glyph
// bitmap of NumGlyphs images side by side holds the enabled image first and
// the disabled image second. Mouse presses are reported with their button, so
// a right press can page while a left click steps.
class TSpeedButton : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QPixmap Glyph READ Glyph WRITE setGlyph)
  Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE setNumGlyphs)
  Q_PROPERTY(TButtonLayout Layout READ Layout WRITE setLayout)
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
  Q_PROPERTY(QString Hint READ Hint WRITE setHint)
  Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)

 public:
  enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
  Q_ENUM(TButtonLayout)

  explicit TSpeedButton(QWidget* parent = nullptr);

  QPixmap Glyph() const { return glyph_; }
  void setGlyph(const QPixmap& value);
  int NumGlyphs() const { return numGlyphs_; }
  void setNumGlyphs(int value);
  TButtonLayout Layout() const { return layout_; }
  void setLayout(TButtonLayout value);
  QString Caption() const { return caption_; }
  void setCaption(const QString& value);
  QString Hint() const { return toolTip(); }
  void setHint(const QString& value) { setToolTip(value); }

  // The image shown for the current state (enabled or disabled).
  QPixmap CurrentGlyph() const;

  // Left click (press and release over the button).
  std::function<void(QObject* sender)> OnClick;
  // Any mouse press, with its button.
  std::function<void(QObject* sender, Qt::MouseButton button)> OnMouseDown;

  // Clicks the button as a user would (tests, keyboard).
  void Click();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void DrawFocus(QPainter& painter) const;

  QPixmap glyph_;
  int numGlyphs_ = 1;
  TButtonLayout layout_ = blGlyphLeft;
  QString caption_;
  bool down_ = false;
};
