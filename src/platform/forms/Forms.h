#pragma once

#include <cstdint>
#include <functional>

class QAbstractButton;
class QDialog;
class QPushButton;
class QWidget;

// What the program's forms need of the window system.

// A window rectangle in screen coordinates; Right and Bottom lie one past the
// last pixel, so Width() = Right - Left.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// Shows the dialog modally in a nested event loop (timers, the idle hook and
// the other windows' painting go on) and returns its result code when it
// closes. A dialog that is already visible is made modal and run the same way.
int ShowModal(QDialog& dialog);

// Makes `button` the dialog's default button: Enter clicks it wherever the
// focus is in the dialog (unless the focus is on another push button, which
// Enter clicks instead).
void SetDefaultButton(QPushButton* button);

// Makes `button` the dialog's cancel button: Escape clicks it. Without a
// cancel button Escape closes the dialog with result 0 (QDialog's own rule).
void SetCancelButton(QDialog& dialog, QAbstractButton* button);

// Escape does nothing in the dialog.
void DisableEscape(QDialog& dialog);

// Border icons of a form's frame.
using TBorderIcons = uint16_t;
constexpr TBorderIcons biSystemMenu = 0x01;  // the window menu and the close box
constexpr TBorderIcons biMinimize = 0x02;
constexpr TBorderIcons biMaximize = 0x04;

// Gives a top-level form a title bar with exactly these border icons. Without
// biSystemMenu the frame has no close box and the desktop cannot close the
// window (Alt+F4, the window menu of the window manager): only the program's
// own code closes it. Call before the form is shown.
void SetBorderIcons(QWidget& form, TBorderIcons icons);

// Keeps the size fixed at the current client size: the frame does not resize.
void FixSize(QWidget& form);

// Centres the window's outer rectangle on the primary screen (SM_CXSCREEN,
// SM_CYSCREEN from where the screen starts; integer division), keeping its
// size.
void CenterOnScreen(QWidget& form);

// The outer rectangle of a window in screen coordinates: for a top-level
// window its frame (title bar and border) as the window system reports it. A
// window that is not shown yet has no frame: its outer rectangle is its client
// rectangle (the window system puts the frame round it when it shows, and
// MoveWindow keeps such a window where it was meant to be, below). The
// offscreen platform of the tests gives shown windows a 2-pixel frame. For a
// child widget: its rectangle in screen coordinates. A null window gives an
// empty rectangle.
TRect GetWindowRect(const QWidget* window);

// The client rectangle: (0, 0, client width, client height).
TRect GetClientRect(const QWidget* window);

// Moves and sizes a window. For a top-level window x, y, width and height are
// its outer rectangle (the client area is what remains inside the frame
// margins known at the time; a negative remainder counts as 0). A window
// placed before it has a frame grows by the frame when it is shown; if it was
// placed against the right or bottom edge of the screen, or centred, it is
// moved back against that edge, or to the centre, once its frame is known.
// For a child widget: its rectangle in the parent's client coordinates.
// `repaint` asks for the window to be painted again.
void MoveWindow(QWidget* window, int x, int y, int width, int height, bool repaint);

// Keeps a top-level window above all others, or makes it a normal window
// again. A visible window stays visible where it was.
void SetStayOnTop(QWidget& form, bool onTop);
bool IsStayOnTop(const QWidget& form);

// The form will show minimised when it is first shown.
void SetStartMinimized(QWidget& form);

bool IsIconic(const QWidget* window);

// Paints at once whatever part of the window's top-level window is waiting
// to be painted, and nothing else: with nothing invalid it paints nothing.
void UpdateWindow(QWidget* window);

// Raises the window above the program's other windows and makes it active.
void BringWindowToTop(QWidget* window);

// Runs `then` once through RunGuarded, right after the first paint pass of
// `window` (any of its widgets), or after `latestMs` when nothing of it has
// been painted by then (a window started minimised, or one the desktop does
// not show). For start-up work the user need not wait for; nothing runs once
// the window is gone.
void AfterFirstPaint(QWidget* window, std::function<void()> then, int latestMs);

// Form activation as the program sees it: `onActivate` runs when the focus
// moves to `form` from another window of this program (or when the form is
// the first window of the program to get the focus), `onDeactivate` when the
// focus moves from `form` to another window of the program. Switching to
// another program and back runs neither; clicking a different window of the
// program on the way back runs the usual pair. Both run through RunGuarded.
// Setting empty handlers removes them; they go with the form.
void SetFormActivation(QWidget* form, std::function<void()> onActivate, std::function<void()> onDeactivate);

// Makes a window count as another program's for activation: the help viewer
// stands in for the separate help program of the classic desktop, so moving
// to it and back runs no activate or deactivate handler.
void SetOutsideProgram(QWidget& window);

// The program's active form as activation tracks it (null before the first).
QWidget* ActiveForm();

// Tells activation that the focus went to `window` (a top-level widget of
// ours, or null for another program). The window system's reports arrive here
// on their own; tests call it to stand in for a desktop switching programs.
void FocusMovedTo(QWidget* window);
