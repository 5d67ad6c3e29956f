#pragma once

#include <QPushButton>

#include <cstdint>

class TImage;

// One application button of the toolbar strip: a 48-pixel push button with the
// entry's icon inside it and the entry's caption as its hint.
class TEntryButton final : public QPushButton {
  Q_OBJECT

 public:
  explicit TEntryButton(QWidget* parent);

  TImage* EntryIcon = nullptr;

  // Reading an icon costs far more than the rest of a button, and most
  // buttons start out of view: such a button's icon is read when it comes
  // into view (LoadIcon), from the file and index given here.
  void SetIconSource(const QString& file, int16_t index);
  void LoadIcon();
  bool IconPending() const { return iconPending_; }

 private:
  QString iconSource_;
  int16_t iconIndex_ = 0;
  bool iconPending_ = false;
};

// The entry buttons standing in a strip, first entry first.
QList<TEntryButton*> StripButtons(const QWidget* strip);
