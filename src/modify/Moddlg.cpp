#include "modify/Moddlg.h"

#include "app/AppEntries.h"
#include "app/CmdLine.h"
#include "app/SharedState.h"
#include "controls/IconCtls.h"
#include "platform/files/Icons.h"
#include "platform/files/IniFile.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"
#include "platform/forms/MessageBox.h"

#include "ui_ModNewAppDlg.h"

#include <QFileDialog>

TModNewAppDlg::TModNewAppDlg(QWidget* owner) : QDialog(owner), ui_(std::make_unique<Ui::ModNewAppDlg>()) {
  ui_->setupUi(this);
  SetBorderIcons(*this, 0);
  FixSize(*this);
  SetDefaultButton(ui_->Use_Btn);
  SetCancelButton(*this, ui_->Cancel_Btn);
  connect(ui_->Use_Btn, &QPushButton::clicked, this, Guarded([this] { Use_BtnClick(); }));
  connect(ui_->Cancel_Btn, &QPushButton::clicked, this, Guarded([this] { Cancel_BtnClick(); }));
  connect(ui_->UseDefaultIconLibCheckBox, &QCheckBox::clicked, this,
          Guarded([this] { UseDefaultIconLibCheckBoxClick(); }));
  connect(ui_->ChangeDefaultLib_Btn, &QPushButton::clicked, this,
          Guarded([this] { ChangeDefaultLib_BtnClick(); }));
  ui_->NewAppCaptionText->setFocus();
  RunGuarded([this] { FormCreate(); });
}

TModNewAppDlg::~TModNewAppDlg() = default;

namespace {

// What the command-line box shows in front of the parameters: the program,
// never the icon library the entry's icons may come from.
QString ShownProgram() { return EditAppProgramFile.isEmpty() ? EditAppFile.str() : EditAppProgramFile.str(); }

// The entry's icons come from a library of its own, and the program whose
// icons it may take again instead is known.
bool HasOwnLibrary() { return EditAppHasIconLib && !EditAppProgramFile.isEmpty(); }

// The file whose icons are the entry's own.
QString OwnIconFile() { return HasOwnLibrary() ? EditAppProgramFile.str() : EditAppFile.str(); }

// Whether the icons now offered are the program's rather than a library's.
bool IconsFromProgram() { return !UseDefaultIconLib && (!HasOwnLibrary() || NewAppOwnIcon); }

}  // namespace

void TModNewAppDlg::FormCreate() {
  // Where the icons come from is decided anew for each opening: a library
  // chosen for the entry modified before must not reach this one.
  UseDefaultIconLib = false;
  NewAppOwnIcon = false;
  ui_->NewAppIconListBox->SetFileName(EditAppFile);
  ui_->DefaultFileFilterComboBox->clear();
  ui_->DefaultFileFilterComboBox->addItem(DefaultIconLibFileName);
  ui_->DefaultFileFilterComboBox->setCurrentIndex(0);
  ui_->NewAppCaptionText->setText(EditAppCaption);
  ui_->CommandLineEdit->setText(ShownProgram() + EditAppCommandLine.str());
  if (EditAppWindowStyle == "Normal") {
    ui_->AppWindowStyleComboBox->setCurrentIndex(0);
  } else if (EditAppWindowStyle == "Maximized") {
    ui_->AppWindowStyleComboBox->setCurrentIndex(1);
  } else {
    ui_->AppWindowStyleComboBox->setCurrentIndex(2);
  }
  BringWindowToTop(this);
}

void TModNewAppDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RunGuarded([this] { FormActivate(); });
}

void TModNewAppDlg::FormActivate() {
  ui_->NewAppIconListBox->SetItemIndex(EditAppIconIndex);
  if (ui_->NewAppIconListBox->Count() == 0) {
    ui_->NewAppIconListBox->SetFileName(DefaultIconLibFileName);
    ui_->NewAppIconListBox->SetItemIndex(DefaultIconIndex);
    UseDefaultIconLib = true;
  }
  // The check box says where the icons now come from: a library (the default
  // one, or the entry's own), so that unchecking it can give the entry its
  // own file's icons back.
  const bool library = UseDefaultIconLib || HasOwnLibrary();
  ui_->UseDefaultIconLibCheckBox->setChecked(library);
  ui_->ChangeDefaultLib_Btn->setEnabled(library);
  ui_->DefaultFileFilterComboBox->setEnabled(library);
}

void TModNewAppDlg::UseDefaultIconLibCheckBoxClick() {
  if (ui_->UseDefaultIconLibCheckBox->isChecked()) {
    ui_->ChangeDefaultLib_Btn->setEnabled(true);
    ui_->DefaultFileFilterComboBox->setEnabled(true);
    QComboBox* libraries = ui_->DefaultFileFilterComboBox;
    ui_->NewAppIconListBox->SetFileName(libraries->itemText(libraries->currentIndex()));
    ui_->NewAppIconListBox->SetItemIndex(0);
    UseDefaultIconLib = true;
    NewAppOwnIcon = false;
  } else {
    ui_->ChangeDefaultLib_Btn->setEnabled(false);
    ui_->DefaultFileFilterComboBox->setEnabled(false);
    UseDefaultIconLib = false;
    NewAppOwnIcon = HasOwnLibrary();
    ui_->NewAppIconListBox->SetFileName(OwnIconFile());
  }
}

