/*
 * Routes Qt's events into a classic set of application hooks and keeps the settings that go with
 * them. Application() makes the one object on first use and ties it to the Qt application once
 * that exists; from then on key presses, tooltip requests, window shows and minimising pass
 * through eventFilter before the widgets get them. A key goes to the message hook first and is
 * then delivered from here, while idle time and activation arrive as Qt signals. Hooks run through
 * RunGuarded, except OnException, which is itself the end of the error path. The screen cursor and
 * its scoped hourglass stand apart from the application object.
 */
#include "platform/forms/Application.h"

#include "platform/base/ExitProcs.h"
#include "platform/base/Text.h"
#include "platform/forms/Artwork.h"
#include "platform/forms/Guard.h"
#include "platform/forms/WinHelp.h"
#include "platform/system/Metrics.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <exception>

namespace {

constexpr int kTextBound = 255;
// Set by Application() and cleared when the object is destroyed, so the next call makes a new one
// and never returns a dangling reference.
TApplication* instance = nullptr;

// Also false while there is no Qt application at all, since qobject_cast of null gives null.
// Tooltip palette and tray icon need widgets, so they are touched only after this check.
bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

// The ranges are mapped by offset because Qt numbers digits, letters and function keys
// consecutively. Key_5 gives 0x35, or 0x60 + 5 = 0x65 from the keypad; Key_F5 gives 0x70 + 4 =
// 0x74. `keypad` changes nothing but the digits.
uint16_t VirtualKeyFromQt(int qtKey, bool keypad) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
    return static_cast<uint16_t>(keypad ? VK_NUMPAD0 + (qtKey - Qt::Key_0) : qtKey);
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
    return static_cast<uint16_t>(qtKey);
  }
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
    return static_cast<uint16_t>(VK_F1 + (qtKey - Qt::Key_F1));
  }
  switch (qtKey) {
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; here it is Tab again, and the shift state tells
    // the two apart.
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Shift:
      return VK_SHIFT;
    case Qt::Key_Control:
      return VK_CONTROL;
    case Qt::Key_Alt:
      return VK_MENU;
    case Qt::Key_Pause:
      return VK_PAUSE;
    case Qt::Key_CapsLock:
      return VK_CAPITAL;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_NumLock:
      return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
      return VK_SCROLL;
    default:
      return 0;
  }
}

// Flags add up: Shift with Ctrl gives 0x01 | 0x04 = 0x05. Other modifiers, such as Meta and the
// keypad flag, are dropped.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers) {
  TShiftState state = 0;
  if (modifiers & Qt::ShiftModifier) {
    state |= ssShift;
  }
  if (modifiers & Qt::AltModifier) {
    state |= ssAlt;
  }
  if (modifiers & Qt::ControlModifier) {
    state |= ssCtrl;
  }
  return state;
}

// The reporter looks the object up when an error comes instead of capturing `this`, so it still
// works after this object has gone and another has taken its place.
TApplication::TApplication() {
  // Errors caught at the handler boundary go to OnException, else to the
  // standard box under the application title.
  SetErrorReporter([](const QString& message) { Application().ReportError(message); });
}

// OnException is called without RunGuarded, which would send the hook's own error straight back
// here.
void TApplication::ReportError(const QString& message) {
  if (OnException) {
    try {
      OnException(this, message);
      return;
    } catch (const TProgramEnded&) {
      // Passed on, so that a hook which ends the program is not answered with an error box.
      throw;
    } catch (const std::exception&) {
      // A failing replacement falls back to the standard box.
    }
  }
  ShowPlatformError(message);
}

void ShowPlatformError(const QString& message) { ShowErrorBox(message, Application().Title()); }

// Works in two stages: before the Qt application exists the object only stores settings, and the
// first call after that installs it.
TApplication& Application() {
  if (instance == nullptr) {
    instance = new TApplication;
  }
  if (!instance->installed_ && QCoreApplication::instance() != nullptr) {
    instance->Install();
  }
  return *instance;
}

