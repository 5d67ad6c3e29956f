#include "support/ModalHelper.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <deque>

namespace {

class TModalWatcher final : public QObject {
 public:
  static TModalWatcher& Get() {
    static QPointer<TModalWatcher> instance;
    if (instance == nullptr) {
      instance = new TModalWatcher;
    }
    return *instance;
  }

  // A dialog that came up before its action was queued gets it now.
  void ServeWaiting() {
    if (waiting_ != nullptr) {
      const QPointer<QWidget> dialog = waiting_;
      QTimer::singleShot(0, this, [this, dialog] { Serve(dialog); });
    }
  }

  std::deque<std::function<void(QWidget*)>> pending;
  QStringList reports;
  int timeoutMs = 5000;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->isWindow() && widget->isModal()) {
        const int generation = ++generation_;
        generations_[widget] = generation;
        const QPointer<QWidget> dialog(widget);
        // Served from the dialog's own loop, which starts right after the show.
        QTimer::singleShot(0, this, [this, dialog] { Serve(dialog); });
        QTimer::singleShot(timeoutMs, this, [this, dialog, generation] { Expire(dialog, generation); });
      }
    }
    return false;
  }

 private:
  TModalWatcher() : QObject(QCoreApplication::instance()) {
    QCoreApplication::instance()->installEventFilter(this);
  }

  static QString Describe(const QWidget* w) {
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle(), w->objectName());
  }

  void Serve(const QPointer<QWidget>& dialog) {
    if (dialog == nullptr || !dialog->isVisible()) {
      return;
    }
    if (pending.empty()) {
      waiting_ = dialog;  // Expire reports and closes it unless an action comes in time
      return;
    }
    if (waiting_ == dialog) {
      waiting_ = nullptr;
    }
    auto action = std::move(pending.front());
    pending.pop_front();
    action(dialog);
  }

  void Expire(const QPointer<QWidget>& dialog, int generation) {
    if (dialog == nullptr || !dialog->isVisible() || generations_.value(dialog) != generation) {
      return;
    }
    reports << QStringLiteral("modal dialog %1 still open after %2 ms; closed")
                   .arg(Describe(dialog))
                   .arg(timeoutMs);
    if (auto* d = qobject_cast<QDialog*>(dialog.data())) {
      d->reject();
    } else {
      dialog->close();
    }
  }

  QPointer<QWidget> waiting_;
  int generation_ = 0;
  QHash<QWidget*, int> generations_;
};

// Installed as soon as the test's QApplication exists, so that even a test that
// queues nothing cannot hang in a dialog.
void InstallWatcher() { TModalWatcher::Get(); }
Q_COREAPP_STARTUP_FUNCTION(InstallWatcher)

}  // namespace

void OnNextModal(std::function<void(QWidget* dialog)> action) {
  TModalWatcher& watcher = TModalWatcher::Get();
  watcher.pending.push_back(std::move(action));
  watcher.ServeWaiting();
}

int PendingModalActions() { return static_cast<int>(TModalWatcher::Get().pending.size()); }

void SetModalTimeout(int ms) { TModalWatcher::Get().timeoutMs = ms; }

QWidget* FindControl(QWidget* dialog, const QString& name) {
  if (dialog == nullptr) {
    return nullptr;
  }
  if (dialog->objectName() == name) {
    return dialog;
  }
  return dialog->findChild<QWidget*>(name);
}

bool ClickButton(QWidget* dialog, const QString& name) {
  auto* button = qobject_cast<QAbstractButton*>(FindControl(dialog, name));
  if (button == nullptr) {
    qWarning("ClickButton: no button %s", qPrintable(name));
    return false;
  }
  QTest::mouseClick(button, Qt::LeftButton);
  return true;
}

bool TypeInto(QWidget* dialog, const QString& name, const QString& text) {
  QWidget* control = FindControl(dialog, name);
  QWidget* target = nullptr;
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->selectAll();
    target = edit;
  } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) {
    spin->selectAll();
    target = spin;
  } else if (auto* combo = qobject_cast<QComboBox*>(control); combo != nullptr && combo->isEditable()) {
    combo->lineEdit()->selectAll();
    target = combo->lineEdit();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
    plain->selectAll();
    target = plain;
  } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
    rich->selectAll();
    target = rich;
  }
  if (target == nullptr) {
    qWarning("TypeInto: no edit %s", qPrintable(name));
    return false;
  }
  target->setFocus(Qt::OtherFocusReason);
  QTest::keyClicks(target, text);
  return true;
}

void PressKey(QWidget* dialog, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = dialog != nullptr && dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog;
  if (target != nullptr) {
    QTest::keyClick(target, key, modifiers);
  }
}

QString CheckNoLeftovers() {
  TModalWatcher& watcher = TModalWatcher::Get();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QStringList problems = watcher.reports;
  if (!watcher.pending.empty()) {
    problems << QStringLiteral("%1 modal action(s) never served: no dialog came").arg(watcher.pending.size());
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
  watcher.pending.clear();
  watcher.reports.clear();
  return problems.join(QLatin1Char('\n'));
}
