#pragma once

#include <QString>

// Cuts a text to at most `bound` characters. A character is a Unicode code
// point, so a surrogate pair is never split.
QString CutText(const QString& text, int bound);

// A text variable with a bound: every assignment cuts the value at the bound.
template <int Bound>
class TBoundedText {
 public:
  TBoundedText() = default;
  TBoundedText(const QString& value)
      : value_(CutText(value, Bound)) {}  // NOLINT(google-explicit-constructor)
  TBoundedText(const char* value) : value_(CutText(QString::fromUtf8(value), Bound)) {}  // NOLINT

  TBoundedText& operator=(const QString& value) {
    value_ = CutText(value, Bound);
    return *this;
  }
  TBoundedText& operator=(const char* value) { return *this = QString::fromUtf8(value); }

  operator const QString&() const { return value_; }  // NOLINT(google-explicit-constructor)
  const QString& str() const { return value_; }
  bool isEmpty() const { return value_.isEmpty(); }
  static constexpr int bound() { return Bound; }

  friend QString operator+(const TBoundedText& a, const QString& b) { return a.value_ + b; }
  friend QString operator+(const QString& a, const TBoundedText& b) { return a + b.value_; }
  friend QString operator+(const TBoundedText& a, const char* b) { return a.value_ + QString::fromUtf8(b); }
  friend bool operator==(const TBoundedText& a, const QString& b) { return a.value_ == b; }
  friend bool operator==(const TBoundedText& a, const char* b) { return a.value_ == QString::fromUtf8(b); }

 private:
  QString value_;
};