void TApplication::Install() {
  // Set first, so that a call to Application() during the installation does not start it again.
  installed_ = true;
  QCoreApplication* app = QCoreApplication::instance();
  // The object lives as long as the Qt application; a later one gets a fresh object.
  setParent(app);
  connect(this, &QObject::destroyed, [] { instance = nullptr; });
  app->installEventFilter(this);
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread())) {
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TApplication::RunIdle);
  }
  if (auto* gui = qobject_cast<QGuiApplication*>(app)) {
    connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      const bool was = programActive_;
      // Every state but active counts as inactive, so going from inactive to hidden runs no hook.
      const bool now = state == Qt::ApplicationActive;
      programActive_ = now;
      if (now && !was && OnActivate) {
        RunGuarded([this] { OnActivate(this); });
      }
      if (was && !now && OnDeactivate) {
        RunGuarded([this] { OnDeactivate(this); });
      }
    });
  }
  // A colour set before the Qt application existed was only stored; setting it again brings it to
  // the tooltips.
  SetHintColor(hintColor_);
  if (icon_.isNull() && qobject_cast<QGuiApplication*>(app) != nullptr) {
    SetIcon(ProgramIcon());
  }
}

void TApplication::SetTitle(const QString& title) {
  title_ = CutText(title, kTextBound);
  // A minimised form follows each new non-empty title, because MainFormStateChanged later compares
  // the caption with title_ to see whether it is still the one set here.
  if (mainForm_ != nullptr && mainForm_->isMinimized() && !title_.isEmpty()) {
    mainForm_->setWindowTitle(title_);
  }
  // The counter sets the title once a second; an unchanged tooltip is not
  // sent to the tray again.
  if (tray_ != nullptr && tray_->toolTip() != title_) {
    tray_->setToolTip(title_);
  }
}

void TApplication::SetHelpFile(const QString& file) { helpFile_ = CutText(file, kTextBound); }

void TApplication::SetHintColor(int32_t color) {
  hintColor_ = color;
  if (!HaveWidgets()) {
    return;
  }
  QPalette palette = QToolTip::palette();
  palette.setColor(QPalette::ToolTipBase, ColorToQColor(color));
  // The text colour is set along with the background, so that a desktop theme's own text colour
  // does not end up on it.
  palette.setColor(QPalette::ToolTipText, ColorToQColor(clBlack));
  QToolTip::setPalette(palette);
}

void TApplication::SetHintPause(int16_t ms) { hintPause_ = ms; }

void TApplication::SetIcon(const QIcon& icon) {
  icon_ = icon;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    QGuiApplication::setWindowIcon(icon);
  }
  if (tray_ != nullptr && !icon.isNull()) {
    tray_->setIcon(icon);
  }
}

QWidget* TApplication::MainForm() const { return mainForm_; }

void TApplication::SetMainForm(QWidget* form) {
  mainForm_ = form;
  // The saved caption belongs to the previous form and must not be given to this one.
  captionBeforeMinimise_.clear();
  UpdateTray();
}

void TApplication::Minimize() {
  if (mainForm_ != nullptr) {
    mainForm_->showMinimized();
  }
}

void TApplication::Restore() {
  if (mainForm_ == nullptr) {
    return;
  }
  if (mainForm_->isMinimized()) {
    // Clears just the minimised flag, so a form that was maximised before comes back maximised.
    mainForm_->setWindowState(mainForm_->windowState() & ~Qt::WindowMinimized);
  }
  mainForm_->show();
  mainForm_->raise();
  mainForm_->activateWindow();
}

// May be called repeatedly: the tray icon is made once and afterwards only refreshed. Without an
// icon of the program's own it takes the main form's.
void TApplication::UpdateTray() {
  if (mainForm_ == nullptr || !HaveWidgets() || !QSystemTrayIcon::isSystemTrayAvailable()) {
    return;
  }
  if (tray_ == nullptr) {
    tray_ = new QSystemTrayIcon(this);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
        Restore();
      }
    });
  }
  tray_->setIcon(!icon_.isNull() ? icon_ : mainForm_->windowIcon());
  tray_->setToolTip(title_);
  tray_->show();
}

