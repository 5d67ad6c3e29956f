/*
 * Builds Qt icons and pixmaps from named artwork, the program icon in two sizes.
 */
#include "platform/Artwork.h"

#include <QString>

QIcon ProgramIcon() {
  QIcon icon;
  icon.addFile(QString::fromLatin1(artwork::kIcon32), QSize(32, 32));
  icon.addFile(QString::fromLatin1(artwork::kIcon16), QSize(16, 16));
  return icon;
}

QPixmap ArtworkPixmap(const char* name) { return QPixmap(QString::fromLatin1(name)); }