QString TModNewAppDlg::OpenDefaultIconLibDlgExecute() {
  QFileDialog dialog(this, QStringLiteral("Locate Default Icon Library"));
  dialog.setObjectName(QStringLiteral("OpenDefaultIconLibDlg"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Names on Linux keep their case: offer both spellings of each extension.
  QStringList patterns;
  for (const char* ext : {"exe", "dll", "ico"}) {
    patterns << QStringLiteral("*.") + QString::fromLatin1(ext)
             << QStringLiteral("*.") + QString::fromLatin1(ext).toUpper();
  }
  dialog.setNameFilters({QStringLiteral("Icon Library(*.exe,*.dll,*.ico) (") +
                             patterns.join(QLatin1Char(' ')) + QStringLiteral(")"),
                         QStringLiteral("All files (*)")});
  if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return {};
  }
  return dialog.selectedFiles().constFirst();
}

void TModNewAppDlg::ChangeDefaultLib_BtnClick() {
  const QString file = OpenDefaultIconLibDlgExecute();
  if (file.isEmpty()) {
    return;
  }
  DefaultIconLibFileName = file;  // the setting changes at once, whatever the dialog's answer
  ui_->NewAppIconListBox->SetFileName(file);
  ui_->NewAppIconListBox->SetItemIndex(0);
  // Its icons are the ones now offered, also in place of a library the entry had.
  UseDefaultIconLib = true;
  NewAppOwnIcon = false;
}

void TModNewAppDlg::Use_BtnClick() {
  const TCommandLineBox box =
      ReadCommandLineBox(ui_->CommandLineEdit->text(), ShownProgram(), EditAppCommandLine);
  if (!box.Valid) {
    MessageBox(this, box.Message, ProductTitle, MB_OK | MB_ICONEXCLAMATION);
    ui_->CommandLineEdit->setFocus();
    return;  // the dialog stays open
  }
  done(QDialog::Accepted);
  NewAppIconIndex = int16_t(ui_->NewAppIconListBox->ItemIndex());
  NewAppCaption = ui_->NewAppCaptionText->text();
  NewAppCommandLine = box.Parameters;
  NewAppFile = box.FileChanged ? box.FileName : QString();
  NewAppWindowStyle = WindowStyleText(*ui_->AppWindowStyleComboBox);
  if (NewAppOwnIcon && !box.FileChanged && ui_->NewAppIconListBox->Count() == 0) {
    if (IconComesFromTheme(OwnIconFile())) {
      // The theme's icon may be installed later; the library's is drawn meanwhile.
      NewAppIconIndex = 0;
    } else {
      // The file has no icon to give: the entry keeps its library and icon
      // rather than showing none.
      NewAppOwnIcon = false;
      NewAppIconIndex = EditAppIconIndex;
    }
  }
  if (box.FileChanged && IconsFromProgram()) {
    // The icons offered were the old program's: take the new one's, or the
    // library's when it has none.
    const int count = ExtractIconCount(box.FileName);
    if (count <= 0) {
      UseDefaultIconLib = true;
      NewAppIconIndex = DefaultIconIndex;
    } else if (NewAppIconIndex < 0 || NewAppIconIndex >= count) {
      NewAppIconIndex = 0;
    }
  }
  DialogChoice = 1;
}

void TModNewAppDlg::Cancel_BtnClick() {
  done(QDialog::Rejected);
  UseDefaultIconLib = false;
  NewAppOwnIcon = false;
  DialogChoice = 0;
}

void TModNewAppDlg::reject() {
  RunGuarded([this] { Cancel_BtnClick(); });
}

void ModifyApplication(QWidget* owner) {
  TModNewAppDlg dialog(owner);
  CenterOnScreen(dialog);
  ShowModal(dialog);
}

void ReadEntryForModify(int k) {
  const QString section = AppSectionName(k);
  TIniFile& ini = *IniFile;
  const QString library = ini.ReadString(section, QStringLiteral("AppFileDefaultLibName"), QString());
  EditAppProgramFile = ini.ReadString(section, QStringLiteral("AppFileName"), QString());
  EditAppHasIconLib = !library.isEmpty();
  if (library.isEmpty()) {
    EditAppFile = ini.ReadString(section, QStringLiteral("AppFileName"), QString());
  } else {
    EditAppFile = IconLibraryInUse(
        ini.ReadString(section, QStringLiteral("AppFileDefaultLibName"), DefaultIconLibFileName));
  }
  EditAppIconIndex = static_cast<int16_t>(ini.ReadInteger(section, QStringLiteral("AppFileIconIndex"), 0));
  EditAppCaption = ini.ReadString(section, QStringLiteral("AppCaption"), QString());
  EditAppCommandLine = ini.ReadString(section, QStringLiteral("AppCommandLine"), QString());
  EditAppWindowStyle = ini.ReadString(section, QStringLiteral("AppWindowStyle"), QStringLiteral("Normal"));
}

void WriteModifiedEntry(int k) {
  TAppEntry changed;
  changed.AppCaption = NewAppCaption;
  changed.AppFileIconIndex = NewAppIconIndex;
  changed.AppCommandLine = NewAppCommandLine;
  changed.AppWindowStyle = NewAppWindowStyle;
  ModifyAppEntry(k, changed, UseDefaultIconLib);
  if (NewAppOwnIcon && !UseDefaultIconLib) {
    RemoveAppIconLibrary(k);
  }
  // The user named another program in the command-line box.
  if (!NewAppFile.isEmpty()) {
    SetAppFileName(k, NewAppFile);
  }
}

QString WindowStyleText(const QComboBox& styles) {
  int index = styles.findText(styles.currentText().trimmed(), Qt::MatchFixedString);
  if (index < 0) {
    index = styles.currentIndex();
  }
  return styles.itemText(index >= 0 ? index : 0);
}
