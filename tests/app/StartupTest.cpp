#include "app/Prefs.h"
#include "app/SharedState.h"
#include "app/Startup.h"
#include "helpers/ProcessEnv.h"
#include "platform/base/Seam.h"
#include "platform/files/IniFile.h"
#include "platform/forms/Application.h"
#include "platform/forms/MessageBox.h"
#include "platform/system/ProgramPath.h"
#include "platform/system/SingleInstance.h"
#include "support/FileHelpers.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using kdtest::TScopedEnv;
using testfiles::Get;
using testfiles::Put;

namespace {

class TBoxes final : public IMessageBoxService {
 public:
  int Show(QWidget* /*owner*/, const QString& text, const QString& /*caption*/, int /*flags*/) override {
    Texts << text;
    return IDOK;
  }
  QStringList Texts;
};

void SetAge(const QString& path, time_t secondsAgo) {
  const time_t when = ::time(nullptr) - secondsAgo;
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

}  // namespace

// The configuration steps of start-up as they meet the file system: where the
// settings live, what earlier runs left behind, and a guard that cannot listen.
class StartupTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> programDir_, config_, runtime_;
  std::unique_ptr<TFixedProgramPath> path_;
  std::unique_ptr<ScopedOverride<IProgramPath>> pathSeam_;
  std::unique_ptr<TScopedEnv> env_;
  TBoxes boxes_;
  std::unique_ptr<ScopedOverride<IMessageBoxService>> boxSeam_;

  QString InProgramDir(const QString& name) const { return programDir_->filePath(name); }

 private Q_SLOTS:
  void init() {
    // Each test is the first copy of its own program directory.
    ReleaseInstanceLock();
    InitSharedState();
    programDir_ = std::make_unique<QTemporaryDir>();
    config_ = std::make_unique<QTemporaryDir>();
    runtime_ = std::make_unique<QTemporaryDir>();
    env_ = std::make_unique<TScopedEnv>();
    env_->Set("XDG_CONFIG_HOME", config_->path());
    env_->Set("XDG_RUNTIME_DIR", runtime_->path());
    path_ = std::make_unique<TFixedProgramPath>(InProgramDir(QStringLiteral("kelpdock")));
    pathSeam_ = std::make_unique<ScopedOverride<IProgramPath>>(*path_);
    boxes_.Texts.clear();
    boxSeam_ = std::make_unique<ScopedOverride<IMessageBoxService>>(boxes_);
  }
  void cleanup() {
    ReleaseInstanceLock();
    ::chmod(QFile::encodeName(programDir_->path()).constData(), 0700);
    InitSharedState();
    boxSeam_.reset();
    pathSeam_.reset();
    env_.reset();
  }

  void settingsStayBesideAWritableProgram() {
    ConfigureStartUp();
    QCOMPARE(IniFile->FileName(), InProgramDir(QStringLiteral("kelpdock.ini")));
    QCOMPARE(Contents(config_->path()), QStringList());
  }

  // An installed program's directory is read-only: the settings go to the
  // user's configuration folder, the program's own files stay where they are.
  void settingsOfAReadOnlyProgramLiveInTheConfigFolder_data() {
    QTest::addColumn<bool>("xdgConfigHome");
    QTest::newRow("XDG_CONFIG_HOME") << true;
    QTest::newRow("relative XDG_CONFIG_HOME: ~/.config") << false;
  }
  void settingsOfAReadOnlyProgramLiveInTheConfigFolder() {
    QFETCH(bool, xdgConfigHome);
    QString folder = config_->path() + QStringLiteral("/kelpdock");
    if (!xdgConfigHome) {
      env_->Set("XDG_CONFIG_HOME", QStringLiteral("relative/config"));
      env_->Set("HOME", config_->path());
      folder = config_->path() + QStringLiteral("/.config/kelpdock");
    }
    Put(InProgramDir(QStringLiteral("kelpdock.ini")), "[Settings]\nToolBarCaption=beside\n");
    QCOMPARE(::chmod(QFile::encodeName(programDir_->path()).constData(), 0555), 0);
    ConfigureStartUp();
    QCOMPARE(IniFile->FileName(), folder + QStringLiteral("/kelpdock.ini"));
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(ProgramDir.str(), programDir_->path());
    QCOMPARE(DefaultIconLibFileName.str(), InProgramDir(QStringLiteral("kdicolib.dll")));
    QCOMPARE(Application().HelpFile(), InProgramDir(QStringLiteral("KELPDOK.HLP")));
    QCOMPARE(ToolBarCaption.str(), QStringLiteral("Kelpdock v1.2"));
    SavePreferences();
    QVERIFY(Get(folder + QStringLiteral("/kelpdock.ini")).startsWith("[Settings]\nWindowPlacement=3\n"));
    QCOMPARE(Get(InProgramDir(QStringLiteral("kelpdock.ini"))),
             QByteArray("[Settings]\nToolBarCaption=beside\n"));
  }

