#pragma once

// The command-line box of the Add and Modify dialogs shows the program's path
// followed directly by its parameters. What the user leaves in it is read
// back here, so both dialogs keep the same rule.

#include <QString>

struct TCommandLineBox {
  // False: the box names no program; Message says why, and nothing is stored.
  bool Valid = false;
  // The program: the path the box was opened with, or the existing file the
  // box now begins with.
  QString FileName;
  // What follows the program in the box, a leading blank included.
  QString Parameters;
  // True when FileName is another file than the path the box was opened with.
  bool FileChanged = false;
  QString Message;
};

// `box` is the text the user left; `path` and `parameters` are what the box
// was filled with (path followed directly by parameters).
// - Left as it was, or still beginning with the path followed by a blank (or
//   nothing): the path stays and the rest are the parameters.
// - Otherwise the path was edited: the first word (quotes count, as when the
//   program is started) becomes the program when it is the full path of an
//   existing file or folder, and the rest its parameters; else the box is
//   refused, since cutting the path's length off an edited text would leave a
//   fragment of it in the parameters.
TCommandLineBox ReadCommandLineBox(const QString& box, const QString& path, const QString& parameters);
