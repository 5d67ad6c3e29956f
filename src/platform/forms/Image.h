#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

// The form library's image: shows a picture at its top-left corner; with
// AutoSize it takes the picture's size. A left click is reported.
class TImage : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QPixmap Picture READ Picture WRITE setPicture)
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE setAutoSize)

 public:
  explicit TImage(QWidget* parent = nullptr);

  QPixmap Picture() const { return picture_; }
  void setPicture(const QPixmap& value);
  bool AutoSize() const { return autoSize_; }
  void setAutoSize(bool value);

  std::function<void(QObject* sender)> OnClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPixmap picture_;
  bool autoSize_ = false;
};

// Icon `index` of a file (ExtractIcon) as a pixmap for a screen of
// `devicePixelRatio`: 32 x 32 device-independent pixels, made from the file's
// image for the device pixels they fill. Null when the file has no such icon.
QPixmap IconPixmap(const QString& fileName, int index, qreal devicePixelRatio);