// With caption "Files" and title "Dock", minimising saves "Files" and shows "Dock"; restoring
// finds "Dock" and puts "Files" back. Had the form's code set "Files 2" meanwhile, the comparison
// would fail and "Files 2" would stay. A null saved caption means that nothing was saved.
void TApplication::MainFormStateChanged(bool minimised) {
  if (minimised) {
    captionBeforeMinimise_ = mainForm_->windowTitle();
    if (!title_.isEmpty()) {
      mainForm_->setWindowTitle(title_);
    }
    if (OnMinimize) {
      RunGuarded([this] { OnMinimize(this); });
    }
  } else {
    // Give the form its own caption back unless its code changed it meanwhile.
    if (!captionBeforeMinimise_.isNull() &&
        mainForm_->windowTitle() == (title_.isEmpty() ? captionBeforeMinimise_ : title_)) {
      mainForm_->setWindowTitle(captionBeforeMinimise_);
    }
    captionBeforeMinimise_.clear();
    if (OnRestore) {
      RunGuarded([this] { OnRestore(this); });
    }
  }
}

// The hook's own result counts only when it sets callHelp to false; otherwise the viewer's result
// is returned.
bool TApplication::HelpCommand(uint16_t command, int32_t data) {
  bool callHelp = true;
  bool result = false;
  if (OnHelp) {
    RunGuarded([&] { result = OnHelp(command, data, callHelp); });
  }
  if (callHelp) {
    return WinHelp(mainForm_, helpFile_, command, static_cast<uint32_t>(data));
  }
  return result;
}

bool TApplication::SendToMessageHook(TMsg& msg) {
  if (!OnMessage) {
    return false;
  }
  // Starts false, so a hook that does not set it lets the message through.
  bool handled = false;
  RunGuarded([&] { OnMessage(msg, handled); });
  return handled;
}

void TApplication::Reset() {
  OnMessage = nullptr;
  OnIdle = nullptr;
  OnMinimize = nullptr;
  OnRestore = nullptr;
  OnActivate = nullptr;
  OnDeactivate = nullptr;
  OnException = nullptr;
  OnHelp = nullptr;
  OnShowHint = nullptr;
  OnHint = nullptr;
  title_.clear();
  helpFile_.clear();
  hint_.clear();
  SetHintColor(0x80FFFF);
  hintPause_ = 800;
  SetIcon(ProgramIcon());
  mainForm_ = nullptr;
  captionBeforeMinimise_.clear();
  // The QPointer turns null with the deletion, so UpdateTray builds a new icon for the next main
  // form.
  delete tray_;
}

void TApplication::RunIdle() {
  // A hook that runs an event loop of its own would otherwise be entered again from inside itself.
  if (inIdle_ || !OnIdle) {
    return;
  }
  inIdle_ = true;
  bool done = true;
  RunGuarded([&] { OnIdle(this, done); });
  inIdle_ = false;
  if (!done) {
    // Something to wake the loop with, so that it comes back here.
    QTimer::singleShot(0, this, [] {});
  }
}

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      // The event that FilterKey is delivering comes through here again and must go on to its
      // widget.
      if (watched->isWidgetType() && event != redispatching_) {
        return FilterKey(static_cast<QWidget*>(watched), event);
      }
      break;
    case QEvent::ToolTip:
      if (watched->isWidgetType()) {
        return FilterToolTip(static_cast<QWidget*>(watched), event);
      }
      break;
    case QEvent::Show:
      // Holds at the start and again once the main form has been deleted, as mainForm_ then turns
      // null.
      if (mainForm_ == nullptr && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->windowType() == Qt::Window) {
          SetMainForm(widget);
        }
      }
      break;
    case QEvent::WindowStateChange:
      if (watched == mainForm_ && mainForm_ != nullptr) {
        // Maximising changes the window state too; comparing the minimised flag before and after
        // leaves such changes out.
        const bool was =
            (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized) != 0;
        const bool now = mainForm_->isMinimized();
        if (was != now) {
          MainFormStateChanged(now);
        }
      }
      break;
    default:
      break;
  }
  return false;
}

