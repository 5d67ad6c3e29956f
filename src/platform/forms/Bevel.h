#pragma once

#include <QWidget>

// The form library's bevel: a lowered or raised box drawn in the shadow and
// highlight colours. It takes no input.
class TBevel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(TBevelStyle Style READ Style WRITE setStyle)

 public:
  enum TBevelStyle { bsLowered, bsRaised };
  Q_ENUM(TBevelStyle)

  explicit TBevel(QWidget* parent = nullptr);

  TBevelStyle Style() const { return style_; }
  void setStyle(TBevelStyle value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TBevelStyle style_ = bsLowered;
};
