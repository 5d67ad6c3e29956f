#pragma once

#include "platform/files/IconsImage.h"

#include <QImage>

class TByteSource;

// Icon files (.ico): one icon made of one or more images.

// True when the source starts with an icon file's directory.
bool IsIcoFile(const TByteSource& source);
// 1 for a well-formed icon file, 0 otherwise; reads the directory only.
int IcoIconCount(const TByteSource& source);
// The image of the file that suits `side` x `side` best, at that size.
QImage IcoIcon(const TByteSource& source, int side = kIconSize);
