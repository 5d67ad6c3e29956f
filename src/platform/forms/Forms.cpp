#include "platform/forms/Forms.h"

#include "platform/forms/Guard.h"
#include "platform/system/Metrics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <map>

namespace {

constexpr const char* kOutsideProgram = "kdOutsideProgram";

// Escape in a dialog: clicks the cancel button, or does nothing at all.
class TEscapeFilter final : public QObject {
 public:
  explicit TEscapeFilter(QDialog& dialog) : QObject(&dialog) {
    setObjectName(QLatin1String(kName));
    dialog.installEventFilter(this);
  }
  static constexpr const char* kName = "kd_escape_filter";
  QPointer<QAbstractButton> cancel;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) {
      return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
      return false;
    }
    if (cancel != nullptr && cancel->isEnabled() && cancel->isVisible()) {
      cancel->click();
    }
    key->accept();
    return true;
  }
};

// Our helper objects have no meta-object of their own; find them by name.
template <class Helper>
Helper* HelperOf(QObject& owner) {
  return dynamic_cast<Helper*>(
      owner.findChild<QObject*>(QLatin1String(Helper::kName), Qt::FindDirectChildrenOnly));
}

TEscapeFilter& EscapeFilterOf(QDialog& dialog) {
  auto* filter = HelperOf<TEscapeFilter>(dialog);
  return filter != nullptr ? *filter : *new TEscapeFilter(dialog);
}

// Refuses a close that the desktop asks for (a spontaneous close event);
// close() from our own code still closes.
class TFrameCloseFilter final : public QObject {
 public:
  explicit TFrameCloseFilter(QWidget& form) : QObject(&form) {
    setObjectName(QLatin1String(kName));
    form.installEventFilter(this);
  }
  static constexpr const char* kName = "kd_frame_close_filter";

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Close && event->spontaneous()) {
      event->ignore();
      return true;
    }
    return false;
  }
};

QMargins FrameMargins(const QWidget& window) {
  const QRect outer = window.frameGeometry();
  const QRect inner = window.geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

// A window placed before the window system has put its frame round it (it
// is not shown yet) grows by that frame once shown. A window placed against
// the right or bottom edge of the screen, or in its centre, is put back
// there when its frame becomes known; one placed elsewhere keeps its place.
// A window that is being mapped minimised is left alone until it is restored:
// moving it while the window manager iconifies it would bring it back.
class TFrameArrival final : public QObject {
 public:
  static constexpr const char* kName = "kd_frame_arrival";

  TFrameArrival(QWidget& window, const TRect& requested)
      : QObject(&window),
        window_(window),
        requested_(requested),
        screenLeft_(GetSystemMetrics(SM_XPRIMARYSCREEN)),
        screenTop_(GetSystemMetrics(SM_YPRIMARYSCREEN)),
        screenWidth_(GetSystemMetrics(SM_CXSCREEN)),
        screenHeight_(GetSystemMetrics(SM_CYSCREEN)) {
    setObjectName(QLatin1String(kName));
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize &&
        type != QEvent::WindowStateChange) {
      return false;
    }
    const QWindow* handle = window_.windowHandle();
    if (!window_.isVisible() || window_.isMinimized() || handle == nullptr ||
        handle->frameMargins().isNull()) {
      return false;  // no frame yet (or the window system gives none)
    }
    const QMargins frame = handle->frameMargins();
    const int width = window_.width() + frame.left() + frame.right();
    const int height = window_.height() + frame.top() + frame.bottom();
    // The primary screen need not start at (0, 0) when there are several.
    const auto place = [](int requestedStart, int requestedSize, int origin, int screen, int size) {
      if (requestedStart + requestedSize == origin + screen) {
        return origin + screen - size;
      }
      if (requestedStart == origin + (screen - requestedSize) / 2) {
        return origin + (screen - size) / 2;
      }
      return requestedStart;
    };
    const int x = place(requested_.Left, requested_.Width(), screenLeft_, screenWidth_, width);
    const int y = place(requested_.Top, requested_.Height(), screenTop_, screenHeight_, height);
    QWidget& window = window_;
    deleteLater();
    window.removeEventFilter(this);
    if (x != requested_.Left || y != requested_.Top) {
      window.move(x, y);
    }
    return false;
  }

 private:
  QWidget& window_;
  TRect requested_;
  int screenLeft_;
  int screenTop_;
  int screenWidth_;
  int screenHeight_;
};

struct THandlers {
  std::function<void()> onActivate;
  std::function<void()> onDeactivate;
  QMetaObject::Connection destroyed;  // drops the entry when the form goes
};

class TActivation final : public QObject {
 public:
  static TActivation& Get() {
    static QPointer<TActivation> instance;
    if (instance == nullptr) {
      instance = new TActivation;
    }
    return *instance;
  }

