#pragma once

#include "platform/files/IconsImage.h"

#include <QImage>

class TByteSource;

// Icons of 16-bit Windows (NE) programs and libraries: one per icon group
// resource, in the order of the resource table.

// The number of icon groups (0 for anything but an NE image); reads the
// headers and the resource table only.
int NeIconCount(const TByteSource& source);
// Icon `index` (from 0) at `side` x `side` (its image that suits that size best); a null image when there is
// none.
QImage NeIcon(const TByteSource& source, int index, int side = kIconSize);
