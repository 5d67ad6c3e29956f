#pragma once

#include "support/DialogDriver.h"

#include <QString>
#include <Qt>

class QWidget;

// More for driving modal dialogs, on top of DialogDriver.h (OnNextModal,
// ClickButton, TypeInto):
//
//   OnNextModal([](QWidget* dlg) { ClickButton(dlg, "Use_Btn"); });
//   window.AddNewSpeedButtonClick();   // opens the dialog, returns when it closed
//
// From the moment the test's QApplication exists, every modal dialog is
// watched: one still open a few seconds after it came up (no answer was
// armed for it, or the answer left it open) is closed (reject) and reported
// by CheckNoLeftovers(), so that a test never hangs in a forgotten dialog.

// How long a modal dialog may stay open before it is closed and reported
// (start value 5000 ms).
void SetModalTimeout(int ms);

// The control of that objectName inside the dialog, or the dialog itself when
// it has that name; null when there is none. A control on a notebook page not
// built yet is looked for page by page, each page brought up with the
// dialog's tabs.
QWidget* FindControl(QWidget* dialog, const QString& name);

// A key press on the dialog's focused control (on the dialog without one).
void PressKey(QWidget* dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The end-of-test check, for a test class's cleanup(): deletes what was
// scheduled for deletion, then describes what is left over: top-level widgets
// that still exist, answers that never found their dialog, dialogs that had
// to be closed. Empty when all is clean. Forgets the reports afterwards.
//   void cleanup() { const QString left = CheckNoLeftovers(); QVERIFY2(left.isEmpty(), qPrintable(left)); }
QString CheckNoLeftovers();
