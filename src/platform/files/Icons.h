#pragma once

#include <QImage>
#include <QString>

// The icons a file holds, read from its bytes: an icon file (.ico) holds one;
// a Windows program or library (PE32, PE32+ or 16-bit NE) one per icon group
// resource, in resource order; a plain image (.png, .xpm, .svg) is one icon;
// a desktop entry (.desktop) holds the icon it names, through the icon theme.
// Anything else - a Linux program, a missing or unreadable file - holds none.

// The number of icons in the file; 0 when it has none or cannot be read.
// Reads the file's directories only, never its images.
int ExtractIconCount(const QString& fileName);

// Icon `index` (from 0) as a 32 x 32 Format_ARGB32_Premultiplied image with
// transparency; a null image when the file holds no such icon.
QImage ExtractIcon(const QString& fileName, int index);
