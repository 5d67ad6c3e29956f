#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/system/LockKeys.h"

#include <cstdint>
#include <functional>

class QWidget;
class QEvent;
class QSystemTrayIcon;
class TDropFiles;

// The messages the application's message hook sees, with the classic values.
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_DROPFILES = 0x0233;

// Virtual key codes (letters and digits are their upper-case ASCII codes;
// the lock keys' codes come with the lock keys).
constexpr uint16_t VK_BACK = 0x08;
constexpr uint16_t VK_TAB = 0x09;
constexpr uint16_t VK_RETURN = 0x0D;
constexpr uint16_t VK_SHIFT = 0x10;
constexpr uint16_t VK_CONTROL = 0x11;
constexpr uint16_t VK_MENU = 0x12;
constexpr uint16_t VK_PAUSE = 0x13;
constexpr uint16_t VK_ESCAPE = 0x1B;
constexpr uint16_t VK_SPACE = 0x20;
constexpr uint16_t VK_PRIOR = 0x21;
constexpr uint16_t VK_NEXT = 0x22;
constexpr uint16_t VK_END = 0x23;
constexpr uint16_t VK_HOME = 0x24;
constexpr uint16_t VK_LEFT = 0x25;
constexpr uint16_t VK_UP = 0x26;
constexpr uint16_t VK_RIGHT = 0x27;
constexpr uint16_t VK_DOWN = 0x28;
constexpr uint16_t VK_INSERT = 0x2D;
constexpr uint16_t VK_DELETE = 0x2E;
constexpr uint16_t VK_NUMPAD0 = 0x60;
constexpr uint16_t VK_F1 = 0x70;

// The virtual key of a Qt key (Qt::Key_PageDown gives VK_NEXT); 0 when the key
// has none. `keypad` picks the numeric pad's digits.
uint16_t VirtualKeyFromQt(int qtKey, bool keypad = false);

// A key handler's shift state: a set of these flags.
using TShiftState = uint16_t;
constexpr TShiftState ssShift = 0x01;
constexpr TShiftState ssAlt = 0x02;
constexpr TShiftState ssCtrl = 0x04;
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers);

// A message as the message hook sees it.
struct TMsg {
  QWidget* Window = nullptr;   // the widget it is addressed to
  uint32_t Message = 0;        // WM_KEYDOWN, WM_CHAR or WM_DROPFILES
  uint32_t WParam = 0;         // WM_KEYDOWN: the virtual key; WM_CHAR: the character code
  int32_t LParam = 0;          // WM_KEYDOWN, WM_CHAR: the repeat count
  TDropFiles* Drop = nullptr;  // WM_DROPFILES: the drop handle (DragDrop.h)
  QString Text;                // WM_CHAR: the typed text (a surrogate pair stays whole)
};

using TNotifyEvent = std::function<void(QObject* sender)>;
using TMessageEvent = std::function<void(TMsg& msg, bool& handled)>;
using TIdleEvent = std::function<void(QObject* sender, bool& done)>;
using TExceptionEvent = std::function<void(QObject* sender, const QString& message)>;
using THelpEvent = std::function<bool(uint16_t command, int32_t data, bool& callHelp)>;
using TShowHintEvent = std::function<void(QString& hint, bool& canShow, QWidget* control)>;

// The application object: one per program, reached through Application().
// It keeps the application-wide settings and hooks. Every hook runs through
// RunGuarded (Guard.h).
class TApplication final : public QObject {
  Q_OBJECT

 public:
  // What the desktop shows for the program: the main form's window title
  // while it is minimised (its own caption comes back on restore), and the
  // tooltip of the program's tray icon where the desktop has a tray. At most
  // 255 characters.
  QString Title() const { return title_; }
  void SetTitle(const QString& title);

  // The help file that HelpCommand opens. At most 255 characters.
  QString HelpFile() const { return helpFile_; }
  void SetHelpFile(const QString& file);

  // The tooltip background, a stored colour (Metrics.h); applied at once to
  // every tooltip. Start value 0x80FFFF.
  int32_t HintColor() const { return hintColor_; }
  void SetHintColor(int32_t color);

  // Milliseconds before a tooltip shows. The classic style (Style.h) uses it
  // for every tooltip; a negative value counts as 0. Start value 800.
  int16_t HintPause() const { return hintPause_; }
  void SetHintPause(int16_t ms);

