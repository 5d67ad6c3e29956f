#pragma once

#include <QFont>
#include <QString>

#include <cstdint>

// A font value as the program keeps it: face name, size in points, colour
// (0x00BBGGRR or a negative system colour) and the four styles.
struct TFont {
  QString Name = QStringLiteral("System");
  int Size = 10;
  int32_t Color = -9;  // clWindowText
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;

  QFont ToQFont() const {
    QFont font(Name);
    font.setPointSize(Size > 0 ? Size : 1);
    font.setBold(Bold);
    font.setItalic(Italic);
    font.setUnderline(Underline);
    font.setStrikeOut(StrikeOut);
    return font;
  }

  friend bool operator==(const TFont&, const TFont&) = default;
};
