/*
 * Lets the user rearrange the toolbar's entries in a list of captions. FormCreate gives each row
 * its old position, moves shift whole rows, and TakeOrder reads the positions back from top to
 * bottom for ReorderAppEntries. SelectedOrderIndex names the row to move; it follows the list's
 * signal, and code that blocks the signal must keep it and the buttons up to date itself.
 * ChangeOrder goes by the shared DialogChoice, not the modal result, when it decides whether to
 * rebuild.
 */
#include "toolbar/Chgorder.h"

#include "app/AppEntries.h"
#include "app/SharedState.h"
#include "app/ToolBarHost.h"
#include "platform/forms/Artwork.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"

#include "ui_ChangeOrderDlg.h"

#include <QEvent>

namespace {

constexpr int kOldPosition = Qt::UserRole;

// A two-image glyph (enabled, disabled) as a button icon.
QIcon TwoStateIcon(const char* name) {
  const QPixmap glyph = ArtworkPixmap(name);
  const int w = glyph.width() / 2;  // device pixels
  QIcon icon;
  for (const auto& [left, mode] : {std::pair{0, QIcon::Normal}, std::pair{w, QIcon::Disabled}}) {
    QPixmap half = glyph.copy(left, 0, w, glyph.height());
    half.setDevicePixelRatio(glyph.devicePixelRatio());
    icon.addPixmap(half, mode);
  }
  return icon;
}

}  // namespace

TChangeOrderDlg::TChangeOrderDlg(QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::ChangeOrderDlg>()) {
  ui_->setupUi(this);
  SetBorderIcons(*this, 0);
  FixSize(*this);
  SetDefaultButton(ui_->OK_Btn);
  SetCancelButton(*this, ui_->Cancel_Btn);
  for (auto [button, name] :
       {std::pair{ui_->Up_Btn, artwork::kUp}, std::pair{ui_->Down_Btn, artwork::kDown}}) {
    button->setIcon(TwoStateIcon(name));
    button->setIconSize(QSize(16, 16));
  }
  connect(ui_->AppListBox, &QListWidget::currentRowChanged, this, Guarded([this] { AppListBoxClick(); }));
  connect(ui_->Up_Btn, &QPushButton::clicked, this, Guarded([this] { Up_BtnClick(); }));
  connect(ui_->Down_Btn, &QPushButton::clicked, this, Guarded([this] { Down_BtnClick(); }));
  connect(ui_->OK_Btn, &QPushButton::clicked, this, Guarded([this] { OK_BtnClick(); }));
  connect(ui_->Cancel_Btn, &QPushButton::clicked, this, Guarded([this] { Cancel_BtnClick(); }));
  ui_->AppListBox->installEventFilter(this);
  ui_->AppListBox->setFocus();
  RunGuarded([this] { FormCreate(); });
}

TChangeOrderDlg::~TChangeOrderDlg() = default;

void TChangeOrderDlg::FormCreate() {
  SelectedOrderIndex = 0;
  const QStringList captions = ReadAppCaptions();
  TotalNumber = int16_t(captions.size());
  // With the signal blocked AppListBoxClick does not run while the list fills, which is why the Up
  // button is switched off by hand below.
  const QSignalBlocker quiet(ui_->AppListBox);
  for (qsizetype i = 0; i < captions.size(); ++i) {
    auto* row = new QListWidgetItem(captions[i], ui_->AppListBox);
    // Old positions count from 1, while list rows count from 0.
    row->setData(kOldPosition, int(i + 1));
    row->setSizeHint(QSize(0, 15));
  }
  if (!captions.isEmpty()) {
    ui_->AppListBox->setCurrentRow(0);
  }
  ui_->Up_Btn->setEnabled(false);
  TakeOrder();
}

void TChangeOrderDlg::AppListBoxClick() {
  const int row = ui_->AppListBox->currentRow();
  ui_->Down_Btn->setEnabled(row != ui_->AppListBox->count() - 1);
  ui_->Up_Btn->setEnabled(row != 0);
  SelectedOrderIndex = int16_t(row);
}

// Moves the selected row by one place up (-1) or down (+1). A step beyond either end moves nothing
// but still restores the selection, the buttons and the focus. With rows 1, 2, 3 and the last one
// selected, -1 takes out 3 and inserts it at index 1, giving 1, 3, 2.
void TChangeOrderDlg::MoveSelectedRow(int by) {
  QListWidget* list = ui_->AppListBox;
  const int from = SelectedOrderIndex;
  const int to = from + by;
  if (from >= 0 && to >= 0 && to < list->count()) {
    // Taking the current row out changes the list's current row; unblocked, that signal would
    // overwrite SelectedOrderIndex halfway through the move.
    const QSignalBlocker quiet(list);
    QListWidgetItem* row = list->takeItem(from);  // caption and old position go together
    list->insertItem(to, row);
    SelectedOrderIndex = int16_t(to);
  }
  {
    const QSignalBlocker quiet(list);
    list->setCurrentRow(SelectedOrderIndex);
  }
  ui_->Down_Btn->setEnabled(SelectedOrderIndex + 1 != list->count());
  ui_->Up_Btn->setEnabled(SelectedOrderIndex != 0);
  list->setFocus();
}

void TChangeOrderDlg::Up_BtnClick() { MoveSelectedRow(-1); }

void TChangeOrderDlg::Down_BtnClick() { MoveSelectedRow(+1); }

void TChangeOrderDlg::TakeOrder() {
  order_.clear();
  for (int i = 0; i < ui_->AppListBox->count(); ++i) {
    order_ << ui_->AppListBox->item(i)->data(kOldPosition).toInt();
  }
}

void TChangeOrderDlg::AppListBoxExit() { TakeOrder(); }

void TChangeOrderDlg::OK_BtnClick() {
  // Enter can press OK while the list still has the focus, so the order is taken here and not left
  // to the focus change.
  TakeOrder();
  ReorderAppEntries(order_);
  DialogChoice = 1;
  done(QDialog::Accepted);
}

void TChangeOrderDlg::Cancel_BtnClick() {
  DialogChoice = 0;
  done(QDialog::Rejected);
}

bool TChangeOrderDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->AppListBox && event->type() == QEvent::FocusOut) {
    RunGuarded([this] { AppListBoxExit(); });
  }
  // The filter only observes: the list still receives its own focus event.
  return QDialog::eventFilter(watched, event);
}

void RebuildAfterReorder(TToolBarHost& toolbar) { toolbar.Rebuild(4, false); }

void ChangeOrder(TToolBarHost& toolbar) {
  // Cleared first, so that a 1 left by an earlier dialog cannot cause a rebuild.
  DialogChoice = 0;
  {
    TChangeOrderDlg dialog(toolbar.Window);
    CenterOnScreen(dialog);
    ShowModal(dialog);
  }
  if (DialogChoice == 1) {
    RebuildAfterReorder(toolbar);
  }
}
