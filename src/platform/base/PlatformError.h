#pragma once

#include <QString>

#include <stdexcept>

// The one error the platform layer raises. It carries the platform's own text
// ("Unable to write to /path/kelpdock.ini"); handlers are entered through
// RunGuarded (Guard.h), which shows it in the standard error box.
class EPlatformError : public std::runtime_error {
 public:
  explicit EPlatformError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}

  const QString& Message() const { return message_; }

 private:
  QString message_;
};
