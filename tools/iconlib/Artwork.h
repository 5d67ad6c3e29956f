#pragma once

#include "Canvas.h"

#include <vector>

// One icon of the default library: a file name for its .ico and its drawing.
struct TArtwork {
  const char* name;
  void (*draw)(TCanvas&);
};

// The icons in library order. The first one is the default icon for programs
// without icons of their own, which are mostly DOS programs.
const std::vector<TArtwork>& Artworks();
