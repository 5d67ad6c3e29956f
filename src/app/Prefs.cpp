/*
 * Copies the preferences between the ini file and the shared variables. LoadPreferences reads each
 * key with a default for a missing one, and SavePreferences writes the same keys back; both do
 * nothing while IniFile is null. Each works inside one TIniBatch. The two timer fonts go through
 * LoadFont and SaveFont, with the style kept as words that StyleWords makes and AddStyleWords
 * reads. A key added on one side needs its counterpart on the other.
 */
#include "app/Prefs.h"

#include "app/AppEntries.h"
#include "app/SharedState.h"
#include "platform/files/IniFile.h"
#include "platform/forms/Font.h"

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kTimerBar = QStringLiteral("Timer Bar Settings");
const QString kAppsInfo = QStringLiteral("AppsInfo");

// A custom position; only then are the toolbar's left and top kept in the file.
constexpr int16_t kCustomPlacement = 5;

// Both fonts share one section, so the prefix keeps their keys apart: "OldTimerFont" gives
// OldTimerFontSize, "TimerFont" gives TimerFontSize.
void LoadFont(TIniFile& ini, TFont& font, const QString& prefix) {
  font.Color = ini.ReadInteger(kTimerBar, prefix + QStringLiteral("Color"), 0);
  font.Size = ini.ReadInteger(kTimerBar, prefix + QStringLiteral("Size"), 9);
  font.Name = ini.ReadString(kTimerBar, prefix + QStringLiteral("Name"), QStringLiteral("Arial"));
  // Colour, size and name are replaced, but style flags are only added to those the font already
  // has.
  AddStyleWords(font, ini.ReadString(kTimerBar, prefix + QStringLiteral("Style"), QString()));
}

// The key names must stay equal to those LoadFont builds, or the saved font would be read back as
// defaults.
void SaveFont(TIniFile& ini, const TFont& font, const QString& prefix) {
  ini.WriteInteger(kTimerBar, prefix + QStringLiteral("Color"), font.Color);
  ini.WriteInteger(kTimerBar, prefix + QStringLiteral("Size"), font.Size);
  ini.WriteString(kTimerBar, prefix + QStringLiteral("Name"), font.Name);
  ini.WriteString(kTimerBar, prefix + QStringLiteral("Style"), StyleWords(font));
}

}  // namespace

QString StyleWords(const TFont& font) {
  QString words;
  if (font.Bold) words += QStringLiteral("fsBold");
  // The blank belongs to the word, so an italic font that is not bold gives " fsItalic" with a
  // blank in front. AddStyleWords searches with contains() and does not mind it.
  if (font.Italic) words += QStringLiteral(" fsItalic");
  if (font.Underline) words += QStringLiteral(" fsUnderline");
  if (font.StrikeOut) words += QStringLiteral(" fsStrikeOut");
  return words;
}

// Only switches flags on: a word that is absent leaves its flag as it was. Words may come in any
// order, but letter case counts.
void AddStyleWords(TFont& font, const QString& words) {
  if (words.contains(QStringLiteral("fsBold"))) font.Bold = true;
  if (words.contains(QStringLiteral("fsItalic"))) font.Italic = true;
  if (words.contains(QStringLiteral("fsUnderline"))) font.Underline = true;
  if (words.contains(QStringLiteral("fsStrikeOut"))) font.StrikeOut = true;
}

void LoadPreferences() {
  if (IniFile == nullptr) return;
  TIniFile& ini = *IniFile;
  // One look at the file for the whole load; nothing is written.
  TIniBatch snapshot(ini);

  ToolBarCaption =
      ini.ReadString(kSettings, QStringLiteral("ToolBarCaption"), QStringLiteral("Kelpdock v1.2"));
  // The cast keeps the low 16 bits, so a stored 65541 reads as 5. The same holds for the other
  // int16_t settings.
  WindowPlacement = int16_t(ini.ReadInteger(kSettings, QStringLiteral("WindowPlacement"), 3));
  // With any other placement the shared X and Y keep the values they had before the load.
  if (WindowPlacement == kCustomPlacement) {
    WindowPlacementX = ini.ReadInteger(kSettings, QStringLiteral("WindowPlacementX"), 0);
    WindowPlacementY = ini.ReadInteger(kSettings, QStringLiteral("WindowPlacementY"), 0);
  }
  WindowViewSettings = int16_t(ini.ReadInteger(kSettings, QStringLiteral("WindowViewSettings"), 0));
  // The default is the colour already in memory, so a missing key changes nothing.
  ToolBarBarColor = ini.ReadInteger(kSettings, QStringLiteral("ToolBarBarColor"), ToolBarBarColor);
  // Falls back to the colour just loaded, so this line must stay after the one above.
  OldToolBarBarColor = ini.ReadInteger(kSettings, QStringLiteral("OldToolBarBarColor"), ToolBarBarColor);
  MaxIconsShown = int16_t(ini.ReadInteger(kSettings, QStringLiteral("MaxIconsShown"), 8));
  AlwaysShowMaxIcons = ini.ReadBool(kSettings, QStringLiteral("AlwaysShowMaxIcons"), false);
  // Already limited to 0 through MaxAppEntries, and this limited count is what the next save
  // stores. ReadTotalNumber opens a batch of its own, so batches nest here.
  TotalNumber = ReadTotalNumber();
  // A stored KDICOLIB.DLL path that no longer exists becomes the copy beside the program, if there
  // is one. Only the variable changes here; the file gets the new path at the next save.
  // ProgramDir must be set before this, for the default as well as the lookup.
  DefaultIconLibFileName = IconLibraryInUse(ini.ReadString(
      kSettings, QStringLiteral("DefaultIconLibFileName"), ProgramDir + QStringLiteral("/kdicolib.dll")));
  DefaultIconIndex = int16_t(ini.ReadInteger(kSettings, QStringLiteral("DefaultIconIndex"), 0));

  TimerBarAlertLevel = ini.ReadInteger(kTimerBar, QStringLiteral("TimerBarAlertLevel"), 20);
  TimerBarPlacement = int16_t(ini.ReadInteger(kTimerBar, QStringLiteral("TimerBarPlacement"), 0));
  TimerBarCounterResetMode =
      int16_t(ini.ReadInteger(kTimerBar, QStringLiteral("TimerBarCounterResetMode"), 0));
  TimerDisplayMode = int16_t(ini.ReadInteger(kTimerBar, QStringLiteral("TimerDisplayMode"), 1));
  UseTimerBar = int16_t(ini.ReadInteger(kTimerBar, QStringLiteral("UseTimerBar"), 0));
  TimerBarAlwaysOnTop = int16_t(ini.ReadInteger(kTimerBar, QStringLiteral("TimerBarAlwaysOnTop"), 1));
  AppCommPortSettings =
      ini.ReadString(kTimerBar, QStringLiteral("AppCommPortSettings"), QStringLiteral("COM2"));
  // Both font pointers are dereferenced without a test, so the fonts must exist before a load or a
  // save.
  LoadFont(ini, *TimerFont, QStringLiteral("TimerFont"));
  LoadFont(ini, *OldTimerFont, QStringLiteral("OldTimerFont"));
  TimerLagTime = int16_t(ini.ReadInteger(kTimerBar, QStringLiteral("TimerLagTime"), 5));

  snapshot.Commit();
}

