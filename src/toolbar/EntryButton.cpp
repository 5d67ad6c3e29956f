#include "toolbar/EntryButton.h"

#include "platform/forms/Image.h"

QList<TEntryButton*> StripButtons(const QWidget* strip) {
  return strip->findChildren<TEntryButton*>(Qt::FindDirectChildrenOnly);
}

TEntryButton::TEntryButton(QWidget* parent) : QPushButton(parent) { EntryIcon = new TImage(this); }

void TEntryButton::SetIconSource(const QString& file, int16_t index) {
  iconSource_ = file;
  iconIndex_ = index;
  iconPending_ = true;
}

void TEntryButton::LoadIcon() {
  if (!iconPending_) {
    return;
  }
  iconPending_ = false;
  const QPixmap icon = IconPixmap(iconSource_, iconIndex_, devicePixelRatioF());
  if (!icon.isNull()) {
    EntryIcon->setPicture(icon);
  }
}
