#pragma once

#include <QImage>
#include <QString>

// The icons a file holds, read from its bytes: an icon file (.ico) holds one;
// a Windows program or library (PE32, PE32+ or 16-bit NE) one per icon group
// resource, in resource order; a plain image (.png, .xpm, .svg) is one icon;
// a desktop entry (.desktop) holds the icon it names, through the icon theme.
// A Linux program holds no icon of its own: the icon of the desktop entry
// that starts it stands in, else the theme icon named like its file. Anything
// else - a document, a missing or unreadable file - holds none.

// The number of icons in the file; 0 when it has none or cannot be read.
// Reads the file's directories only, never its images (a Linux program's or
// desktop entry's one icon is looked up, though).
int ExtractIconCount(const QString& fileName);

// Icon `index` (from 0) as a `pixels` x `pixels` Format_ARGB32_Premultiplied
// image with transparency, made from the file's image that suits that size
// best; a null image when the file holds no such icon.
QImage ExtractIcon(const QString& fileName, int index, int pixels = 32);

// Whether the file's icon comes from the desktop's icon theme (a desktop
// entry, or a Linux program without icons of its own): it may be found later,
// once the theme is there, so nothing should be stored in its place.
bool IconComesFromTheme(const QString& fileName);
