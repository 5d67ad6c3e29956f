#pragma once

#include <QSpinBox>

#include <functional>

// The form library's spin edit: a number between MinValue and MaxValue
// (QSpinBox's range) with up and down arrows. As on the platform we imitate,
// its edit takes digits and signs in any order up to MaxLength characters, so
// a text can stand there that is no number ("1-"); Value stays the last
// number the text held, and the text goes back to it when the edit loses
// the focus. A number outside the range is taken as the nearest bound when
// the edit is done (Enter, or the focus leaving it).
class TSpinEdit : public QSpinBox {
  Q_OBJECT
  Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)

 public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  // 0: no limit.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int value);

  // The edit's text as it stands.
  QString Text() const;

  // Runs for each typed character (Backspace included) before it reaches
  // the edit. A handler that raises is reported in the standard error box and
  // the key is dropped.
  std::function<void(QObject* sender, QChar& key)> OnKeyPress;

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int maxLength_ = 0;
};
