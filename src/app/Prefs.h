#pragma once

// Moves the whole preference set between kelpdock.ini (sections Settings and
// Timer Bar Settings, and the entry count of AppsInfo) and the shared state.

#include <QString>

struct TFont;

// Reads every preference into the shared state; missing keys give the
// defaults. Reads nothing from disk when the file has not changed.
void LoadPreferences();

// Writes every preference from the shared state, as one replacement of the
// file. Raises EPlatformError when the file cannot be written; the file then
// stays as it was.
void SavePreferences();

// The stored form of a font's styles: "fsBold", " fsItalic", " fsUnderline",
// " fsStrikeOut", in this order, for each style the font has.
QString StyleWords(const TFont& font);

// Adds to the font each style whose word appears in the text (letter case
// matters); styles already set stay set.
void AddStyleWords(TFont& font, const QString& words);
