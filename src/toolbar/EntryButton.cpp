#include "toolbar/EntryButton.h"

#include "platform/forms/Image.h"

#include <QAccessibleWidget>

namespace {

// What a screen reader learns of an entry button: a push button named by its
// caption that presses like a click. Its focus action also reaches a button
// out of view, which is hidden and so takes no focus: shown first, it takes
// the focus, and the toolbar brings whatever has the focus into view.
class TEntryButtonAccessible final : public QAccessibleWidget {
 public:
  explicit TEntryButtonAccessible(TEntryButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.pressed = static_cast<const TEntryButton*>(widget())->isDown();
    return s;
  }
  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    auto* button = static_cast<TEntryButton*>(widget());
    if (!button->isEnabled()) {
      return;
    }
    if (name == pressAction()) {
      button->click();
      return;
    }
    if (name == setFocusAction() && button->isHidden()) {
      button->show();
    }
    QAccessibleWidget::doAction(name);
  }
};

QAccessibleInterface* EntryButtonAccessible(const QString& key, QObject* object) {
  if (key == QLatin1String("TEntryButton")) {
    if (auto* button = qobject_cast<TEntryButton*>(object)) {
      return new TEntryButtonAccessible(button);
    }
  }
  return nullptr;
}

}  // namespace

QList<TEntryButton*> StripButtons(const QWidget* strip) {
  return strip->findChildren<TEntryButton*>(Qt::FindDirectChildrenOnly);
}

TEntryButton::TEntryButton(QWidget* parent) : QPushButton(parent) {
  static const bool installed = [] {
    QAccessible::installFactory(EntryButtonAccessible);
    return true;
  }();
  (void)installed;
  EntryIcon = new TImage(this);
}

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
