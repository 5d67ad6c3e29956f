#pragma once

// The application entries of kelpdock.ini: the count in AppsInfo/TotalNumber
// and one section App1, App2, ... per entry. The file is the only store of the
// list; each operation below reads or writes it at once, and each operation
// that writes does so as one replacement of the file: when it fails it raises
// EPlatformError, the file stays as it was and TotalNumber is not changed.

#include "app/SharedState.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// The most entries the toolbar handles.
constexpr int16_t MaxAppEntries = 100;

// One entry, its fields named as its keys. Absent optional keys read as "".
struct TAppEntry {
  TText AppCaption;
  TText AppFileName;
  TText AppCommandLine;
  TText AppWindowStyle;
  int16_t AppFileIconIndex = 0;
  TText AppFileDefaultLibName;
  TText AppCommPort;
};

// "App" + k.
QString AppSectionName(int k);

// TotalNumber as the file holds it (0 when missing), for the start-up check
// of the limit. A value that is no number (NUL bytes, say) counts the App
// sections from App1 up to the first one missing.
int32_t StoredTotalNumber();
// Whether TotalNumber is there but reads as no number.
bool TotalNumberDamaged();
// TotalNumber as the program takes it: within 0 and MaxAppEntries.
int16_t ReadTotalNumber();

// A stored path to the program's own icon library (a file named KDICOLIB.DLL
// in any letter case) that no longer exists, as after a build folder was
// removed or the program moved, stands for the file of that name beside the
// running program when that one exists. Any other path comes back as it is.
QString IconLibraryInUse(const QString& stored);

// Writes IconLibraryInUse of every entry's stored icon library where it
// differs, inside the caller's batch.
void CorrectStoredIconLibraries();

// Entry k with the defaults of a read: AppFileName "Error" when missing (a
// damaged file), AppWindowStyle "Normal", AppFileIconIndex 0 (low 16 bits).
TAppEntry ReadAppEntry(int k);
// Whether entry k takes its icon from an icon library (AppFileDefaultLibName,
// unless it reads as the word "ERROR").
bool AppHasIconLibrary(int k);
// The file entry k's icon comes from: its icon library when it has one, else
// its AppFileName ("Error" when missing).
QString AppIconSourceFile(int k);

// The captions of entries 1..TotalNumber as the file holds them, first entry
// first (one look at the file; no icon is read).
QStringList ReadAppCaptions();

// Adds the entry after the last one. The caption is cut to 45 characters;
// AppCommPort (from AppCommPortSettings) is written for a dropped file only,
// AppFileDefaultLibName while UseDefaultIconLib: `iconLibrary` when given (the
// desktop entry that gives a program its icon), else DefaultIconLibFileName.
void AppendAppEntry(const TAppEntry& entry, bool fromDrop, const QString& iconLibrary = {});
// Removes entry k; the entries behind it move one place forward with
// everything their sections hold. A k outside 1..count changes nothing.
void RemoveAppEntry(int k);
// Removes every App section of the file, also those behind its count, and
// sets the count to 0.
void RemoveAllAppEntries();
// order[p - 1] is the old position of the entry that goes to position p. An
// order that is not a permutation of 1..n changes nothing and gives false.
bool ReorderAppEntries(const QList<int>& order);
// Rewrites caption, icon index, parameters and window style of entry k, and
// when useLibrary also AppFileDefaultLibName := DefaultIconLibFileName.
void ModifyAppEntry(int k, const TAppEntry& entry, bool useLibrary);
// Entry k takes its icon from its own file again: its AppFileDefaultLibName goes.
void RemoveAppIconLibrary(int k);
void SetAppFileName(int k, const QString& path);
