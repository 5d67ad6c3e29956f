#pragma once

#include "platform/files/IconsImage.h"

#include <QImage>

class TByteSource;

// Icons of Windows PE32 and PE32+ programs and libraries: one per icon group
// resource, in the order of the resource directory, named groups and
// numbered ones alike.

// The number of icon groups (0 for anything but a PE image); reads headers
// and the resource directory only.
int PeIconCount(const TByteSource& source);
// Icon `index` (from 0) at `side` x `side` (its image that suits that size best); a null image when there is
// none.
QImage PeIcon(const TByteSource& source, int index, int side = kIconSize);
