#pragma once

#include <QStringList>
#include <QTabBar>

#include <functional>

// The form library's tab set: a strip of tabs that hang from its top edge, for
// the bottom edge of a form (a notebook's page chooser). The tabs are texts;
// TabIndex is the selected tab (-1 with none). The user picks a tab with the
// mouse, or with the arrow keys while the strip has the focus.
class TTabSet : public QTabBar {
  Q_OBJECT
  Q_PROPERTY(QStringList Tabs READ Tabs WRITE SetTabs)
  Q_PROPERTY(int TabIndex READ TabIndex WRITE SetTabIndex)

 public:
  explicit TTabSet(QWidget* parent = nullptr);

  QStringList Tabs() const;
  // Replaces the tabs; the first is selected when there is one.
  void SetTabs(const QStringList& tabs);
  int TabIndex() const { return currentIndex(); }
  // An index outside the tabs is ignored.
  void SetTabIndex(int index);

  // Selects the next tab (or the previous one), going round at the end.
  void SelectNext(bool forward);

  // Runs after the selected tab changed, whoever changed it.
  std::function<void(QObject* sender)> OnClick;
};