bool TApplication::FilterKey(QWidget* target, QEvent* event) {
  auto* key = static_cast<QKeyEvent*>(event);
  // The hook may delete the widget, so this is checked after each call and before the key is
  // delivered.
  const QPointer<QWidget> alive(target);
  const uint16_t vk = VirtualKeyFromQt(key->key(), (key->modifiers() & Qt::KeypadModifier) != 0);
  if (vk != 0) {
    TMsg msg;
    msg.Window = target;
    msg.Message = WM_KEYDOWN;
    msg.WParam = vk;
    msg.LParam = key->count();
    if (SendToMessageHook(msg) || alive == nullptr) {
      key->accept();
      return true;
    }
  }
  bool charHandled = false;
  const QString text = key->text();
  if (!text.isEmpty()) {
    TMsg msg;
    msg.Window = target;
    msg.Message = WM_CHAR;
    // The first whole code point: a character stored as the pair D83D DE00 gives 0x1F600.
    msg.WParam = text.toUcs4().value(0);
    msg.LParam = key->count();
    msg.Text = text;
    charHandled = SendToMessageHook(msg);
    if (alive == nullptr) {
      key->accept();
      return true;
    }
  }
  // We deliver the key ourselves: Qt hands a key the widget ignores on to its
  // parents, and each of those deliveries passes this filter again; the hook
  // must see the key only once.
  QKeyEvent textless(QEvent::KeyPress, key->key(), key->modifiers(), key->nativeScanCode(),
                     key->nativeVirtualKey(), key->nativeModifiers(), QString(), key->isAutoRepeat(),
                     static_cast<quint16>(key->count()));
  QEvent* delivered = charHandled ? static_cast<QEvent*>(&textless) : event;
  // Deliveries nest when a key opens a dialog that takes keys itself. Putting the outer event back
  // lets its remaining way through the parents still be recognised.
  QEvent* const outer = redispatching_;
  redispatching_ = delivered;
  QCoreApplication::instance()->notify(target, delivered);
  redispatching_ = outer;
  // Both are needed: Qt would pass a key that is filtered but not accepted on to the parent, for a
  // second round.
  key->accept();
  return true;
}

bool TApplication::FilterToolTip(QWidget* target, QEvent* event) {
  const QString own = target->toolTip();
  if (own.isEmpty()) {
    return false;  // Qt passes the request on to the parent
  }
  QString hint = own;
  bool canShow = true;
  if (OnShowHint) {
    RunGuarded([&] { OnShowHint(hint, canShow, target); });
  }
  // Stored before OnHint runs, so the hook reads the new text from Hint(). Asking for the same
  // hint twice in a row runs it once.
  if (hint != hint_) {
    hint_ = hint;
    if (OnHint) {
      RunGuarded([this] { OnHint(this); });
    }
  }
  if (!canShow || hint.isEmpty()) {
    // A tooltip from another widget may still be showing. Returning true also keeps Qt from
    // showing the widget's own text.
    QToolTip::hideText();
    event->accept();
    return true;
  }
  // Qt would take a hint that looks like markup for markup (and load the
  // images it names); a hint is a caption or a file name, shown as written.
  QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), PlainHint(hint), target);
  event->accept();
  return true;
}

// "a<b" becomes "a&lt;b" inside the paragraph. The surrounding tag makes Qt read the text as rich
// text for certain, so the escapes turn back into the characters written.
QString PlainHint(const QString& hint) {
  return QStringLiteral("<p style='white-space:pre'>") + hint.toHtmlEscaped() + QStringLiteral("</p>");
}

// User input is handled too, so the caller's own handlers may run again before this returns.
void ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Qt stacks override cursors. Taking the old one off before putting a new one on keeps at most one
// entry from here, so a single return to crDefault clears it.
void TScreen::SetCursor(int cursor) {
  if (cursor == cursor_) {
    return;
  }
  const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
  if (gui && cursor_ != crDefault) {
    QGuiApplication::restoreOverrideCursor();
  }
  cursor_ = cursor;
  if (gui && cursor_ != crDefault) {
    QGuiApplication::setOverrideCursor(cursor_ == crHourGlass ? Qt::WaitCursor : Qt::ArrowCursor);
  }
}

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

// These nest: an inner one saves crHourGlass and sets the same value on leaving, which changes
// nothing, so the outermost one brings the earlier cursor back.
THourglass::THourglass() : saved_(Screen().Cursor()) { Screen().SetCursor(crHourGlass); }

THourglass::~THourglass() { Screen().SetCursor(saved_); }
