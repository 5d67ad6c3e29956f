#pragma once

#include <QString>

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
