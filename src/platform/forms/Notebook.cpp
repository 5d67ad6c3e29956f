/*
 * Adds captions and a guarded change report to Qt's stacked pages, whose current index remains the
 * one record of the page shown.
 */
#include "platform/forms/Notebook.h"

#include "platform/forms/Guard.h"

TNotebook::TNotebook(QWidget* parent) : QStackedWidget(parent) {
  connect(this, &QStackedWidget::currentChanged, this, [this](int /*index*/) {
    if (OnPageChanged) {
      RunGuarded([this] { OnPageChanged(this); });
    }
  });
}

QStringList TNotebook::Pages() const {
  QStringList pages;
  for (int i = 0; i < count(); ++i) {
    pages << widget(i)->windowTitle();
  }
  return pages;
}

void TNotebook::SetPageIndex(int index) {
  if (index >= 0 && index < count()) {
    setCurrentIndex(index);
  }
}

QString TNotebook::ActivePage() const {
  return currentWidget() != nullptr ? currentWidget()->windowTitle() : QString();
}

void TNotebook::SetActivePage(const QString& caption) {
  // An unknown caption gives -1, which SetPageIndex drops; of pages with equal captions the first
  // is shown.
  SetPageIndex(static_cast<int>(Pages().indexOf(caption)));
}
