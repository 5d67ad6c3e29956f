#include "app/CmdLine.h"

#include <QFileInfo>

namespace {

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'); }

// The first word of `text` split as the program starter splits parameters
// (blanks separate words; single quotes keep everything; double quotes keep
// all but \" \\ \$ \`; a backslash outside quotes keeps the next character),
// and the index just behind it.
QString FirstWord(const QString& text, qsizetype& end) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && IsBlank(text[i])) {
    ++i;
  }
  QString word;
  while (i < n && !IsBlank(text[i])) {
    const QChar c = text[i];
    if (c == QLatin1Char('\'')) {
      ++i;
      while (i < n && text[i] != QLatin1Char('\'')) {
        word += text[i++];
      }
      if (i < n) {
        ++i;
      }
    } else if (c == QLatin1Char('"')) {
      ++i;
      while (i < n && text[i] != QLatin1Char('"')) {
        if (text[i] == QLatin1Char('\\') && i + 1 < n && QStringLiteral("\"\\$`").contains(text[i + 1])) {
          ++i;
        }
        word += text[i++];
      }
      if (i < n) {
        ++i;
      }
    } else if (c == QLatin1Char('\\') && i + 1 < n) {
      word += text[i + 1];
      i += 2;
    } else {
      word += c;
      ++i;
    }
  }
  end = i;
  return word;
}

}  // namespace

TCommandLineBox ReadCommandLineBox(const QString& box, const QString& path, const QString& parameters) {
  TCommandLineBox result;
  if (box == path + parameters) {
    result.Valid = true;
    result.FileName = path;
    result.Parameters = parameters;
    return result;
  }
  if (!path.isEmpty() && box.startsWith(path)) {
    const QString rest = box.mid(path.size());
    if (rest.isEmpty() || IsBlank(rest[0])) {
      result.Valid = true;
      result.FileName = path;
      result.Parameters = rest;
      return result;
    }
  }
  qsizetype end = 0;
  const QString word = FirstWord(box, end);
  const QFileInfo info(word);
  if (!word.isEmpty() && info.isAbsolute() && (info.isFile() || info.isDir())) {
    result.Valid = true;
    result.FileName = word;
    result.Parameters = box.mid(end);
    result.FileChanged = word != path;
    return result;
  }
  if (word.isEmpty()) {
    result.Message =
        QStringLiteral("The command line is empty. It must begin with the full path of the program.");
  } else {
    result.Message = QStringLiteral("There is no file ") + word +
                     QStringLiteral(
                         ". The command line must begin with the full path of the program, "
                         "followed by its parameters.");
  }
  return result;
}
