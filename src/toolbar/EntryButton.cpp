#include "toolbar/EntryButton.h"

#include "platform/files/Icons.h"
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
  const QImage icon = ExtractIcon(iconSource_, iconIndex_);
  if (!icon.isNull()) {
    EntryIcon->setPicture(QPixmap::fromImage(icon));
  }
}
