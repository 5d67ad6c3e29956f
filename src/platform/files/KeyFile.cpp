/*
 * Extracts one named group from key file text as a map in a single pass over the lines, undoing
 * the value escapes as each pair is stored.
 */
#include "platform/files/KeyFile.h"

#include <QStringTokenizer>

namespace {

// The escapes of string values. Others (\" \$ \` and the like) belong to a
// command line's own quoting and stay for it.
QString UnescapeValue(QStringView value) {
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    // A backslash that ends the value has no partner to read, so it is kept as it stands.
    if (value[i] != u'\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const QChar next = value[++i];
    switch (next.unicode()) {
      case 's':
        out += u' ';
        break;
      case 'n':
        out += u'\n';
        break;
      case 't':
        out += u'\t';
        break;
      case 'r':
        out += u'\r';
        break;
      case '\\':
        out += u'\\';
        break;
      default:
        out += u'\\';
        out += next;
        break;
    }
  }
  return out;
}

}  // namespace

std::optional<TKeyFileGroup> ParseKeyFileGroup(const QByteArray& bytes, QStringView group) {
  TKeyFileGroup keys;
  bool seen = false;
  bool inGroup = false;
  const QString text = QString::fromUtf8(bytes);
  for (QStringView raw : QStringTokenizer(text, u'\n')) {
    const QStringView line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) {
      continue;
    }
    // Such a line ends the current group even without a closing bracket. A lone "[" fails the
    // endsWith test, so sliced() never gets a negative length.
    if (line.startsWith(u'[')) {
      // Only the first group of the name counts.
      inGroup = !seen && line.endsWith(u']') && line.sliced(1, line.size() - 2) == group;
      seen = seen || inGroup;
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (!inGroup || eq <= 0) {
      continue;
    }
    // Trimming comes before unescaping, so a blank written as \s at either edge survives.
    keys.try_emplace(line.left(eq).trimmed().toString(), UnescapeValue(line.mid(eq + 1).trimmed()));
  }
  if (!seen) {
    return std::nullopt;
  }
  return keys;
}
