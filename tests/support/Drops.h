#pragma once

// Drops as a file manager makes them.

#include <QList>
#include <QStringList>
#include <QUrl>

class QMimeData;
class QWidget;

namespace testdrops {

// A drag that enters `target` at its centre, offering a copy or a link, then
// the drop, only when the target took the drag. Returns whether the target
// took the drop. The program takes the files once the drop's event has
// returned, so nothing of the drop is handled yet.
bool SendDropEvents(QWidget* target, const QMimeData& data);
bool SendDropEvents(QWidget* target, const QList<QUrl>& urls);

// The same, and the drop handled at once.
bool DropData(QWidget* target, const QMimeData& data);
bool DropUrls(QWidget* target, const QList<QUrl>& urls);
bool DropFiles(QWidget* target, const QStringList& files);

}  // namespace testdrops
