#include "toolbar/Scanapp.h"

#include "app/SharedState.h"
#include "platform/base/Paths.h"
#include "platform/base/Seam.h"
#include "platform/base/Text.h"
#include "platform/files/DesktopEntry.h"
#include "platform/forms/Application.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"
#include "platform/forms/MessageBox.h"
#include "platform/system/FileSearch.h"
#include "toolbar/OPSYSTM.h"
#include "toolbar/Shortcut.h"

#include "ui_FoundAppDlg.h"

#include <QFile>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

namespace {

// How often the folder being searched is shown: often enough to look alive,
// seldom enough not to flood the dialog on a fast disk.
constexpr auto kFolderReportInterval = std::chrono::milliseconds(100);

// How long a closing dialog waits for the search to notice: a walk stuck in a
// dead network mount is left to end on its own.
constexpr auto kStopWait = std::chrono::milliseconds(500);

constexpr int kMaxPathLength = 255;

}  // namespace

// The search as it runs on its own thread. It holds nothing of the dialog's:
// what it finds reaches the dialog as queued calls, and stops reaching it
// once the dialog has let go. The drive service it is given may go with the
// dialog: the search uses it only through UseDrives, which the dialog closes
// (LetGoOfDrives) before it goes.
class TDriveSearch {
 public:
  // The missing program: the drives in turn, for files named `mask`.
  TDriveSearch(TFoundAppDlg* dialog, QString mask, IDriveService& drives)
      : dialog_(dialog), mask_(std::move(mask)), drives_(&drives) {}
  // A shortcut's relative target `name`: the drive of the shortcut only, up
  // to the first file found.
  TDriveSearch(TFoundAppDlg* dialog, QString shortcut, QString name, IDriveService& drives)
      : dialog_(dialog), shortcut_(std::move(shortcut)), name_(std::move(name)), drives_(&drives) {}

  void Run() {
    if (!shortcut_.isEmpty()) {
      // The drive list too is asked here: a dead mount holds up this thread only.
      QString root;
      QString mask;
      QStringList mountPoints;
      if (ShortcutSearchStart(shortcut_, name_, root, mask) && !stop_ &&
          UseDrives([&](IDriveService& drives) { mountPoints = drives.MountPoints(); })) {
        Post([root](TFoundAppDlg* dialog) { dialog->DriveStarted(root); });
        SearchFiles(root, mask, mountPoints, this, &TDriveSearch::Found, &TDriveSearch::Entered);
      }
    } else {
      QString letters;
      QStringList roots;
      UseDrives([&](IDriveService& drives) {
        TSystemInfo info(drives);
        letters = info.DriveLetters();
        for (const QChar letter : letters) {
          roots << info.DriveRoot(letter);
        }
      });
      Post([letters](TFoundAppDlg*) { DriveLetters = letters; });
      for (const QString& root : roots) {
        if (stop_) {
          break;
        }
        found_ = 0;
        Post([root](TFoundAppDlg* dialog) { dialog->DriveStarted(root); });
        QStringList mountPoints;
        if (!UseDrives([&](IDriveService& drives) { mountPoints = drives.MountPoints(); })) {
          break;
        }
        SearchFiles(root, mask_, mountPoints, this, &TDriveSearch::Found, &TDriveSearch::Entered);
        if (found_ > 0) {
          break;  // later drives are not searched
        }
      }
    }
    Post([](TFoundAppDlg* dialog) { dialog->SearchEnded(); });
    const std::lock_guard guard(doneLock_);
    done_ = true;
    doneChanged_.notify_all();
  }

  void Stop() { stop_ = true; }

  // The dialog goes: nothing more is handed to it.
  void LetGo() {
    const std::lock_guard guard(dialogLock_);
    dialog_ = nullptr;
  }

  bool WaitUntilDone(std::chrono::milliseconds limit) {
    std::unique_lock lock(doneLock_);
    return doneChanged_.wait_for(lock, limit, [this] { return done_; });
  }

  // No call to the drive service starts after this, and one in progress is
  // waited for: the drive service asks only local file systems and the mount
  // table (a network drive is never asked), so that wait is short.
  void LetGoOfDrives() {
    const std::lock_guard guard(drivesLock_);
    drives_ = nullptr;
  }

 private:
  // Runs use on the drive service unless the dialog has let go of it.
  template <class Use>
  bool UseDrives(Use use) {
    const std::lock_guard guard(drivesLock_);
    if (drives_ == nullptr) {
      return false;
    }
    use(*drives_);
    return true;
  }

