#include "ToolbarFixture.h"
#include "app/SharedState.h"
#include "platform/base/Seam.h"
#include "platform/forms/Forms.h"
#include "platform/system/Drives.h"
#include "support/ModalHelper.h"
#include "support/TestRegistry.h"
#include "toolbar/Findapp.h"
#include "toolbar/Mainwin.h"
#include "toolbar/Scanapp.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// Drives whose mount table, asked for the search of the second drive, keeps
// the search waiting until the test lets it go on (or the stall has passed).
class TStallingDrives final : public IDriveService {
 public:
  explicit TStallingDrives(std::vector<TDrive> drives,
                           std::chrono::milliseconds stall = std::chrono::seconds(3))
      : drives_(std::move(drives)), stall_(stall) {}
  std::vector<TDrive> Drives() override { return drives_.Drives(); }
  int64_t FreeSpace(const QString& root) override { return drives_.FreeSpace(root); }
  QStringList MountPoints() override {
    std::unique_lock lock(lock_);
    ++inCall_;
    if (++asked_ == 2) {
      released_.wait_for(lock, stall_, [this] { return goOn_; });
    }
    --inCall_;
    return drives_.MountPoints();
  }
  // Calls in progress: none may be left once their user has gone.
  int InCall() {
    const std::lock_guard guard(lock_);
    return inCall_;
  }
  void GoOn() {
    const std::lock_guard guard(lock_);
    goOn_ = true;
    released_.notify_all();
  }

 private:
  TFixedDrives drives_;
  std::mutex lock_;
  std::condition_variable released_;
  std::chrono::milliseconds stall_;
  int asked_ = 0;
  int inCall_ = 0;
  bool goOn_ = false;
};

// A drive list that does not come back until the test lets it (or a few
// seconds pass), as with a dead network mount; then it names no drive.
class THangingDriveList final : public IDriveService {
 public:
  std::vector<TDrive> Drives() override {
    std::unique_lock lock(lock_);
    waiting_ = true;
    released_.wait_for(lock, std::chrono::seconds(3), [this] { return goOn_; });
    waiting_ = false;
    left_ = true;
    return {};
  }
  int64_t FreeSpace(const QString& /*root*/) override { return -1; }
  QStringList MountPoints() override { return {}; }
  bool Waiting() {
    const std::lock_guard guard(lock_);
    return waiting_;
  }
  bool Left() {
    const std::lock_guard guard(lock_);
    return left_;
  }
  void GoOn() {
    const std::lock_guard guard(lock_);
    goOn_ = true;
    released_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable released_;
  bool waiting_ = false;
  bool left_ = false;
  bool goOn_ = false;
};

QStringList Rows(QWidget* search) {
  QStringList rows;
  auto* list = search->findChild<QListWidget*>(QStringLiteral("ListBox1"));
  for (int i = 0; i < list->count(); ++i) {
    rows << list->item(i)->text();
  }
  return rows;
}

QString Status(QWidget* search) { return search->findChild<QLabel*>(QStringLiteral("Status_Label"))->text(); }

QByteArray Entry(int k, const QString& caption, const QString& file) {
  return "[App" + QByteArray::number(k) + "]\nAppCaption=" + caption.toUtf8() +
         "\nAppFileName=" + file.toUtf8() + "\n";
}

}  // namespace

class ScanappTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() {
    StopAnsweringModals();
    const QString left = CheckNoLeftovers();
    QVERIFY2(left.isEmpty(), qPrintable(left));
  }

  // A large tree is walked beside the dialog: it shows where the search is,
  // answers its buttons meanwhile, and Cancel ends the search at once.
  void theDialogStaysAliveWhileALargeTreeIsSearched() {
    TProgramDir dir;
    QDir base(dir.Path(QString()));
    for (int i = 0; i < 40; ++i) {
      for (int j = 0; j < 50; ++j) {
        QVERIFY(base.mkpath(QStringLiteral("C/dir%1/sub%2").arg(i).arg(j)));
      }
    }
    QVERIFY(base.mkpath(QStringLiteral("D/NEW")));
    dir.Program(QStringLiteral("D/NEW/MAIL.EXE"));
    TStallingDrives drives({TDrive{dir.Path(QStringLiteral("C/"))}, TDrive{dir.Path(QStringLiteral("D/"))}});
    ScopedOverride<IDriveService> driveSeam(drives);
    SearchAppFile = dir.Path(QStringLiteral("OLD/MAIL.EXE"));
    DialogChoice = 1;

    bool searching = false;
    bool useEnabled = true;
    QString status;
    TFoundAppDlg search(nullptr);
    OnNextModal([&](QWidget* dialog) {
      // The whole of drive C has been walked while this dialog ran its loop.
      QTRY_VERIFY(Status(dialog).startsWith(QStringLiteral("Searching ") + dir.Path(QStringLiteral("D/"))));
      status = Status(dialog);
      searching = search.Searching();
      useEnabled = dialog->findChild<QPushButton*>(QStringLiteral("Use_Btn"))->isEnabled();
      ClickButton(dialog, QStringLiteral("Cancel_Btn"));
      drives.GoOn();
    });
    ShowModal(search);
    QVERIFY(searching);
    QVERIFY(!useEnabled);
    QCOMPARE(status, QStringLiteral("Searching ") + dir.Path(QStringLiteral("D/")) +
                         QStringLiteral(" - 0 files found"));
    QCOMPARE(DialogChoice, kKeepEntry);
    QVERIFY(Rows(&search).isEmpty());
  }

  // A dialog closed while its search waits in the drive service goes only
  // once that call is over, so that the service can go with it.
  void theDrivesAreLetGoBeforeTheDialogGoes() {
    TProgramDir dir;
    QDir base(dir.Path(QString()));
    QVERIFY(base.mkpath(QStringLiteral("C")) && base.mkpath(QStringLiteral("D")));
    // Longer than the dialog waits for a search to end on its own.
    TStallingDrives drives({TDrive{dir.Path(QStringLiteral("C/"))}, TDrive{dir.Path(QStringLiteral("D/"))}},
                           std::chrono::milliseconds(1500));
    ScopedOverride<IDriveService> driveSeam(drives);
    SearchAppFile = dir.Path(QStringLiteral("OLD/MAIL.EXE"));
    {
      TFoundAppDlg search(nullptr);
      OnNextModal([&](QWidget* dialog) {
        QTRY_VERIFY(Status(dialog).startsWith(QStringLiteral("Searching ") + dir.Path(QStringLiteral("D/"))));
        QTRY_COMPARE(drives.InCall(), 1);
        ClickButton(dialog, QStringLiteral("Cancel_Btn"));
      });
      ShowModal(search);
    }
    QCOMPARE(drives.InCall(), 0);
  }

  // A shortcut's relative target is looked for beside the search dialog: the
  // first file on the shortcut's drive is taken without a pick, and a drive
  // list that hangs leaves the dialog answering, so Cancel ends the wait.
  void aShortcutTargetIsSearchedBesideTheDialog() {
    TProgramDir dir;
    QDir base(dir.Path(QString()));
    QVERIFY(base.mkpath(QStringLiteral("C/APPS")) && base.mkpath(QStringLiteral("D/TOOLS")) &&
            base.mkpath(QStringLiteral("D/LINKS")));
    dir.Program(QStringLiteral("C/APPS/MAIL.EXE"));
    const QString target = dir.Program(QStringLiteral("D/TOOLS/Mail.exe"));
    const QString shortcut = dir.Path(QStringLiteral("D/LINKS/mail.lnk"));
    QFile file(shortcut);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("L\0\0\0\0APPS\\MAIL.EXE\0", 19));
    file.close();
    {
      TFixedDrives drives({TDrive{dir.Path(QStringLiteral("C/"))}, TDrive{dir.Path(QStringLiteral("D/"))}});
      ScopedOverride<IDriveService> driveSeam(drives);
      QCOMPARE(ResolveShortcutBesideDialog(nullptr, shortcut), target);
    }
    THangingDriveList hanging;
    ScopedOverride<IDriveService> driveSeam(hanging);
    bool waited = false;
    OnNextModal([&](QWidget* search) {
      QTRY_VERIFY(hanging.Waiting());
      waited = true;
      ClickButton(search, QStringLiteral("Cancel_Btn"));
    });
    QCOMPARE(ResolveShortcutBesideDialog(nullptr, shortcut), QString());
    QVERIFY(waited);
    hanging.GoOn();
    QTRY_VERIFY(hanging.Left());
  }

  // The prompt and the search in the toolbar build, each way out.
  void waysOutOfTheSearch_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("use the first row") << "Use_Btn" << false << true;
    QTest::newRow("close") << "Close_Btn" << false << false;
    QTest::newRow("escape") << "Escape" << false << false;
    QTest::newRow("cancel") << "Cancel_Btn" << true << false;
  }
  void waysOutOfTheSearch() {
    QFETCH(QString, action);
    QFETCH(bool, kept);
    QFETCH(bool, replaced);
    TProgramDir dir;
    // C holds the program twice, D once: the match on C ends the search.
    QDir base(dir.Path(QString()));
    QVERIFY(base.mkpath(QStringLiteral("C/A")) && base.mkpath(QStringLiteral("C/B")) &&
            base.mkpath(QStringLiteral("D/NEW")));
    dir.Program(QStringLiteral("C/A/MAIL.EXE"));
    dir.Program(QStringLiteral("C/B/MAIL.EXE"));
    dir.Program(QStringLiteral("D/NEW/MAIL.EXE"));
    TFixedDrives drives({TDrive{dir.Path(QStringLiteral("C/"))}, TDrive{dir.Path(QStringLiteral("D/"))}});
    ScopedOverride<IDriveService> driveSeam(drives);
    const QString missing = dir.Path(QStringLiteral("OLD/MAIL.EXE"));
    const QByteArray text = "[AppsInfo]\nTotalNumber=1\n" + Entry(1, QStringLiteral("Mail"), missing);
    dir.WriteIni(text);

    QStringList rows;
    QString status;
    OnNextModal([&](QWidget* prompt) {
      OnNextModal([&](QWidget* search) {
        QTRY_VERIFY(!qobject_cast<TFoundAppDlg*>(search)->Searching());
        rows = Rows(search);
        status = Status(search);
        if (action == QLatin1String("Escape")) {
          PressKey(search, Qt::Key_Escape);
        } else {
          ClickButton(search, action);
        }
      });
      ClickButton(prompt, QStringLiteral("Yes_Btn"));
    });
    OnEveryModal(
        [](QWidget* dialog) { ClickButton(dialog, QStringLiteral("Button1")); });  // no icon, if asked
    TMainWindowDlg window;
    StopAnsweringModals();
    rows.sort();
    QCOMPARE(rows, QStringList(
                       {dir.Path(QStringLiteral("C/A/MAIL.EXE")), dir.Path(QStringLiteral("C/B/MAIL.EXE"))}));
    QCOMPARE(status, QStringLiteral("2 files found"));
    QCOMPARE(DriveLetters.str(), QStringLiteral("CD"));
    if (kept) {
      QCOMPARE(dir.IniText(), text);
      QCOMPARE(window.EntryButtons().size(), 1);
    } else if (replaced) {
      QVERIFY(dir.IniText().contains("AppFileName=" + dir.Path(QStringLiteral("C/")).toUtf8()));
      QCOMPARE(window.EntryButtons().size(), 1);
    } else {
      QVERIFY(dir.IniText().contains("TotalNumber=0"));
      QVERIFY(window.EntryButtons().isEmpty());
    }
  }

  // Two missing entries are prompted for in turn; an entry whose program is
  // there is not, even when its icon library has gone.
  void eachMissingProgramIsPromptedForInTurn() {
    TProgramDir dir;
    const QString present = dir.Program(QStringLiteral("HERE.EXE"));
    const QString first = dir.Path(QStringLiteral("GONE1.EXE"));
    const QString second = dir.Path(QStringLiteral("GONE2.EXE"));
    dir.WriteIni("[AppsInfo]\nTotalNumber=3\n" + Entry(1, QStringLiteral("One"), first) +
                 Entry(2, QStringLiteral("Two"), second) + Entry(3, QStringLiteral("Here"), present) +
                 "AppFileDefaultLibName=" + dir.Path(QStringLiteral("NOLIB.DLL")).toUtf8() + "\n");
    QStringList prompted;
    OnEveryModal([&](QWidget* dialog) {
      if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("AppLabel"))) {
        prompted << label->text();
        ClickButton(dialog, QStringLiteral("Remove_Btn"));
      } else {
        ClickButton(dialog, QStringLiteral("Button1"));  // the library's missing icon
      }
    });
    TMainWindowDlg window;
    StopAnsweringModals();
    QCOMPARE(prompted, QStringList({first, second}));
    QCOMPARE(window.EntryButtons().size(), 1);
    QCOMPARE(window.EntryButtons().at(0)->toolTip(), QStringLiteral("Here"));
  }

  // A desktop entry found under the missing one's name is offered only when
  // it can start a program.
  void onlyDesktopEntriesThatStartAProgramAreOffered() {
    TProgramDir dir;
    QDir base(dir.Path(QString()));
    QVERIFY(base.mkpath(QStringLiteral("C/good")) && base.mkpath(QStringLiteral("C/hidden")) &&
            base.mkpath(QStringLiteral("C/other")) && base.mkpath(QStringLiteral("C/gone")));
    const QByteArray head = "[Desktop Entry]\nType=Application\nName=Mail\n";
    const auto write = [&](const QString& name, const QByteArray& bytes) {
      QFile file(dir.Path(name));
      return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(write(QStringLiteral("C/good/mail.desktop"), head + "Exec=/bin/true %U\n"));
    QVERIFY(write(QStringLiteral("C/hidden/mail.desktop"), head + "Exec=/bin/true\nHidden=true\n"));
    QVERIFY(write(QStringLiteral("C/other/mail.desktop"), "[Desktop Entry]\nType=Link\nURL=x\n"));
    QVERIFY(write(QStringLiteral("C/gone/mail.desktop"),
                  head + "Exec=/nonexistent/mail\nTryExec=/nonexistent/mail\n"));
    TFixedDrives drives({TDrive{dir.Path(QStringLiteral("C/"))}});
    ScopedOverride<IDriveService> driveSeam(drives);
    SearchAppFile = dir.Path(QStringLiteral("OLD/mail.desktop"));

    TFoundAppDlg search(nullptr);
    QStringList rows;
    OnNextModal([&](QWidget* dialog) {
      QTRY_VERIFY(!search.Searching());
      rows = Rows(dialog);
      ClickButton(dialog, QStringLiteral("Close_Btn"));
    });
    ShowModal(search);
    QCOMPARE(rows, QStringList{dir.Path(QStringLiteral("C/good/mail.desktop"))});
  }

  // A file whose path is not UTF-8 is listed, but the entry cannot keep it:
  // Use Selected says so and the dialog stays open.
  void aPathThatCannotBeKeptIsRefused() {
    TProgramDir dir;
    const QByteArray root = QFile::encodeName(dir.Path(QStringLiteral("C/")));
    QVERIFY(QDir().mkpath(QFile::decodeName(root)));
    QCOMPARE(::mkdir((root + "caf\xe9").constData(), 0700), 0);
    const int fd = ::open((root + "caf\xe9/MAIL.EXE").constData(), O_WRONLY | O_CREAT, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    TFixedDrives drives({TDrive{QFile::decodeName(root)}});
    ScopedOverride<IDriveService> driveSeam(drives);
    SearchAppFile = dir.Path(QStringLiteral("OLD/MAIL.EXE"));
    CurrentAppFile = SearchAppFile;

    TFoundAppDlg search(nullptr);
    bool openAfterUse = false;
    OnNextModal([&](QWidget* dialog) {
      QTRY_VERIFY(!search.Searching());
      ClickButton(dialog, QStringLiteral("Use_Btn"));
      openAfterUse = dialog->isVisible();
      ClickButton(dialog, QStringLiteral("Close_Btn"));
    });
    ShowModal(search);
    QVERIFY(openAfterUse);
    QCOMPARE(dir.Boxes.Texts.size(), 1);
    QVERIFY(dir.Boxes.Texts.at(0).contains(QStringLiteral("not valid UTF-8")));
    QCOMPARE(Rows(&search).size(), 1);
    QCOMPARE(DialogChoice, int16_t(0));
    QCOMPARE(CurrentAppFile.str(), SearchAppFile.str());
  }
};

KD_TEST(ScanappTest)
#include "ScanappTest.moc"
