#pragma once

#include "platform/files/IconsBytes.h"

#include <QImage>
#include <QString>

// The icons a file holds in its own bytes: an icon file (.ico) holds one; a
// Windows program or library (PE32, PE32+ or 16-bit NE) one per icon group
// resource, in resource order; a plain image (.png, .xpm, .svg) is one icon.
// Nothing is looked up anywhere else, so the desktop entries and the icon
// theme read the icon files they name here, never coming back to themselves.

// Whether the bytes are of one of those kinds, with icons or without (a
// Windows program without icon resources holds none).
bool IsIconFormat(const TByteSource& source);

// The number of icons the bytes hold; 0 for any other kind of file.
int FileIconCount(const TByteSource& source);

// Icon `index` (from 0) as a `pixels` x `pixels` Format_ARGB32_Premultiplied
// image with transparency; null when the bytes hold no such icon.
QImage FileIcon(const TByteSource& source, int index, int pixels);
// The same, read from the file; null when it cannot be opened or `pixels`
// is no icon size.
QImage FileIcon(const QString& fileName, int index, int pixels);
