/*
 * Splits and joins path text, looks programs up on PATH and checks files and directories. The
 * Extract functions work on the text alone and share LastSeparator, so they agree on where a path
 * divides. The PATH functions start from SearchPathDirs, which reads the environment anew on each
 * call. The checks ask the file system at the time of the call, so an answer can be out of date by
 * the time it is used.
 */
#include "platform/base/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsSeparator(QChar c, bool dos) { return c == u'/' || (dos && (c == u'\\' || c == u':')); }

// Position of the last separator, or -1.
qsizetype LastSeparator(const QString& path) {
  // The style is judged on the whole path first, because a backslash or colon is an ordinary
  // character in a native name.
  const bool dos = IsDosStylePath(path);
  for (qsizetype i = path.size() - 1; i >= 0; --i) {
    if (IsSeparator(path.at(i), dos)) {
      return i;
    }
  }
  return -1;
}

}  // namespace

bool IsDosStylePath(const QString& path) {
  // A leading slash settles it: "/a\b" is native and its file name is "a\b".
  if (path.startsWith(u'/')) {
    return false;
  }
  if (path.contains(u'\\')) {
    return true;
  }
  return path.size() >= 2 && path.at(1) == u':' && path.at(0).unicode() < 128 && path.at(0).isLetter();
}

// With no separator the position is -1, so this takes 0 characters and ExtractFileName takes the
// text from 0, the whole path.
QString ExtractFilePath(const QString& path) { return path.left(LastSeparator(path) + 1); }

QString ExtractFileName(const QString& path) { return path.mid(LastSeparator(path) + 1); }

QString ExtractFileExt(const QString& path) {
  const qsizetype dot = path.lastIndexOf(u'.');
  // In "dir.d/file" the last dot lies before the separator and belongs to the directory, so there
  // is no extension.
  if (dot < 0 || LastSeparator(path) > dot) {
    return {};
  }
  return path.mid(dot);
}

QString JoinPath(const QString& dir, const QString& name) {
  if (dir.isEmpty()) {
    return name;
  }
  return IncludeTrailingSeparator(dir) + name;
}

QString IncludeTrailingSeparator(const QString& dir) {
  if (dir.isEmpty() || dir.endsWith(u'/')) {
    return dir;
  }
  return dir + u'/';
}

QStringList SearchPathDirs() {
  QStringList dirs;
  const QString path = QString::fromLocal8Bit(qgetenv("PATH"));
  for (const QString& entry : path.split(u':', Qt::SkipEmptyParts)) {
    if (!entry.startsWith(u'/')) {
      continue;
    }
    const QString dir = QDir::cleanPath(entry);
    if (!dirs.contains(dir)) {
      dirs << dir;
    }
  }
  return dirs;
}

bool IsExecutableFile(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  // An embedded NUL would cut the name short in the C calls and test a different file.
  return !native.contains('\0') && ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(native.constData(), X_OK) == 0;
}

QString FindOnSearchPath(const QString& name) {
  if (name.isEmpty() || name.contains(u'/')) {
    return {};
  }
  for (const QString& dir : SearchPathDirs()) {
    const QString candidate = dir + u'/' + name;
    if (IsExecutableFile(candidate)) {
      return candidate;
    }
  }
  return {};
}

bool IsInSearchPathDir(const QString& file) {
  if (!file.startsWith(u'/')) {
    return false;
  }
  const QString dir = QFileInfo(QDir::cleanPath(file)).path();
  // The canonical path is empty when the directory does not exist; the test below keeps two such
  // empty results from matching.
  const QString real = QFileInfo(dir).canonicalFilePath();
  for (const QString& entry : SearchPathDirs()) {
    if (entry == dir || (!real.isEmpty() && QFileInfo(entry).canonicalFilePath() == real)) {
      return true;
    }
  }
  return false;
}

QString ReplacedFile(const QString& path) {
  const QByteArray local = QFile::encodeName(path);
  struct stat lst {};
  if (::lstat(local.constData(), &lst) != 0 || !S_ISLNK(lst.st_mode)) {
    return path;
  }
  // With a null buffer realpath allocates the result, which has to be freed here.
  char* resolved = ::realpath(local.constData(), nullptr);
  if (resolved == nullptr) {
    return {};
  }
  const QString target = QFile::decodeName(resolved);
  std::free(resolved);
  return target;
}

bool IsWritableDirectory(const QString& dir) {
  const QByteArray native = QFile::encodeName(dir);
  struct stat st {};
  return ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
         (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(native.constData(), W_OK | X_OK) == 0;
}

bool MakePrivateDirectory(const QString& dir) {
  const QString clean = QDir::cleanPath(dir);
  if (!clean.startsWith(u'/')) {
    return false;
  }
  // Each missing component from the top down, so that every new one is 0700.
  for (qsizetype slash = clean.indexOf(u'/', 1);; slash = clean.indexOf(u'/', slash + 1)) {
    // For "/a/b" the rounds make "/a" and then "/a/b"; the search starts at 1 to pass over the
    // root slash.
    const QByteArray part = QFile::encodeName(slash < 0 ? clean : clean.left(slash));
    if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST) {
      return false;
    }
    if (slash < 0) {
      break;
    }
  }
  struct stat st {};
  // EEXIST also comes back for a plain file of that name, so the final stat decides.
  return ::stat(QFile::encodeName(clean).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}
