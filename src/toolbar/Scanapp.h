#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <thread>

class QByteArray;
class THourglass;
class TDriveSearch;

namespace Ui {
class FoundAppDlg;
}

// The answer that leaves the entry as it is: the user cancelled the search.
constexpr int16_t kKeepEntry = 2;

// The search for a missing program: the usable drives are searched in order
// for files named like SearchAppFile, stopping after the first drive with a
// match; the user picks one. DialogChoice: 1 with the pick in CurrentAppFile,
// 0 when nothing was found or the user closed the dialog, kKeepEntry when the
// user cancelled.
//
// The drives are walked beside the user interface, so the dialog keeps
// painting, shows the folder being searched and the files found so far, and
// answers its buttons while a drive is walked.
class TFoundAppDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit TFoundAppDlg(QWidget* owner);
  ~TFoundAppDlg() override;

  // Starts the search; it runs once, when the dialog is first shown.
  void FormActivate();
  void Use_BtnClick();
  void Close_BtnClick();
  void Cancel_BtnClick();

  // Until the search has ended or the user has ended it (also before it starts).
  [[nodiscard]] bool Searching() const { return searching_; }

  // Before it is shown: look for a shortcut's relative target instead, on
  // the shortcut's drive; the first file found closes the dialog with
  // DialogChoice 1 and the path in ShortcutTarget. NotFound() afterwards:
  // the search ended without one (not the user).
  void SearchForShortcutTarget(const QString& shortcut, const QString& name);
  [[nodiscard]] bool NotFound() const { return notFound_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  friend class TDriveSearch;
  // What the search reports, in this thread.
  void DriveStarted(const QString& root);
  void FolderEntered(const QByteArray& dir);
  void FileFound(const QByteArray& path);
  void SearchEnded();

  void StopSearch();
  void ShowStatus();

  std::unique_ptr<Ui::FoundAppDlg> ui_;
  bool searched_ = false;
  bool searching_ = true;
  QString folder_;  // the folder being searched, as shown
  std::shared_ptr<TDriveSearch> search_;
  std::thread worker_;
  std::unique_ptr<THourglass> hourglass_;
  QString shortcut_;
  QString shortcutName_;
  bool notFound_ = false;
};

// ResolveShortcut for the user interface: a relative target is searched for
// beside the search dialog, with its progress and Cancel, never on this
// thread. The target, "ERROR" when there is none, or "" when the user ended
// the search.
QString ResolveShortcutBesideDialog(QWidget* owner, const QString& path);
