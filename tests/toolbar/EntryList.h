#pragma once

#include "app/AppEntries.h"

#include <QStringList>

// The file's entries in order, each as caption "#" icon index: the index
// tells entries with equal captions apart.
inline QStringList EntryList() {
  QStringList entries;
  for (int k = 1; k <= ReadTotalNumber(); ++k) {
    const TAppEntry entry = ReadAppEntry(k);
    entries << entry.AppCaption + QLatin1Char('#') + QString::number(entry.AppFileIconIndex);
  }
  return entries;
}
