#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

// Turns the error code of a failed program start into a sentence.
class TCheckWinExec : public QObject {
  Q_OBJECT

 public:
  explicit TCheckWinExec(QObject* owner = nullptr) : QObject(owner) {}

  // Sets `text` to the sentence for `code`; leaves it as it was for a code
  // without one (31 among them).
  void ErrorText(uint16_t code, QString& text) const;

  // What the user is told: ErrorText, except that a Windows program refused
  // (12) because Wine is not installed says so and names the package that
  // brings it.
  void ReasonText(uint16_t code, QString& text) const;
};
