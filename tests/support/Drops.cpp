/*
 * Plays a drag and drop by sending the events straight to the widget, with no window system
 * involved. Files become URLs, URLs become mime data, and all forms end in the one function that
 * sends the drag enter and, if that was accepted, the drop.
 */
#include "support/Drops.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace testdrops {

bool SendDropEvents(QWidget* target, const QMimeData& data) {
  const QPoint at(target->width() / 2, target->height() / 2);
  const Qt::DropActions offered = Qt::CopyAction | Qt::LinkAction;
  QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) {
    return false;
  }
  QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

bool SendDropEvents(QWidget* target, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  return SendDropEvents(target, data);
}

bool DropData(QWidget* target, const QMimeData& data) {
  const bool taken = SendDropEvents(target, data);
  // Work the target posted to itself during the drop runs here, so a caller can check its outcome
  // as soon as this returns.
  QCoreApplication::sendPostedEvents();
  return taken;
}

bool DropUrls(QWidget* target, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  return DropData(target, data);
}

bool DropFiles(QWidget* target, const QStringList& files) {
  QList<QUrl> urls;
  for (const QString& file : files) {
    urls << QUrl::fromLocalFile(file);
  }
  return DropUrls(target, urls);
}

}  // namespace testdrops
