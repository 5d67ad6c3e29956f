#include "platform/base/Text.h"

QString CutText(const QString& text, int bound) {
  if (bound <= 0) {
    return {};
  }
  if (text.size() <= bound) {
    return text;  // fewer UTF-16 units than the bound: certainly within it
  }
  int chars = 0;
  qsizetype i = 0;
  while (i < text.size() && chars < bound) {
    const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    i += pair ? 2 : 1;
    ++chars;
  }
  return text.left(i);
}