void SavePreferences() {
  if (IniFile == nullptr) return;
  TIniFile& ini = *IniFile;
  // The order of the writes is the order of the keys in a new file.
  TIniBatch batch(ini);

  ini.WriteInteger(kSettings, QStringLiteral("WindowPlacement"), WindowPlacement);
  // For other placements the position keys are neither written nor deleted; old ones may remain in
  // the file, and LoadPreferences ignores them until the placement is 5 again.
  if (WindowPlacement == kCustomPlacement) {
    ini.WriteInteger(kSettings, QStringLiteral("WindowPlacementX"), WindowPlacementX);
    ini.WriteInteger(kSettings, QStringLiteral("WindowPlacementY"), WindowPlacementY);
  }
  ini.WriteInteger(kSettings, QStringLiteral("WindowViewSettings"), WindowViewSettings);

  // Stores the shared count, not one taken from the file, so it has to match the App sections.
  // AppendAppEntry, RemoveAppEntry and RemoveAllAppEntries update it after their own commits.
  ini.WriteInteger(kAppsInfo, QStringLiteral("TotalNumber"), TotalNumber);

  ini.WriteInteger(kSettings, QStringLiteral("ToolBarBarColor"), ToolBarBarColor);
  ini.WriteInteger(kSettings, QStringLiteral("OldToolBarBarColor"), OldToolBarBarColor);
  ini.WriteInteger(kSettings, QStringLiteral("MaxIconsShown"), MaxIconsShown);
  ini.WriteBool(kSettings, QStringLiteral("AlwaysShowMaxIcons"), AlwaysShowMaxIcons);
  ini.WriteString(kSettings, QStringLiteral("DefaultIconLibFileName"), DefaultIconLibFileName);
  ini.WriteInteger(kSettings, QStringLiteral("DefaultIconIndex"), DefaultIconIndex);
  ini.WriteString(kSettings, QStringLiteral("ToolBarCaption"), ToolBarCaption);

  ini.WriteInteger(kTimerBar, QStringLiteral("TimerBarAlertLevel"), TimerBarAlertLevel);
  ini.WriteInteger(kTimerBar, QStringLiteral("TimerBarPlacement"), TimerBarPlacement);
  ini.WriteInteger(kTimerBar, QStringLiteral("TimerBarCounterResetMode"), TimerBarCounterResetMode);
  ini.WriteInteger(kTimerBar, QStringLiteral("TimerDisplayMode"), TimerDisplayMode);
  ini.WriteInteger(kTimerBar, QStringLiteral("UseTimerBar"), UseTimerBar);
  ini.WriteInteger(kTimerBar, QStringLiteral("TimerBarAlwaysOnTop"), TimerBarAlwaysOnTop);
  ini.WriteString(kTimerBar, QStringLiteral("AppCommPortSettings"), AppCommPortSettings);
  SaveFont(ini, *TimerFont, QStringLiteral("TimerFont"));
  SaveFont(ini, *OldTimerFont, QStringLiteral("OldTimerFont"));
  ini.WriteInteger(kTimerBar, QStringLiteral("TimerLagTime"), TimerLagTime);
  // Entries that still name the icon library of a folder that is gone.
  CorrectStoredIconLibraries();

  // CorrectStoredIconLibraries opens no batch itself; its writes belong to this one, so the commit
  // has to follow it.
  batch.Commit();
}
