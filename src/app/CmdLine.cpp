/*
 * Splits the text left in the command-line box into program and parameters. Three tests run from
 * strict to loose, and the first that fits returns: the text is unchanged, it still begins with
 * the old path, or its first word is a full path that exists on disk. Otherwise Valid stays false
 * and Message is filled.
 */
#include "app/CmdLine.h"

#include "platform/system/ShellExecute.h"

#include <QFileInfo>

namespace {

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'); }

}  // namespace

TCommandLineBox ReadCommandLineBox(const QString& box, const QString& path, const QString& parameters) {
  TCommandLineBox result;
  // Must come first: path /bin/ls with parameters -l shows as /bin/ls-l, which the blank test
  // below would not accept.
  if (box == path + parameters) {
    result.Valid = true;
    result.FileName = path;
    result.Parameters = parameters;
    return result;
  }
  if (!path.isEmpty() && box.startsWith(path)) {
    const QString rest = box.mid(path.size());
    // Without the blank, an old path /bin/ed would also match an edited /bin/edit.
    if (rest.isEmpty() || IsBlank(rest[0])) {
      result.Valid = true;
      result.FileName = path;
      result.Parameters = rest;
      return result;
    }
  }
  // The first word as the program starter will split it.
  qsizetype end = 0;
  QString word;
  NextParameter(box, end, word);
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
