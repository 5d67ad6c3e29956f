#pragma once

#include <QString>
#include <Qt>

#include <functional>

class QWidget;

// Driving modal dialogs from a test, as a user would.
//
// Queue what to do with the next modal dialog before calling the code that
// opens it; the action runs once the dialog's own loop is running:
//
//   OnNextModal([](QWidget* dlg) { ClickButton(dlg, "Use_Btn"); });
//   window.AddNewSpeedButtonClick();   // opens the dialog, returns when it closed
//
// Actions are served in the order queued, one per modal dialog shown (a
// dialog opened from inside an action takes the next one). A modal dialog
// that appears with no action queued, or that is still open a few seconds
// after it appeared, is closed (reject) and reported by CheckNoLeftovers(), so
// that a test never hangs in a forgotten dialog.
void OnNextModal(std::function<void(QWidget* dialog)> action);

// Actions queued and not yet served.
int PendingModalActions();

// How long a modal dialog may stay open before it is closed and reported
// (start value 5000 ms).
void SetModalTimeout(int ms);

// The control of that objectName inside the dialog (null when there is none).
QWidget* FindControl(QWidget* dialog, const QString& name);

// Clicks the named button with the mouse (a disabled or hidden button does not
// react, as for a user). False, with a warning, when there is no such button.
bool ClickButton(QWidget* dialog, const QString& name);

// Gives the named edit, spin box or editable combo box the focus, selects its
// text and types `text` over it. False when there is no such control.
bool TypeInto(QWidget* dialog, const QString& name, const QString& text);

// A key press on the dialog's focused control (on the dialog without one).
void PressKey(QWidget* dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The end-of-test check, for each test class's cleanup(): deletes what was
// scheduled for deletion, then describes what is left over: top-level widgets
// that still exist, actions that were never served, dialogs that had to be
// closed. Empty when all is clean. Clears the queue and the reports.
//   void cleanup() { const QString left = CheckNoLeftovers(); QVERIFY2(left.isEmpty(), qPrintable(left)); }
QString CheckNoLeftovers();