  void Post(std::function<void(TFoundAppDlg*)> call) {
    const std::lock_guard guard(dialogLock_);
    if (dialog_ == nullptr) {
      return;
    }
    TFoundAppDlg* dialog = dialog_;
    // Calls still queued when the dialog is destroyed are dropped with it;
    // those that arrive after the user ended the search change nothing.
    QMetaObject::invokeMethod(
        dialog,
        [dialog, call = std::move(call)] {
          if (dialog->searching_) {
            RunGuarded([&] { call(dialog); });
          }
        },
        Qt::QueuedConnection);
  }

  static bool Found(const QByteArray& dir, const TSearchRec& entry, void* userValue) {
    auto* self = static_cast<TDriveSearch*>(userValue);
    if (self->stop_) {
      return false;
    }
    if (!self->shortcut_.isEmpty()) {
      // As ResolveShortcut takes it: the first file whose path an entry can keep.
      if (FoundPathText(dir, entry).isEmpty()) {
        return true;
      }
      self->Post([path = dir + entry.RawName](TFoundAppDlg* dialog) { dialog->FileFound(path); });
      return false;
    }
    QByteArray path = dir + entry.RawName;
    // A desktop entry of that name is a program only when it can start one.
    if (const QString name = QFile::decodeName(path);
        IsDesktopEntryFile(name) && !DesktopEntryFileProblem(name).isEmpty()) {
      return true;
    }
    ++self->found_;
    self->Post([path = std::move(path)](TFoundAppDlg* dialog) { dialog->FileFound(path); });
    return true;
  }

  static bool Entered(const QByteArray& dir, void* userValue) {
    auto* self = static_cast<TDriveSearch*>(userValue);
    if (self->stop_) {
      return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - self->lastReport_ >= kFolderReportInterval) {
      self->lastReport_ = now;
      self->Post([dir](TFoundAppDlg* dialog) { dialog->FolderEntered(dir); });
    }
    return true;
  }

  std::mutex dialogLock_;
  TFoundAppDlg* dialog_;
  const QString mask_;
  const QString shortcut_;
  const QString name_;
  std::mutex drivesLock_;
  IDriveService* drives_;
  std::atomic<bool> stop_{false};
  int found_ = 0;
  std::chrono::steady_clock::time_point lastReport_{};
  std::mutex doneLock_;
  std::condition_variable doneChanged_;
  bool done_ = false;
};

TFoundAppDlg::TFoundAppDlg(QWidget* owner) : QDialog(owner), ui_(std::make_unique<Ui::FoundAppDlg>()) {
  ui_->setupUi(this);
  SetBorderIcons(*this, 0);
  FixSize(*this);
  connect(ui_->Use_Btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { Use_BtnClick(); }); });
  connect(ui_->Close_Btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { Close_BtnClick(); }); });
  connect(ui_->Cancel_Btn, &QPushButton::clicked, this,
          [this] { RunGuarded([this] { Cancel_BtnClick(); }); });
}

TFoundAppDlg::~TFoundAppDlg() {
  StopSearch();
  if (worker_.joinable()) {
    search_->LetGoOfDrives();
    if (search_->WaitUntilDone(kStopWait)) {
      worker_.join();
    } else {
      worker_.detach();  // it holds its own share of what it uses
    }
  }
}

void TFoundAppDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!searched_) {
    searched_ = true;
    // Search once the dialog is on screen, so the hourglass has a window to show over.
    QTimer::singleShot(0, this, [this] { RunGuarded([this] { FormActivate(); }); });
  }
}

void TFoundAppDlg::FormActivate() {
  if (search_ != nullptr) {
    return;
  }
  ui_->Use_Btn->setEnabled(false);  // nothing to pick until a file is found
  hourglass_ = std::make_unique<THourglass>();
  searching_ = true;
  // The drive service is taken here, on the dialog's thread, where a test
  // sets its own.
  IDriveService& drives = Seam<IDriveService>::Get();
  search_ = shortcut_.isEmpty() ? std::make_shared<TDriveSearch>(this, ExtractFileName(SearchAppFile), drives)
                                : std::make_shared<TDriveSearch>(this, shortcut_, shortcutName_, drives);
  worker_ = std::thread([search = search_] { search->Run(); });
}

void TFoundAppDlg::DriveStarted(const QString& root) {
  ui_->ListBox1->clear();
  ui_->Use_Btn->setEnabled(false);
  folder_ = root;
  ShowStatus();
}

void TFoundAppDlg::FolderEntered(const QByteArray& dir) {
  folder_ = QFile::decodeName(dir);
  ShowStatus();
}

