#pragma once

// The program's command line, read before any window exists: --help and
// --version print and end without a display, a mistake ends with the usage
// on standard error, and a program that is to run is first checked for an X
// display it can reach.

#include <QString>
#include <QStringList>

#include <optional>

struct TProgramArguments {
  // False when the program ends here: Output goes to standard output when
  // ExitCode is 0, to standard error otherwise.
  bool Run = true;
  int ExitCode = 0;
  QString Output;
  // --settings FILE, as given; empty when not given.
  QString SettingsFile;
  // Qt's own -platform and -display options, which Qt reads later.
  QString Platform;
  QString Display;
};

// `arguments` as main receives them, the program's name first.
TProgramArguments ParseProgramArguments(const QStringList& arguments);

// The line the program ends with when it has no X display to run on ("DISPLAY
// is not set", the server's refusal, ...); empty when it may go on. A
// platform other than X11 chosen by -platform or QT_QPA_PLATFORM is Qt's to
// check.
QString DisplayProblem(const TProgramArguments& arguments);

// What main does first: reads the command line, prints and gives the exit
// code when the program ends here; otherwise `settingsFile` is the file
// --settings names (empty without it) and the program goes on.
std::optional<int> StartFromCommandLine(int argc, char** argv, QString& settingsFile);