  // The program's icon: every window's icon and the tray icon. Start value:
  // the program's own icon (Artwork.h).
  QIcon Icon() const { return icon_; }
  void SetIcon(const QIcon& icon);

  // The main form: the window whose minimise and restore are the program's
  // (OnMinimize, OnRestore, the title while minimised). Unless the program
  // names one, the first ordinary top-level window that is shown (not a
  // dialog, menu or tooltip) becomes the main form.
  QWidget* MainForm() const;
  void SetMainForm(QWidget* form);
  void Minimize();
  void Restore();

  // The message hook: sees every key press (as WM_KEYDOWN, then, unless that
  // was handled and when the key types text, as WM_CHAR) and every drop of
  // files on a widget that accepts them (WM_DROPFILES, DragDrop.h), before the
  // widget it is addressed to. A handled WM_KEYDOWN reaches no widget at all; a
  // handled WM_CHAR reaches the widget as a key press without text.
  TMessageEvent OnMessage;

  // Runs whenever the program is about to wait for the next event, that is
  // each time the event queue has run empty (also in the loops of modal
  // dialogs); it may also run once between the events of a burst. While
  // nothing happens it does not run at all. `done` comes in true; a hook that
  // sets it false is called again as soon as the program would wait again,
  // which keeps the program busy, so the program's hooks leave it.
  TIdleEvent OnIdle;

  // The main form was minimised / restored from its minimised state.
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;

  // The program became the active program / another program became active.
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;

  // Replaces the standard error box of RunGuarded when set.
  TExceptionEvent OnException;
  // What RunGuarded calls with the text of an error it caught.
  void ReportError(const QString& message);

  // Asked by HelpCommand first; callHelp comes in true, false skips the viewer.
  THelpEvent OnHelp;

  // A control's hint is about to show: the hook may change the text or forbid
  // it (canShow false). OnHint runs when the hint shown changes.
  TShowHintEvent OnShowHint;
  TNotifyEvent OnHint;
  QString Hint() const { return hint_; }

  // Opens HelpFile through WinHelp (WinHelp.h) with the main form as owner,
  // after asking OnHelp. Returns what WinHelp returns (false when OnHelp
  // declined).
  bool HelpCommand(uint16_t command, int32_t data);

  // Gives the message hook a message; true when it was handled. The window
  // layer's event routing uses it; the program never needs to.
  bool SendToMessageHook(TMsg& msg);

  // Every property back to its start value and every hook removed. For tests.
  void Reset();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend TApplication& Application();
  TApplication();
  void Install();
  void RunIdle();
  void MainFormStateChanged(bool minimised);
  void UpdateTray();
  bool FilterKey(QWidget* target, QEvent* event);
  bool FilterToolTip(QWidget* target, QEvent* event);

  QString title_;
  QString helpFile_;
  int32_t hintColor_ = 0x80FFFF;
  int16_t hintPause_ = 800;
  QIcon icon_;
  QString hint_;
  QPointer<QWidget> mainForm_;
  QString captionBeforeMinimise_;
  QPointer<QSystemTrayIcon> tray_;
  QEvent* redispatching_ = nullptr;
  bool installed_ = false;
  bool inIdle_ = false;
  bool programActive_ = false;
};

// The application object. Needs a QApplication for its hooks to work.
TApplication& Application();

// Shows the standard error box with a platform error's text under the
// application title.
void ShowPlatformError(const QString& message);

// Processes every pending event, then returns (the idle hook does not run).
void ProcessMessages();

// A hint as the tooltip shows it: the text exactly as written (markup
// characters escaped, line breaks kept), never read as markup.
QString PlainHint(const QString& hint);

// The screen cursor: crDefault, or crHourGlass over every window of the
// program (an override cursor).
constexpr int crDefault = 0;
constexpr int crHourGlass = -11;

class TScreen {
 public:
  int Cursor() const { return cursor_; }
  void SetCursor(int cursor);

 private:
  int cursor_ = crDefault;
};

TScreen& Screen();

// Shows the hourglass for its lifetime and then gives back the cursor that
// was there before, also when the code in between raises.
class THourglass {
 public:
  THourglass();
  ~THourglass();
  THourglass(const THourglass&) = delete;
  THourglass& operator=(const THourglass&) = delete;

 private:
  int saved_;
};
