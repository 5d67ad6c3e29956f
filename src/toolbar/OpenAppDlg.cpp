/*
 * Shows a file dialog for picking something to put on the toolbar and returns its path. A proxy
 * model between the file system and the view decides which rows appear, and the folder of an
 * accepted file is kept in a static variable for the next dialog.
 */
#include "toolbar/OpenAppDlg.h"

#include "platform/files/DesktopEntry.h"
#include "platform/forms/Forms.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace {

// The folder of the last file chosen, for this run of the program.
QString& LastFolder() {
  static QString folder;
  return folder;
}

bool HasProgramExtension(const QFileInfo& info) {
  static const QStringList extensions = {QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"),
                                         QStringLiteral("pif"), QStringLiteral("hlp"), QStringLiteral("lnk")};
  // Only the part after the last dot counts, in lower case: SETUP.EXE gives exe and passes even
  // without execute permission.
  return extensions.contains(info.suffix().toLower());
}

}  // namespace

// Linux programs carry no extension, so no name pattern finds them: this
// model lets through the folders and what can be started.
class TProgramFilter final : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  void SetProgramsOnly(bool value) {
    // Filtering goes through the rows again, so an unchanged value is left alone.
    if (value != programsOnly_) {
      programsOnly_ = value;
      invalidateFilter();
    }
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    if (!programsOnly_) {
      return true;
    }
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files == nullptr) {
      return true;
    }
    const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
    // Folders must pass, or the user could not move through them. A file needs just one of the
    // other grounds, for example execute permission.
    return info.isDir() || HasProgramExtension(info) || IsDesktopEntryFile(info.fileName()) ||
           (info.isFile() && info.isExecutable());
  }

 private:
  bool programsOnly_ = true;
};

TOpenAppDlg::TOpenAppDlg(QWidget* owner)
    : QFileDialog(owner, QStringLiteral("Locate the Application to Add.")),
      filter_(new TProgramFilter(this)) {
  setObjectName(QStringLiteral("OpenAppDlg"));
  // The proxy model works only with Qt's own dialog, so the native one has to be off.
  setOption(QFileDialog::DontUseNativeDialog);
  setOption(QFileDialog::HideNameFilterDetails);
  setFileMode(QFileDialog::ExistingFile);
  setAcceptMode(QFileDialog::AcceptOpen);
  setProxyModel(filter_);
  // The filters' own patterns let everything through; the model decides.
  setNameFilters({QStringLiteral("Programs (*.exe,*.com,*.bat,*.pif,*.hlp,*.lnk, desktop entries, "
                                 "executable files) (*)"),
                  QStringLiteral("All files (*)")});
  connect(this, &QFileDialog::filterSelected, this,
          [this](const QString& filter) { filter_->SetProgramsOnly(filter == nameFilters().constFirst()); });
  setDirectory(StartFolder());
}

QString TOpenAppDlg::StartFolder() {
  const QString last = LastFolder();
  // A remembered folder that has since been removed gives way to the home folder.
  return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
}

QString TOpenAppDlg::Execute() {
  if (ShowModal(*this) != QDialog::Accepted || selectedFiles().isEmpty()) {
    return {};
  }
  const QString file = selectedFiles().constFirst();
  // Stored only on acceptance, so a cancelled dialog leaves the remembered folder as it was.
  LastFolder() = QFileInfo(file).absolutePath();
  return file;
}