  // What killed writes left beside the file goes; a write in progress, other
  // names and other kinds of file stay.
  void staleTemporariesAreRemovedAtStart() {
    const QString stale = InProgramDir(QStringLiteral(".kelpdock.ini.1f2e3d4c5b6a7980.tmp"));
    const QString fresh = InProgramDir(QStringLiteral(".kelpdock.ini.abc.tmp"));
    const QStringList kept{QStringLiteral(".kelpdock.ini.xyz.tmp"), QStringLiteral(".kelpdock.ini..tmp"),
                           QStringLiteral(".other.ini.abc.tmp"), QStringLiteral("kelpdock.ini.abc.tmp")};
    Put(stale, "[S]\n");
    Put(fresh, "[S]\n");
    SetAge(stale, 3600);
    for (const QString& name : kept) {
      Put(InProgramDir(name), "x");
      SetAge(InProgramDir(name), 3600);
    }
    const QString dir = InProgramDir(QStringLiteral(".kelpdock.ini.dd.tmp"));
    QVERIFY(QDir().mkdir(dir));
    SetAge(dir, 3600);
    const QString link = InProgramDir(QStringLiteral(".kelpdock.ini.ee.tmp"));
    QVERIFY(QFile::link(InProgramDir(QStringLiteral("elsewhere")), link));
    SetAge(link, 3600);

    ConfigureStartUp();
    QVERIFY(!QFile::exists(stale));
    QVERIFY(QFile::exists(fresh));
    for (const QString& name : kept) QVERIFY2(QFile::exists(InProgramDir(name)), qPrintable(name));
    QVERIFY(QFileInfo(dir).isDir());
    QVERIFY(QFileInfo(link).isSymLink());
  }

  // Through a link the temporaries stand beside the file it names.
  void staleTemporariesBesideALinkedFile() {
    QTemporaryDir elsewhere;
    Put(elsewhere.filePath(QStringLiteral("shared.ini")), "[S]\n");
    QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("shared.ini")),
                        InProgramDir(QStringLiteral("kelpdock.ini"))));
    const QString stale = elsewhere.filePath(QStringLiteral(".shared.ini.42.tmp"));
    Put(stale, "[S]\n");
    SetAge(stale, 3600);
    ConfigureStartUp();
    QVERIFY(!QFile::exists(stale));
  }

  void aGuardThatCannotListenIsReported() {
    const QString socket = runtime_->filePath(InstanceKey() + QStringLiteral(".socket"));
    QVERIFY(QDir().mkdir(socket));
    ConfigureStartUp();
    QCOMPARE(boxes_.Texts.size(), 1);
    QVERIFY2(boxes_.Texts[0].startsWith(QStringLiteral("Kelpdock cannot listen on ") + socket +
                                        QStringLiteral(": ")),
             qPrintable(boxes_.Texts[0]));
    QVERIFY(boxes_.Texts[0].endsWith(
        QStringLiteral(". Starting Kelpdock again will not bring this copy forward.")));
  }

 private:
  static QStringList Contents(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }
};

KD_TEST(StartupTest)
#include "StartupTest.moc"
