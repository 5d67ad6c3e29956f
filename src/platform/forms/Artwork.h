#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own artwork, drawn at build time (tools/artwork) and compiled
// into the program as Qt resources, in the form of ArtworkImage.h. Glyphs with two images hold them side by
// side, enabled first and disabled second, as a speed button's glyph with
// NumGlyphs 2 expects; all have transparent backgrounds.
namespace artwork {

// The program icon, 32 x 32 and 16 x 16.
inline constexpr const char* kIcon32 = ":/artwork/kelpdock32.raw";
inline constexpr const char* kIcon16 = ":/artwork/kelpdock16.raw";

// Arrow glyphs, two 16 x 16 images each (NumGlyphs 2): the toolbar's scroll
// buttons (left, right) and the Change Order buttons (up, down).
inline constexpr const char* kLeft = ":/artwork/left.raw";
inline constexpr const char* kRight = ":/artwork/right.raw";
inline constexpr const char* kUp = ":/artwork/up.raw";
inline constexpr const char* kDown = ":/artwork/down.raw";

// The toolbar's add and remove buttons: one 11 x 11 image each (NumGlyphs 1).
inline constexpr const char* kAdd = ":/artwork/add.raw";
inline constexpr const char* kRemove = ":/artwork/remove.raw";

// The toolbar's help button: two 16 x 16 images (NumGlyphs 2).
inline constexpr const char* kHelp = ":/artwork/help.raw";

// A check mark for the Use buttons: one 16 x 16 image.
inline constexpr const char* kUse = ":/artwork/use.raw";

// The About picture: 144 x 72, true colour, a globe with the program's name.
inline constexpr const char* kAbout = ":/artwork/about.raw";

// Bitmaps loaded by name (LoadBitmap) lie here as <name>.raw: the indicator
// lamps RED, DARK_RED, RED_LITE, DARK_RED_LITE, ... (BLACK is the dark large
// white lamp), the large ones 17 x 17, the _LITE ones 15 x 15.
inline constexpr const char* kBitmapPrefix = ":/artwork/";

}  // namespace artwork

// The program icon with both its sizes.
QIcon ProgramIcon();

// One picture of the artwork by its resource name (artwork::kLeft, ...); a
// null pixmap for a name that is not there.
QPixmap ArtworkPixmap(const char* name);

// The picture stored under a resource name, at the scale the name says
// (":/artwork/left@2x.raw" is drawn at twice the size); a null image for a
// name that is not there.
QImage ArtworkPicture(const char* name);

// A bitmap of the program's resources by its name ("GREEN_LITE"); a null
// pixmap for a name that is not there.
QPixmap LoadBitmap(const QString& name);
