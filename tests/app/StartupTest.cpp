#include "app/AppEntries.h"
#include "app/Prefs.h"
#include "app/SharedState.h"
#include "app/Startup.h"
#include "helpers/ProcessEnv.h"
#include "platform/base/PlatformError.h"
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
    ::chmod(QFile::encodeName(InProgramDir(QStringLiteral("kelpdock.ini"))).constData(), 0600);
    InitSharedState();
    boxSeam_.reset();
    pathSeam_.reset();
    env_.reset();
  }

  // Where the settings are read and written, and what the start leaves in
  // the user's configuration folder.
  void settingsFileIsFoundBesideOrInTheConfigFolder_data() {
    QTest::addColumn<QString>("beside");  // "", "writable", "read-only file", "read-only folder"
    QTest::addColumn<bool>("xdgConfigHome");
    QTest::addColumn<bool>("used");  // the file beside the program
    QTest::newRow("portable: a writable file beside") << "writable" << true << true;
    QTest::newRow("none beside") << "" << true << false;
    QTest::newRow("none beside, relative XDG_CONFIG_HOME: ~/.config") << "" << false << false;
    QTest::newRow("a read-only file beside seeds") << "read-only file" << true << false;
    QTest::newRow("a file in a read-only folder seeds") << "read-only folder" << true << false;
  }
  void settingsFileIsFoundBesideOrInTheConfigFolder() {
    QFETCH(QString, beside);
    QFETCH(bool, xdgConfigHome);
    QFETCH(bool, used);
    QString folder = config_->path() + QStringLiteral("/kelpdock");
    if (!xdgConfigHome) {
      env_->Set("XDG_CONFIG_HOME", QStringLiteral("relative/config"));
      env_->Set("HOME", config_->path());
      folder = config_->path() + QStringLiteral("/.config/kelpdock");
    }
    const QString besideFile = InProgramDir(QStringLiteral("kelpdock.ini"));
    const QByteArray besideText = "[Settings]\nToolBarCaption=beside\n";
    if (!beside.isEmpty()) Put(besideFile, besideText);
    if (beside == QLatin1String("read-only file"))
      QCOMPARE(::chmod(QFile::encodeName(besideFile).constData(), 0444), 0);
    if (beside == QLatin1String("read-only folder"))
      QCOMPARE(::chmod(QFile::encodeName(programDir_->path()).constData(), 0555), 0);

    ConfigureStartUp();
    QCOMPARE(ProgramDir.str(), programDir_->path());
    QCOMPARE(Application().HelpFile(), InProgramDir(QStringLiteral("KELPDOK.HLP")));
    QCOMPARE(ToolBarCaption.str(),
             beside.isEmpty() ? QStringLiteral("Kelpdock v1.2") : QStringLiteral("beside"));
    if (used) {
      QCOMPARE(IniFile->FileName(), besideFile);
      QCOMPARE(Contents(config_->path()), QStringList());
      return;
    }
    const QString file = folder + QStringLiteral("/kelpdock.ini");
    QCOMPARE(IniFile->FileName(), file);
    // The folder is the user's alone, and so is a ~/.config made for it; the
    // first start wrote no file but the seed.
    QCOMPARE(int(ModeOf(folder) & 07777), 0700);
    if (!xdgConfigHome) QCOMPARE(int(ModeOf(config_->path() + QStringLiteral("/.config")) & 07777), 0700);
    QCOMPARE(Get(file), beside.isEmpty() ? QByteArray() : besideText);
    QCOMPARE(QFileInfo::exists(file), !beside.isEmpty());
    SavePreferences();
    QVERIFY(Get(file).contains("\nToolBarCaption="));
    QCOMPARE(Get(besideFile), beside.isEmpty() ? QByteArray() : besideText);

    // The next start reads the copy, which a changed file beside no longer replaces.
    if (!beside.isEmpty()) {
      ReleaseInstanceLock();
      InitSharedState();
      Put(file, "[Settings]\nToolBarCaption=mine\n");
      ConfigureStartUp();
      QCOMPARE(ToolBarCaption.str(), QStringLiteral("mine"));
    }
  }

  // A configuration folder that exists keeps its mode; --settings names the
  // file outright and makes no folder.
  void anExistingConfigFolderKeepsItsMode() {
    const QString folder = config_->path() + QStringLiteral("/kelpdock");
    QCOMPARE(::mkdir(QFile::encodeName(folder).constData(), 0755), 0);
    ConfigureStartUp();
    QCOMPARE(int(ModeOf(folder) & 07777), 0755);
  }
  void settingsNamedOnTheCommandLine() {
    QTemporaryDir elsewhere;
    Put(InProgramDir(QStringLiteral("kelpdock.ini")), "[Settings]\nToolBarCaption=beside\n");
    const QString named = elsewhere.filePath(QStringLiteral("work.ini"));
    Put(named, "[Settings]\nToolBarCaption=named\n");
    NamedIniFileName = named;
    ConfigureStartUp();
    QCOMPARE(IniFile->FileName(), named);
    QCOMPARE(ToolBarCaption.str(), QStringLiteral("named"));
    QCOMPARE(Contents(config_->path()), QStringList());
  }

  // Where the copy cannot be written, the read-only file is read as it is:
  // the list still shows, and a save says which file it could not write.
  void aSeedThatCannotBeCopiedIsReadInPlace() {
    const QString besideFile = InProgramDir(QStringLiteral("kelpdock.ini"));
    Put(besideFile, "[Settings]\nToolBarCaption=beside\n");
    QCOMPARE(::chmod(QFile::encodeName(besideFile).constData(), 0444), 0);
    // A file where the folder should be stops root too.
    Put(config_->path() + QStringLiteral("/kelpdock"), "not a folder");
    ConfigureStartUp();
    QCOMPARE(ToolBarCaption.str(), QStringLiteral("beside"));
    QCOMPARE(IniFile->FileName(), besideFile);
    QVERIFY_THROWS_EXCEPTION(EPlatformError, SavePreferences());
  }

  // Paths to the program's own icon library in a folder that is gone (a
  // removed build) stand for the library beside the running program; the
  // file follows at the next save, for every entry that names it. Other
  // libraries stay as they are.
  void iconLibrariesOfAFolderThatIsGoneFollowTheProgram() {
    for (const char* name : {"KDICOLIB.DLL", "kdicolib.dll"}) Put(InProgramDir(QLatin1String(name)), "MZ");
    QTemporaryDir other;
    const QString kept = other.filePath(QStringLiteral("KDICOLIB.DLL"));
    Put(kept, "MZ");
    Put(InProgramDir(QStringLiteral("kelpdock.ini")),
        "[Settings]\nDefaultIconLibFileName=/gone/build/bin/KDICOLIB.DLL\n[AppsInfo]\nTotalNumber=4\n"
        "[App1]\nAppFileName=/bin/sh\nAppFileDefaultLibName=C:\\KELPDOCK\\kdicolib.dll\n"
        "[App2]\nAppFileName=/bin/sh\nAppFileDefaultLibName=" +
            kept.toUtf8() +
            "\n[App3]\nAppFileName=/bin/sh\nAppFileDefaultLibName=/gone/other.dll\n"
            "[App4]\nAppFileName=/bin/sh\nAppFileDefaultLibName=C:\\KELPDOCK\\kdicolib.dll\n");
    ConfigureStartUp();
    QCOMPARE(DefaultIconLibFileName.str(), InProgramDir(QStringLiteral("KDICOLIB.DLL")));
    QCOMPARE(ReadAppEntry(1).AppFileDefaultLibName.str(), InProgramDir(QStringLiteral("kdicolib.dll")));
    QCOMPARE(AppIconSourceFile(1), InProgramDir(QStringLiteral("kdicolib.dll")));
    QCOMPARE(AppIconSourceFile(2), kept);
    QCOMPARE(AppIconSourceFile(3), QStringLiteral("/gone/other.dll"));
    SavePreferences();
    TIniFile file(InProgramDir(QStringLiteral("kelpdock.ini")));
    QCOMPARE(file.ReadString("Settings", "DefaultIconLibFileName", {}),
             InProgramDir(QStringLiteral("KDICOLIB.DLL")));
    QCOMPARE(file.ReadString("App1", "AppFileDefaultLibName", {}),
             InProgramDir(QStringLiteral("kdicolib.dll")));
    QCOMPARE(file.ReadString("App2", "AppFileDefaultLibName", {}), kept);
    QCOMPARE(file.ReadString("App3", "AppFileDefaultLibName", {}), QStringLiteral("/gone/other.dll"));
    QCOMPARE(file.ReadString("App4", "AppFileDefaultLibName", {}),
             InProgramDir(QStringLiteral("kdicolib.dll")));
  }

  // What killed writes left beside the file goes; a write in progress, other
  // names and other kinds of file stay.
  void staleTemporariesAreRemovedAtStart() {
    Put(InProgramDir(QStringLiteral("kelpdock.ini")), "[S]\n");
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

  // A count that reads as no number keeps the entries there, and the start
  // says so once.
  void aDamagedCountIsReportedAndTheEntriesStay() {
    const QString ini = InProgramDir(QStringLiteral("kelpdock.ini"));
    Put(ini, QByteArray("[AppsInfo]\nTotalNumber=\0\0\n[App1]\nAppCaption=a\n[App2]\nAppCaption=b\n", 66));
    ConfigureStartUp();
    QCOMPARE(TotalNumber, int16_t(2));
    QCOMPARE(boxes_.Texts, QStringList{QStringLiteral("The number of applications (TotalNumber) in ") + ini +
                                       QStringLiteral(" is damaged. Kelpdock keeps the 2 applications it "
                                                      "found there.")});
  }

  void aGuardThatCannotListenIsReported() {
    const QString socket = runtime_->filePath(
        InstanceKey(LocateSettings(programDir_->path(), QString()).File) + QStringLiteral(".socket"));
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
  static mode_t ModeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
  }
  static QStringList Contents(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }
};

KD_TEST(StartupTest)
#include "StartupTest.moc"
