#pragma once

#include <QString>
#include <QStringList>

// Path helpers used everywhere in the program.
//
// Paths are native Linux paths: the separator is "/". A path written the DOS
// way (one that does not start with "/" and either holds a "\" or starts with
// a drive letter and ":", as old entry files and shortcut data do) also splits
// at its last "\" or ":".

// True for a path written the DOS way (see above).
bool IsDosStylePath(const QString& path);

// The directory part: everything up to and including the last separator;
// empty when there is none.
QString ExtractFilePath(const QString& path);

// The file-name part: the text after the last separator (the whole path when
// there is none).
QString ExtractFileName(const QString& path);

// The extension: from the last "." to the end, provided no separator follows
// that "."; empty otherwise. The "." is included (".LNK").
QString ExtractFileExt(const QString& path);

// dir and name with exactly one "/" between them (name alone when dir is empty).
QString JoinPath(const QString& dir, const QString& name);

// dir with a trailing "/" (unchanged when it already ends in one or is empty).
QString IncludeTrailingSeparator(const QString& dir);

// The directories of the PATH that programs are looked up in: its absolute
// entries, cleaned, in order. Empty and relative entries name whatever the
// current directory happens to be and are left out.
QStringList SearchPathDirs();

// The first executable regular file called `name` in SearchPathDirs(); empty
// when there is none. A name holding "/" is not looked up.
QString FindOnSearchPath(const QString& name);

// True when the file lies directly in one of SearchPathDirs() (the system's
// program folders), by its own directory or by its directory's real path.
bool IsInSearchPathDir(const QString& file);

// True for an executable regular file (following links).
bool IsExecutableFile(const QString& path);

// The file that replacing `path` replaces: `path` itself, or for a symbolic
// link the file it leads to; empty for a link that leads nowhere (dangling, a
// loop, a target out of reach), since replacing the link by a plain file
// would lose what it was meant to point at.
QString ReplacedFile(const QString& path);

// True when files may be made and replaced in `dir`: we may write there, and
// the directory's mode lets somebody write (a directory made read-only counts
// as read-only for root too).
bool IsWritableDirectory(const QString& dir);

// Makes `dir` and any missing parent, each new one readable by its owner
// only (0700), as the XDG base directories ask; folders that exist keep
// their mode. False when it is not a directory afterwards.
bool MakePrivateDirectory(const QString& dir);