void TFoundAppDlg::FileFound(const QByteArray& path) {
  if (!shortcut_.isEmpty()) {
    StopSearch();
    ShortcutTarget = QFile::decodeName(path);
    DialogChoice = 1;
    done(QDialog::Accepted);
    return;
  }
  auto* row = new QListWidgetItem(QFile::decodeName(path));
  row->setData(Qt::UserRole, path);
  ui_->ListBox1->addItem(row);
  if (ui_->ListBox1->currentItem() == nullptr) {
    // A match can be taken at once; the rest of the drive need not be waited for.
    ui_->ListBox1->setCurrentRow(0);
    ui_->Use_Btn->setEnabled(true);
  }
  ShowStatus();
}

void TFoundAppDlg::ShowStatus() {
  const int found = ui_->ListBox1->count();
  const QString count =
      found == 1 ? QStringLiteral("1 file found") : QStringLiteral("%1 files found").arg(found);
  if (!searching_) {
    ui_->Status_Label->setText(count);
    return;
  }
  const QString prefix = QStringLiteral("Searching ");
  const QString suffix = QStringLiteral(" - ") + count;
  const QFontMetrics metrics(ui_->Status_Label->font());
  const int room = ui_->Status_Label->width() - metrics.horizontalAdvance(prefix + suffix);
  ui_->Status_Label->setText(prefix + metrics.elidedText(folder_, Qt::ElideMiddle, std::max(room, 0)) +
                             suffix);
}

void TFoundAppDlg::SearchEnded() {
  searching_ = false;
  hourglass_.reset();
  ShowStatus();
  if (!shortcut_.isEmpty()) {
    notFound_ = true;  // the caller says the shortcut led nowhere
    DialogChoice = 0;
    done(QDialog::Rejected);
    return;
  }
  if (ui_->ListBox1->count() == 0) {
    MessageBox(this, QStringLiteral("The missing application was not found!"), ProductTitle,
               MB_OK | MB_ICONINFORMATION);
    DialogChoice = 0;
    done(QDialog::Rejected);
    return;
  }
  ui_->Use_Btn->setEnabled(true);
  ui_->ListBox1->setCurrentRow(0);
  ui_->ListBox1->setFocus();
}

void TFoundAppDlg::StopSearch() {
  if (search_ != nullptr) {
    search_->Stop();
    search_->LetGo();
  }
  searching_ = false;
  hourglass_.reset();
}

void TFoundAppDlg::Use_BtnClick() {
  QListWidgetItem* item = ui_->ListBox1->currentItem();
  if (item == nullptr) {
    StopSearch();
    DialogChoice = 0;  // nothing picked: treated as closed without a choice
    done(QDialog::Accepted);
    return;
  }
  const QByteArray path = item->data(Qt::UserRole).toByteArray();
  const QString text = QFile::decodeName(path);
  // The entry keeps the path as text of at most 255 characters; one that
  // would not name this very file there is refused rather than stored broken.
  if (QFile::encodeName(text) != path || CutText(text, kMaxPathLength) != text) {
    MessageBox(this,
               QStringLiteral("Kelpdock cannot keep this path: its name is not valid UTF-8 or longer than "
                              "255 characters. Rename the file or its folder, or pick another one."),
               ProductTitle, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  StopSearch();
  DialogChoice = 1;
  CurrentAppFile = text;
  done(QDialog::Accepted);
}

void TFoundAppDlg::Close_BtnClick() {
  StopSearch();
  DialogChoice = 0;
  done(QDialog::Rejected);
}

void TFoundAppDlg::Cancel_BtnClick() {
  StopSearch();
  DialogChoice = kKeepEntry;
  done(QDialog::Rejected);
}

// Escape is the Close button.
void TFoundAppDlg::reject() {
  RunGuarded([this] { Close_BtnClick(); });
}

void TFoundAppDlg::SearchForShortcutTarget(const QString& shortcut, const QString& name) {
  shortcut_ = shortcut;
  shortcutName_ = name;
}

QString ResolveShortcutBesideDialog(QWidget* owner, const QString& path) {
  ShortcutTarget = "";
  const QString name = ShortcutTargetName(path);
  if (!ShortcutTargetNeedsSearch(path, name)) {
    return name;
  }
  TFoundAppDlg search(owner);
  search.SearchForShortcutTarget(path, name);
  CenterOnScreen(search);
  ShowModal(search);
  if (DialogChoice == 1) {
    return ShortcutTarget.str();
  }
  return search.NotFound() ? QStringLiteral("ERROR") : QString();
}
