#pragma once

#include <QImage>
#include <QString>

#include <vector>

// One picture of the program's artwork: its file name and how to draw it.
struct TDrawing {
  QString file;
  QImage (*draw)();
};

// Every picture, in the order the resource file lists them.
const std::vector<TDrawing>& Drawings();
