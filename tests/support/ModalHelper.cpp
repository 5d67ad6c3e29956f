#include "support/ModalHelper.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

// Closes and reports modal dialogs that stay open too long.
class TModalWatchdog final : public QObject {
 public:
  static TModalWatchdog& Get() {
    static QPointer<TModalWatchdog> instance;
    if (instance == nullptr) {
      instance = new TModalWatchdog;
    }
    return *instance;
  }

  QStringList reports;
  int timeoutMs = 5000;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->isWindow() && widget->isModal()) {
        const int showing = ++showings_;
        showing_[widget] = showing;
        const QPointer<QWidget> dialog(widget);
        QTimer::singleShot(timeoutMs, this, [this, dialog, showing] { Expire(dialog, showing); });
      }
    }
    return false;
  }

 private:
  TModalWatchdog() : QObject(QCoreApplication::instance()) {
    QCoreApplication::instance()->installEventFilter(this);
  }

  void Expire(const QPointer<QWidget>& dialog, int showing) {
    if (dialog == nullptr || !dialog->isVisible() || showing_.value(dialog) != showing) {
      return;  // closed in time, or shown again since
    }
    reports << QStringLiteral("modal dialog %1 \"%2\" (%3) still open after %4 ms; closed")
                   .arg(QString::fromLatin1(dialog->metaObject()->className()), dialog->windowTitle(),
                        dialog->objectName())
                   .arg(timeoutMs);
    if (auto* d = qobject_cast<QDialog*>(dialog.data())) {
      d->reject();
    } else {
      dialog->close();
    }
  }

  int showings_ = 0;
  QHash<QWidget*, int> showing_;
};

// Watch from the start, so that even a test that arms nothing cannot hang.
void InstallWatchdog() { TModalWatchdog::Get(); }
Q_COREAPP_STARTUP_FUNCTION(InstallWatchdog)

}  // namespace

void SetModalTimeout(int ms) { TModalWatchdog::Get().timeoutMs = ms; }

QWidget* FindControl(QWidget* dialog, const QString& name) {
  if (dialog == nullptr) {
    return nullptr;
  }
  if (dialog->objectName() == name) {
    return dialog;
  }
  QWidget* found = dialog->findChild<QWidget*>(name);
  // A dialog may build a notebook page when it first comes to the top: turn
  // the pages with the dialog's tabs, as a user looking for the control would.
  if (found == nullptr) {
    if (auto* tabs = dialog->findChild<QTabBar*>()) {
      for (int i = 0; i < tabs->count() && found == nullptr; ++i) {
        tabs->setCurrentIndex(i);
        found = dialog->findChild<QWidget*>(name);
      }
    }
  }
  return found;
}

void PressKey(QWidget* dialog, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = dialog != nullptr && dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog;
  if (target != nullptr) {
    QTest::keyClick(target, key, modifiers);
  }
}

QString CheckNoLeftovers() {
  TModalWatchdog& watchdog = TModalWatchdog::Get();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QStringList problems = watchdog.reports;
  if (PendingModalAnswers() > 0) {
    problems << QStringLiteral("%1 modal answer(s) never found their dialog").arg(PendingModalAnswers());
  }
  const auto widgets = QApplication::topLevelWidgets();
  for (const QWidget* widget : widgets) {
    const QString cls = QString::fromLatin1(widget->metaObject()->className());
    // Qt keeps its tooltip label and similar helpers for the whole run.
    if (cls == QLatin1String("QTipLabel") || widget->objectName().startsWith(QLatin1String("qt_"))) {
      continue;
    }
    problems << QStringLiteral("top-level widget left over: %1 \"%2\" (%3)%4")
                    .arg(cls, widget->windowTitle(), widget->objectName(),
                         widget->isVisible() ? QStringLiteral(", visible") : QString());
  }
  watchdog.reports.clear();
  return problems.join(QLatin1Char('\n'));
}
