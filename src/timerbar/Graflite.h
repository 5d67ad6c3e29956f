#pragma once

#include <QWidget>

#include <functional>

// One indicator lamp in one of eight colours, lit or dark, in a large
// (17 x 17) or a small (15 x 15) drawing. Each state is a bitmap of the
// program's resources under a fixed name, copied onto the control at (1, 1).
class TGraphicLight final : public QWidget {
  Q_OBJECT
  Q_PROPERTY(TActiveLight ActiveLight READ ActiveLight WRITE setActiveLight)
  Q_PROPERTY(bool DarkLite READ DarkLite WRITE setDarkLite)
  Q_PROPERTY(bool HeavyLite READ HeavyLite WRITE setHeavyLite)
  Q_PROPERTY(QString Hint READ Hint WRITE setHint)

 public:
  enum TActiveLight { alRed, alBlue, alGreen, alYellow, alMangenta, alGray, alCyan, alWhite };
  Q_ENUM(TActiveLight)

  explicit TGraphicLight(QWidget* parent = nullptr);

  TActiveLight ActiveLight() const { return activeLight_; }
  void setActiveLight(TActiveLight value);
  // Shown dark (off) instead of lit.
  bool DarkLite() const { return darkLite_; }
  void setDarkLite(bool value);
  // The small drawing; false selects the large one.
  bool HeavyLite() const { return heavyLite_; }
  void setHeavyLite(bool value);
  QString Hint() const { return toolTip(); }
  void setHint(const QString& value) { setToolTip(value); }

  // The name of the bitmap that the current state shows.
  QString BitmapName() const;
  static QString BitmapName(TActiveLight light, bool heavyLite, bool darkLite);

  std::function<void(QObject* sender)> OnClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TActiveLight activeLight_ = alGreen;
  bool darkLite_ = true;
  bool heavyLite_ = true;
};
