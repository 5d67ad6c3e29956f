#pragma once

// Shortcut targets and the recursive file search.
//
// ResolveShortcut finds the program a shortcut file (".LNK") points to from
// the file's own bytes: the last dotted name in it. A name that is not
// absolute is looked for on the drive that holds the shortcut, from that
// drive's root.
//
// SearchFiles walks a directory tree, reporting the files of each directory
// before anything in its subdirectories, and the subdirectories depth first
// in the order the file system lists them. It never enters a symbolic link
// nor the mount point of another file system, and directory paths stop at
// 255 characters: a deeper directory is not searched. Links that lead
// nowhere (dangling, or a loop) are never reported. Directories are carried
// as the file system's bytes, so a name that is not UTF-8 is searched too.

#include "platform/system/FileSearch.h"

#include <QString>

// Called for every file found: dir is its directory as the file system's
// bytes, ending in "/"; entry the file; userValue what the caller gave
// SearchFiles (the search dialog passes itself). Returns true to go on, false
// to end the whole search.
using TSearchCallback = bool (*)(const QByteArray& dir, const TSearchRec& entry, void* userValue);

// Called as the search enters a directory (bytes, ending in "/"), before its
// files are listed: false ends the whole search.
using TSearchProgress = bool (*)(const QByteArray& dir, void* userValue);

// The full path of a found file as text, or "" when its bytes have no exact
// text form (a name that is not UTF-8): such a path cannot be kept in the
// preferences file without naming another file.
QString FoundPathText(const QByteArray& dir, const TSearchRec& entry);

// The target's full path, or "ERROR" when it cannot be found (the file
// cannot be read, is no regular file, or holds no usable name). A relative
// target is searched for here, on this thread: the user interface uses
// ResolveShortcutBesideDialog (Scanapp.h) instead.
QString ResolveShortcut(const QString& path);

// The steps of ResolveShortcut. The name the shortcut's bytes give, cut to
// 255 characters, or "ERROR"; it may be relative.
QString ShortcutTargetName(const QString& path);
// Whether that name is to be searched for: relative, from a shortcut path
// with a directory.
bool ShortcutTargetNeedsSearch(const QString& path, const QString& name);
// Where: the root of the drive that holds the shortcut, and the file name to
// look for there; false when nothing can be looked for. It asks for the
// drives, which a dead network mount can hold up.
bool ShortcutSearchStart(const QString& path, const QString& name, QString& root, QString& mask);

// Calls callback for every file below startDir whose name matches mask,
// until it returns false or the tree is exhausted. An empty startDir is the
// current directory; a start written the DOS way ("D:\" or "D:\TOOLS") is on
// that drive. An empty mask is "*.*". progress, when given, hears of every
// directory entered.
void SearchFiles(const QString& startDir, const QString& mask, void* userValue, TSearchCallback callback,
                 TSearchProgress progress = nullptr);
// The same with the mount points (ending in "/") not to enter as given, read
// beforehand from the drive service; the other form reads them itself.
void SearchFiles(const QString& startDir, const QString& mask, const QStringList& mountPoints,
                 void* userValue, TSearchCallback callback, TSearchProgress progress = nullptr);

// The step of SearchFiles for one directory (dir ends in "/"): false when the
// callback has ended the search. Outside a SearchFiles call (on this thread)
// it does nothing.
bool SearchDirectory(const QByteArray& dir, int maxLength, const QString& mask);

// The callback of ResolveShortcut: keeps the first file found in
// ShortcutTarget and ends the search.
bool ShortcutFound(const QByteArray& dir, const TSearchRec& entry, void* userValue);
