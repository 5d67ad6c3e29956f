/*
 * Translates the platform's flag word into a QMessageBox and the pressed button back into an ID
 * value. Callers use the free function, which asks the Seam for the service in place, so the same
 * call reaches either the real box or a substitute.
 */
#include "platform/forms/MessageBox.h"

#include "platform/base/Seam.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class TRealMessageBox final : public IMessageBoxService {
 public:
  int Show(QWidget* owner, const QString& text, const QString& caption, int flags) override {
    QMessageBox box(owner);
    box.setWindowTitle(caption.isEmpty() ? QApplication::applicationDisplayName() : caption);
    // Names of files and entries are the user's: shown as written, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // The icon sits in bits 4 to 7 and the button set in bits 0 to 3. MB_YESNO | MB_ICONQUESTION
    // is 0x24: 0x20 picks the question icon here, 0x04 the Yes and No buttons below.
    switch (flags & 0xF0) {
      case MB_ICONHAND:
        box.setIcon(QMessageBox::Critical);
        break;
      case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
      case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
      case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
      default:
        break;
    }
    switch (flags & 0x0F) {
      case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
      case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
      default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // Escape counts as Cancel or No where the box has that button, and as OK when OK is alone.
    switch (box.exec()) {
      case QMessageBox::Cancel:
        return IDCANCEL;
      case QMessageBox::Yes:
        return IDYES;
      case QMessageBox::No:
        return IDNO;
      default:
        return IDOK;
    }
  }
};

}  // namespace

IMessageBoxService& IMessageBoxService::Real() {
  static TRealMessageBox real;
  return real;
}

int MessageBox(QWidget* owner, const QString& text, const QString& caption, int flags) {
  return Seam<IMessageBoxService>::Get().Show(owner, text, caption, flags);
}
