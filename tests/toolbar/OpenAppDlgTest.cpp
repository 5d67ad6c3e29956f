#include "helpers/ProcessEnv.h"
#include "support/ModalHelper.h"
#include "support/TestRegistry.h"
#include "toolbar/OpenAppDlg.h"

#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>

namespace {

void Touch(const QString& path, bool executable = false) {
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write("x");
  file.close();
  if (executable) {
    file.setPermissions(file.permissions() | QFile::ExeOwner);
  }
}

// The names the dialog lists in its folder, once the folder has been read.
QStringList Listed(TOpenAppDlg& dialog) {
  auto* proxy = qobject_cast<QSortFilterProxyModel*>(dialog.proxyModel());
  auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
  const QModelIndex folder = proxy->mapFromSource(files->index(dialog.directory().absolutePath()));
  QStringList names;
  for (int row = 0; row < proxy->rowCount(folder); ++row) {
    names << proxy->index(row, 0, folder).data().toString();
  }
  names.sort();
  return names;
}

}  // namespace

class OpenAppDlgTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The first filter lists what can be started, whatever its name; the
  // second everything.
  void theFirstFilterListsPrograms() {
    QTemporaryDir home;
    kdtest::TScopedEnv env;
    env.Set("HOME", home.path());
    QDir(home.path()).mkdir(QStringLiteral("folder"));
    Touch(home.filePath(QStringLiteral("tool")), true);
    Touch(home.filePath(QStringLiteral("notes.txt")));
    Touch(home.filePath(QStringLiteral("editor.desktop")));
    Touch(home.filePath(QStringLiteral("MAIL.EXE")));
    Touch(home.filePath(QStringLiteral("setup.bat")));
    Touch(home.filePath(QStringLiteral("guide.hlp")));
    TOpenAppDlg dialog(nullptr);
    dialog.setDirectory(home.path());
    const QStringList programs{"MAIL.EXE", "editor.desktop", "folder", "guide.hlp", "setup.bat", "tool"};
    QTRY_COMPARE(Listed(dialog), programs);
    QVERIFY(dialog.selectedNameFilter().startsWith(
        QStringLiteral("Programs (*.exe,*.com,*.bat,*.pif,*.hlp,*.lnk")));
    dialog.selectNameFilter(dialog.nameFilters().at(1));
    Q_EMIT dialog.filterSelected(dialog.nameFilters().at(1));
    QTRY_COMPARE(Listed(dialog).size(), programs.size() + 1);
    QVERIFY(Listed(dialog).contains(QStringLiteral("notes.txt")));
  }

  // It opens in the folder of the last file chosen; in the home folder before
  // any, or when that folder has gone.
  void itOpensWhereTheLastFileWasChosen() {
    QTemporaryDir home;
    QTemporaryDir apps;
    kdtest::TScopedEnv env;
    env.Set("HOME", home.path());
    const QString program = apps.filePath(QStringLiteral("tool"));
    Touch(program, true);
    {
      TOpenAppDlg dialog(nullptr);
      OnNextModal([&](QWidget* open) { ChooseFile(open, program); });
      QCOMPARE(dialog.Execute(), program);
    }
    QCOMPARE(TOpenAppDlg::StartFolder(), apps.path());
    QCOMPARE(TOpenAppDlg(nullptr).directory().absolutePath(), QDir(apps.path()).absolutePath());
    QDir(apps.path()).removeRecursively();
    QCOMPARE(TOpenAppDlg::StartFolder(), home.path());
  }
};

KD_TEST(OpenAppDlgTest)
#include "OpenAppDlgTest.moc"
