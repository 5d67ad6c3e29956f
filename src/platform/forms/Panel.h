#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

// The form library's panel: a rectangle in a stored colour with an outer and an
// inner bevel and an optional single border. Children are placed in the panel's
// own coordinates, bevels included.
class TPanel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(TBevelCut BevelInner READ BevelInner WRITE setBevelInner)
  Q_PROPERTY(TBevelCut BevelOuter READ BevelOuter WRITE setBevelOuter)
  Q_PROPERTY(int BevelWidth READ BevelWidth WRITE setBevelWidth)
  Q_PROPERTY(int BorderWidth READ BorderWidth WRITE setBorderWidth)
  Q_PROPERTY(TBorderStyle BorderStyle READ BorderStyle WRITE setBorderStyle)
  Q_PROPERTY(int Color READ Color WRITE setColor)
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)

 public:
  enum TBevelCut { bvNone, bvLowered, bvRaised };
  Q_ENUM(TBevelCut)
  enum TBorderStyle { bsNone, bsSingle };
  Q_ENUM(TBorderStyle)

  explicit TPanel(QWidget* parent = nullptr);

  TBevelCut BevelInner() const { return bevelInner_; }
  void setBevelInner(TBevelCut value);
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void setBevelOuter(TBevelCut value);
  int BevelWidth() const { return bevelWidth_; }
  void setBevelWidth(int value);
  int BorderWidth() const { return borderWidth_; }
  void setBorderWidth(int value);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void setBorderStyle(TBorderStyle value);
  int32_t Color() const { return color_; }
  void setColor(int32_t value);
  QString Caption() const { return caption_; }
  void setCaption(const QString& value);

  // Called on a left click on the panel itself (not on a child).
  std::function<void(QObject* sender)> OnClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void childEvent(QChildEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TBevelCut bevelInner_ = bvNone;
  TBevelCut bevelOuter_ = bvRaised;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  TBorderStyle borderStyle_ = bsNone;
  int32_t color_ = -16;  // clBtnFace
  QString caption_;
  // The single border lies outside the children's area on the platform we
  // imitate; drawn on a see-through child kept above the others, no child
  // can cover it.
  QWidget* borderOverlay_ = nullptr;
};
