/*
 * Turns QTabBar into a strip of text tabs with one callback. Selection changes by the user,
 * SetTabIndex or SelectNext meet in currentChanged, which runs OnClick under RunGuarded.
 */
#include "platform/forms/TabSet.h"

#include "platform/forms/Guard.h"

TTabSet::TTabSet(QWidget* parent) : QTabBar(parent) {
  setShape(QTabBar::RoundedSouth);
  setDrawBase(true);
  setExpanding(false);
  setUsesScrollButtons(true);
  setFocusPolicy(Qt::TabFocus);
  connect(this, &QTabBar::currentChanged, this, [this](int /*index*/) {
    if (OnClick) {
      RunGuarded([this] { OnClick(this); });
    }
  });
}

QStringList TTabSet::Tabs() const {
  QStringList tabs;
  for (int i = 0; i < count(); ++i) {
    tabs << tabText(i);
  }
  return tabs;
}

void TTabSet::SetTabs(const QStringList& tabs) {
  // Keeps OnClick from running while the tabs are removed and added again, the selection of the
  // first one included.
  const QSignalBlocker quiet(this);
  while (count() > 0) {
    removeTab(count() - 1);
  }
  for (const QString& tab : tabs) {
    addTab(tab);
  }
  setCurrentIndex(tabs.isEmpty() ? -1 : 0);
}

void TTabSet::SetTabIndex(int index) {
  if (index >= 0 && index < count()) {
    setCurrentIndex(index);
  }
}

void TTabSet::SelectNext(bool forward) {
  if (count() > 0) {
    // Adding count() - 1 steps back without a negative remainder: with 4 tabs, from tab 0, (0 + 3)
    // % 4 gives 3.
    setCurrentIndex((currentIndex() + (forward ? 1 : count() - 1)) % count());
  }
}
