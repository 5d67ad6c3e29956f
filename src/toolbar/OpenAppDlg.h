#pragma once

#include <QFileDialog>

class TProgramFilter;

// The Open dialog of the Add command. It opens in the folder last chosen from
// (the home folder the first time), and its first filter lists programs:
// executable files, desktop entries and the designed extensions, in either
// letter case; the second lists all files.
class TOpenAppDlg final : public QFileDialog {
  Q_OBJECT

 public:
  explicit TOpenAppDlg(QWidget* owner);

  // Shows the dialog modally: the chosen file, or empty when the user
  // cancelled. The chosen file's folder is where the next one opens.
  QString Execute();

  // The folder the next dialog opens in.
  static QString StartFolder();

 private:
  TProgramFilter* filter_;
};
