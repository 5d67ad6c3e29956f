/*
 * Lets unfinished text stand in a QSpinBox and settles it when the edit is done. A typed character
 * first passes OnKeyPress in keyPressEvent, then validate decides whether the new text may stand,
 * and fixup later turns it into a number within the range or leaves it to QSpinBox.
 */
#include "platform/forms/SpinEdit.h"

#include "platform/forms/Guard.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {}

void TSpinEdit::SetMaxLength(int value) {
  maxLength_ = value < 0 ? 0 : value;
  // 32767 is QLineEdit's own default, so 0 lifts the limit.
  lineEdit()->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

QString TSpinEdit::Text() const { return lineEdit()->text(); }

QValidator::State TSpinEdit::validate(QString& input, int& pos) const {
  const QValidator::State state = QSpinBox::validate(input, pos);
  if (state != QValidator::Invalid) {
    return state;
  }
  if (maxLength_ > 0 && input.size() > maxLength_) {
    return QValidator::Invalid;
  }
  for (const QChar c : input) {
    if (!c.isDigit() && c != QLatin1Char('-') && c != QLatin1Char('+')) {
      return QValidator::Invalid;
    }
  }
  return QValidator::Intermediate;
}

void TSpinEdit::fixup(QString& input) const {
  // Typed past a bound, the user meant as far as the box goes, not the last
  // number that happened to stand there on the way ("9" on the way to "99").
  bool ok = false;
  const qlonglong typed = input.trimmed().toLongLong(&ok);
  if (ok) {
    // Clamped while still 64 bits wide, so 3000000000 cannot overflow int; with a range of 0 to
    // 50, "99" becomes "50".
    input = textFromValue(int(std::clamp<qlonglong>(typed, minimum(), maximum())));
    return;
  }
  QSpinBox::fixup(input);
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  // Character 8 is Backspace, which isPrint would leave out.
  const bool typed = text.size() == 1 && (text.at(0).isPrint() || text.at(0) == QChar(8));
  if (typed && OnKeyPress) {
    QChar key = text.at(0);
    // The handler gets key by reference and swallows it by setting it to null.
    if (!RunGuarded([&] { OnKeyPress(this, key); }) || key.isNull()) {
      event->accept();
      return;
    }
  }
  QSpinBox::keyPressEvent(event);
}
