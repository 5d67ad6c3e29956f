#pragma once

#include <QString>

class QWidget;

// The platform's simple message boxes. Flags and answers carry the platform's
// values so callers read as designed.
constexpr int MB_OK = 0x0000;
constexpr int MB_OKCANCEL = 0x0001;
constexpr int MB_YESNO = 0x0004;
constexpr int MB_ICONHAND = 0x0010;
constexpr int MB_ICONQUESTION = 0x0020;
constexpr int MB_ICONEXCLAMATION = 0x0030;
constexpr int MB_ICONINFORMATION = 0x0040;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// A message box service: the real one shows a modal QMessageBox; a test can put
// in one that records the text and gives the next answer.
class IMessageBoxService {
 public:
  virtual ~IMessageBoxService() = default;
  virtual int Show(QWidget* owner, const QString& text, const QString& caption, int flags) = 0;
  static IMessageBoxService& Real();
};

// Shows a modal message box; returns IDOK, IDCANCEL, IDYES or IDNO.
int MessageBox(QWidget* owner, const QString& text, const QString& caption, int flags);