  void Set(QWidget* form, std::function<void()> onActivate, std::function<void()> onDeactivate) {
    const auto it = handlers_.find(form);
    if (!onActivate && !onDeactivate) {
      if (it != handlers_.end()) {
        disconnect(it->second.destroyed);
        handlers_.erase(it);
      }
      return;
    }
    if (it != handlers_.end()) {
      it->second.onActivate = std::move(onActivate);  // one watch on the form stays enough
      it->second.onDeactivate = std::move(onDeactivate);
      return;
    }
    const QMetaObject::Connection destroyed =
        connect(form, &QObject::destroyed, this, [this, form] { handlers_.erase(form); });
    handlers_.emplace(form, THandlers{std::move(onActivate), std::move(onDeactivate), destroyed});
  }

  void MovedTo(QWidget* window) {
    if (window == nullptr || window == active_) {
      return;  // away to another program, or back from one to the same window
    }
    const QPointer<QWidget> previous = active_;
    active_ = window;
    if (previous != nullptr) {
      Run(previous, false);
    }
    // A deactivate handler that moved the focus on has had its own pair run.
    if (active_ == window) {
      Run(window, true);
    }
  }

  QWidget* Active() const { return active_; }

 private:
  TActivation() : QObject(QCoreApplication::instance()) {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (gui == nullptr) {
      return;
    }
    connect(gui, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
      if (window != nullptr && (window->type() == Qt::Popup || window->type() == Qt::ToolTip)) {
        return;  // a menu or tooltip over a form leaves that form active
      }
      MovedTo(WidgetOf(window));
    });
    active_ = WidgetOf(QGuiApplication::focusWindow());
    gui->installEventFilter(this);
  }

  // When the active window of the program goes away (a dialog closes), its
  // owner becomes the active window, as on the classic desktop; not every
  // window manager (nor the offscreen platform) does that by itself.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Hide || watched != active_ || !active_->isWindow()) {
      return false;
    }
    QWidget* owner = active_->parentWidget() != nullptr ? active_->parentWidget()->window() : nullptr;
    if (owner == nullptr || !owner->isVisible() || owner->isMinimized()) {
      return false;
    }
    const QWindow* focus = QGuiApplication::focusWindow();
    const bool oursHadFocus =
        focus == active_->windowHandle() ||
        (focus == nullptr && QGuiApplication::applicationState() == Qt::ApplicationActive);
    if (oursHadFocus) {
      owner->activateWindow();
    }
    return false;
  }

  static QWidget* WidgetOf(QWindow* window) {
    if (window == nullptr) {
      return nullptr;
    }
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
      if (widget->windowHandle() == window) {
        return widget->property(kOutsideProgram).toBool() ? nullptr : widget;
      }
    }
    return nullptr;
  }

  void Run(QWidget* form, bool activate) {
    const auto it = handlers_.find(form);
    if (it == handlers_.end()) {
      return;
    }
    const std::function<void()> handler = activate ? it->second.onActivate : it->second.onDeactivate;
    if (handler) {
      RunGuarded(handler);
    }
  }

  std::map<QWidget*, THandlers> handlers_;
  QPointer<QWidget> active_;
};

}  // namespace

int ShowModal(QDialog& dialog) {
  if (dialog.isVisible() && !dialog.isModal()) {
    dialog.hide();  // modality takes effect when the window is shown
  }
  dialog.setModal(true);
  return dialog.exec();
}

void SetDefaultButton(QPushButton* button) {
  if (button != nullptr) {
    button->setAutoDefault(true);
    button->setDefault(true);
  }
}

void SetCancelButton(QDialog& dialog, QAbstractButton* button) { EscapeFilterOf(dialog).cancel = button; }

void DisableEscape(QDialog& dialog) { EscapeFilterOf(dialog).cancel = nullptr; }

void SetBorderIcons(QWidget& form, TBorderIcons icons) {
  Qt::WindowFlags flags = form.windowType() | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  flags |= form.windowFlags() & Qt::WindowStaysOnTopHint;
  if (icons & biSystemMenu) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  }
  if (icons & biMinimize) {
    flags |= Qt::WindowMinimizeButtonHint;
  }
  if (icons & biMaximize) {
    flags |= Qt::WindowMaximizeButtonHint;
  }
  form.setWindowFlags(flags);
  auto* filter = HelperOf<TFrameCloseFilter>(form);
  if ((icons & biSystemMenu) == 0 && filter == nullptr) {
    new TFrameCloseFilter(form);
  } else if ((icons & biSystemMenu) != 0) {
    delete filter;
  }
}

void FixSize(QWidget& form) { form.setFixedSize(form.size()); }

void CenterOnScreen(QWidget& form) {
  const TRect rect = GetWindowRect(&form);
  const int x = GetSystemMetrics(SM_XPRIMARYSCREEN) + (GetSystemMetrics(SM_CXSCREEN) - rect.Width()) / 2;
  const int y = GetSystemMetrics(SM_YPRIMARYSCREEN) + (GetSystemMetrics(SM_CYSCREEN) - rect.Height()) / 2;
  MoveWindow(&form, x, y, rect.Width(), rect.Height(), true);
}

