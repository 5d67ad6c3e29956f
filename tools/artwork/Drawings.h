#pragma once

#include <QImage>
#include <QString>

#include <vector>

// One picture of the program's artwork: its file name and how to draw it at
// a scale (1, or 2 for screens of two device pixels per pixel: drawn anew at
// that size, never doubled pixel for pixel). At scale 2 the file takes the
// suffix "@2x" before its extension.
struct TDrawing {
  QString file;
  QImage (*draw)(int scale);
};

// The scales every picture is drawn at.
inline constexpr int kArtworkScales[] = {1, 2};

// The file name of a picture at a scale ("left.png", "left@2x.png").
QString ScaledFileName(const QString& file, int scale);

// Every picture, in the order the resource file lists them.
const std::vector<TDrawing>& Drawings();

// The program's icon drawn at any size from its outlines (the 16 and 32-pixel
// pictures are drawn pixel by pixel instead); for the icon theme's sizes.
QImage ProgramIconAt(int side);
