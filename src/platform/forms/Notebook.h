#pragma once

#include <QStackedWidget>
#include <QStringList>

#include <functional>

// The form library's notebook: pages on top of each other, one shown at a
// time. A page's caption is its window title (the name a form gives it).
class TNotebook : public QStackedWidget {
  Q_OBJECT
  Q_PROPERTY(int PageIndex READ PageIndex WRITE SetPageIndex)
  Q_PROPERTY(QString ActivePage READ ActivePage WRITE SetActivePage)

 public:
  explicit TNotebook(QWidget* parent = nullptr);

  // The captions of the pages, in page order.
  QStringList Pages() const;
  int PageIndex() const { return currentIndex(); }
  // An index outside the pages is ignored.
  void SetPageIndex(int index);
  QString ActivePage() const;
  // Shows the page of that caption; an unknown caption is ignored.
  void SetActivePage(const QString& caption);

  // Runs after another page came to the top.
  std::function<void(QObject* sender)> OnPageChanged;
};
