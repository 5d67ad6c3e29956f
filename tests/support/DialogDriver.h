#pragma once

#include <QString>

#include <functional>

class QWidget;

// Drives modal dialogs the way a user does. Arm an answer before calling the
// code that opens the dialog; once the dialog is up (it is the active modal
// widget), the answer runs with it.
//
//   OnNextModal([](QWidget* dialog) { ClickButton(dialog, "Use_Btn"); });
//   window.AddNewSpeedButtonClick(&window);
//
// Answers armed with OnNextModal run once each, in the order armed; an answer
// may arm the next one for a dialog its own click opens.
void OnNextModal(std::function<void(QWidget* dialog)> answer);

// Answers every modal dialog that comes up until StopAnsweringModals().
void OnEveryModal(std::function<void(QWidget* dialog)> answer);
void StopAnsweringModals();

// Answers still waiting for their dialog (0 when every dialog came).
int PendingModalAnswers();

// Clicks the push button with that object name inside `dialog` (fails the
// test when there is none).
void ClickButton(QWidget* dialog, const QString& name);

// Replaces the text of the line edit (or the editable combo box) with that
// object name.
void TypeInto(QWidget* dialog, const QString& name, const QString& text);

// Answers a file dialog as a user does: types `path` into its file name box
// and presses Open. (QFileDialog::selectFile leaves the box alone while it has
// the focus, and when the dialog gets the focus is up to the window system.)
void ChooseFile(QWidget* dialog, const QString& path);