TRect GetWindowRect(const QWidget* window) {
  if (window == nullptr) {
    return {};
  }
  if (window->isWindow()) {
    const QRect outer = window->frameGeometry();
    return {outer.x(), outer.y(), outer.x() + outer.width(), outer.y() + outer.height()};
  }
  const QPoint origin = window->mapToGlobal(QPoint(0, 0));
  return {origin.x(), origin.y(), origin.x() + window->width(), origin.y() + window->height()};
}

TRect GetClientRect(const QWidget* window) {
  if (window == nullptr) {
    return {};
  }
  return {0, 0, window->width(), window->height()};
}

void MoveWindow(QWidget* window, int x, int y, int width, int height, bool repaint) {
  if (window == nullptr) {
    return;
  }
  if (window->isWindow()) {
    const QMargins frame = FrameMargins(*window);
    window->move(x, y);  // a top-level window's position is its frame's
    window->resize(std::max(0, width - frame.left() - frame.right()),
                   std::max(0, height - frame.top() - frame.bottom()));
    delete HelperOf<TFrameArrival>(*window);
    const bool frameKnown = window->isVisible() && window->windowHandle() != nullptr &&
                            !window->windowHandle()->frameMargins().isNull();
    if (!frameKnown && !window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
      new TFrameArrival(*window, {x, y, x + width, y + height});
    }
  } else {
    window->setGeometry(x, y, std::max(0, width), std::max(0, height));
  }
  if (repaint) {
    window->update();
  }
}

void SetStayOnTop(QWidget& form, bool onTop) {
  if (IsStayOnTop(form) == onTop) {
    return;
  }
  const bool visible = form.isVisible();
  const bool minimised = form.isMinimized();
  const QPoint position = form.pos();
  // Changing window flags takes the window down; put it back where it was.
  form.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  if (visible) {
    form.move(position);
    if (minimised) {
      form.showMinimized();
    } else {
      form.show();
    }
  }
}

bool IsStayOnTop(const QWidget& form) { return form.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

void SetStartMinimized(QWidget& form) { form.setWindowState(form.windowState() | Qt::WindowMinimized); }

bool IsIconic(const QWidget* window) { return window != nullptr && window->window()->isMinimized(); }

void UpdateWindow(QWidget* window) {
  if (window == nullptr) {
    return;
  }
  QWidget* top = window->window();
  if (!top->isVisible()) {
    return;
  }
  // Qt collects invalid areas per top-level window and paints them when its
  // pending update request is served; serving it now paints exactly those.
  QCoreApplication::sendPostedEvents(top, QEvent::UpdateRequest);
}

void BringWindowToTop(QWidget* window) {
  if (window == nullptr) {
    return;
  }
  QWidget* top = window->window();
  top->raise();
  top->activateWindow();
}

namespace {

// Watches every widget's events until the window's first paint: a window
// whose children cover it may get no paint event of its own.
class TFirstPaintWatch final : public QObject {
 public:
  TFirstPaintWatch(QWidget* window, std::function<void()> then, int latestMs)
      : QObject(window), window_(window), then_(std::move(then)) {
    QCoreApplication::instance()->installEventFilter(this);
    QTimer::singleShot(latestMs, this, [this] { Run(); });
  }

  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() == QEvent::Paint && target->isWidgetType() &&
        static_cast<QWidget*>(target)->window() == window_) {
      QCoreApplication::instance()->removeEventFilter(this);
      // Queued, so the rest of the paint pass and its flush come first.
      QTimer::singleShot(0, this, [this] { Run(); });
    }
    return false;
  }

 private:
  void Run() {
    if (done_) {
      return;
    }
    done_ = true;
    QCoreApplication::instance()->removeEventFilter(this);
    RunGuarded(then_);
    deleteLater();
  }

  QWidget* window_;
  std::function<void()> then_;
  bool done_ = false;
};

}  // namespace

void AfterFirstPaint(QWidget* window, std::function<void()> then, int latestMs) {
  if (window != nullptr && then) {
    new TFirstPaintWatch(window, std::move(then), latestMs);
  }
}

void SetFormActivation(QWidget* form, std::function<void()> onActivate, std::function<void()> onDeactivate) {
  if (form != nullptr) {
    TActivation::Get().Set(form, std::move(onActivate), std::move(onDeactivate));
  }
}

void SetOutsideProgram(QWidget& window) { window.setProperty(kOutsideProgram, true); }

QWidget* ActiveForm() { return TActivation::Get().Active(); }

void FocusMovedTo(QWidget* window) {
  TActivation::Get().MovedTo(window != nullptr ? window->window() : nullptr);
}
