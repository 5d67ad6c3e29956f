#include "controls/IconCtls.h"

#include "platform/base/Text.h"
#include "platform/files/Icons.h"
#include "platform/forms/Application.h"
#include "platform/forms/Image.h"
#include "platform/system/Metrics.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <limits>

namespace {

constexpr int kFileNameBound = 255;

// A file the list can read: a plain file (or a link to one). Directories,
// pipes and devices count as missing, so that loading never blocks on them.
bool FileExists(const QString& fileName) { return !fileName.isEmpty() && QFileInfo(fileName).isFile(); }

}  // namespace

// Hands every cell to the list box; the cells have the fixed size of the grid.
class TIconListBox::TCellDelegate final : public QStyledItemDelegate {
 public:
  explicit TCellDelegate(TIconListBox* owner) : QStyledItemDelegate(owner), owner_(owner) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    owner_->PaintCell(*painter, option, index.row());
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {owner_->ColumnWidth_, owner_->ItemHeight_};
  }

 private:
  TIconListBox* owner_;
};

TIconListBox::TIconListBox(QWidget* parent) : QListWidget(parent) {
  // A single-selection list of fixed-size cells running top to bottom,
  // column after column, scrolling sideways.
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setViewMode(QListView::ListMode);
  setFlow(QListView::TopToBottom);
  setWrapping(true);
  setResizeMode(QListView::Adjust);
  setMovement(QListView::Static);
  setUniformItemSizes(true);
  setSpacing(0);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The size formula leaves room for the scroll bar and a one-pixel edge, not
  // for a frame on every side: the edge is drawn over the cells instead (see
  // paintEvent), so that YIcons whole rows fit.
  setFrameShape(QFrame::NoFrame);
  setItemDelegate(new TCellDelegate(this));

  ItemHeight_ = GetSystemMetrics(SM_CYICON) + 6;
  CellWidth_ = int16_t(GetSystemMetrics(SM_CXICON) + 6);
  ColumnWidth_ = CellWidth_;

  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(std::max(1, ItemHeight_));
  setFont(font);

  SetColor(clWindow);
  connect(this, &QListWidget::currentRowChanged, this, &TIconListBox::CurrentRowChanged);

  // FileName stays empty and nothing is loaded; the rows are set without a
  // resize, the columns with one.
  YIcons_ = 1;
  SetXIcons(4);
}

TIconListBox::~TIconListBox() = default;

void TIconListBox::SetFileName(const QString& value) {
  const QString name = CutText(value, kFileNameBound);
  if (name == FileName_) return;
  FileName_ = name;
  LoadIcons();
}

void TIconListBox::SetAutoDisable(bool value) {
  if (value == AutoDisable_) return;
  AutoDisable_ = value;
  UpdateEnabled();
}

void TIconListBox::SetEnableCaching(bool value) {
  if (value == EnableCaching_) return;
  EnableCaching_ = value;
  // Icons read so far stay when caching comes back on.
  if (!EnableCaching_) LoadIcons();
}

void TIconListBox::SetXIcons(int16_t value) {
  if (value < 1 || value == XIcons_) return;
  XIcons_ = value;
  UpdateSize();
}

void TIconListBox::SetYIcons(int16_t value) {
  if (value < 1 || value == YIcons_) return;
  YIcons_ = value;
  UpdateSize();
}

void TIconListBox::SetColor(int32_t value) {
  Color_ = value;
  QPalette p = palette();
  p.setColor(QPalette::Base, ColorToQColor(value));
  setPalette(p);
  viewport()->update();
}

int TIconListBox::ItemIndex() const {
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void TIconListBox::SetItemIndex(int value) {
  ++SelectingDepth_;
  if (value >= 0 && value < count()) {
    setCurrentRow(value, QItemSelectionModel::ClearAndSelect);
  } else {
    clearSelection();
    selectionModel()->clearCurrentIndex();
  }
  --SelectingDepth_;
}

const QPixmap* TIconListBox::GetIcon(int index) {
  if (index < 0 || index >= count() || size_t(index) >= Icons_.size()) return nullptr;
  std::unique_ptr<QPixmap>& icon = Icons_[size_t(index)];
  if (EnableCaching_ && !icon) {
    // Kept even when the file yields nothing, so a broken icon is read once.
    icon = std::make_unique<QPixmap>(IconPixmap(FileName_, index, devicePixelRatioF()));
  }
  return icon.get();
}

void TIconListBox::FreeIcons() {
  Icons_.clear();
  NumberOfIcons_ = -1;
}

void TIconListBox::LoadIcons() {
  ++SelectingDepth_;
  FreeIcons();
  clear();
  UpdateEnabled();
  if (FileExists(FileName_)) {
    std::unique_ptr<THourglass> hourglass;
    if (!EnableCaching_) hourglass = std::make_unique<THourglass>();
    // A count beyond the 16-bit range is taken as the largest one rather
    // than wrapping round to a negative number.
    const int count = std::min(ExtractIconCount(FileName_), int(std::numeric_limits<int16_t>::max()));
    NumberOfIcons_ = int16_t(std::max(0, count));
    Icons_.resize(size_t(NumberOfIcons_));
    for (int i = 0; i < NumberOfIcons_; ++i) {
      if (!EnableCaching_) {
        Icons_[size_t(i)] = std::make_unique<QPixmap>(IconPixmap(FileName_, i, devicePixelRatioF()));
      }
      addItem(QString::number(i));
    }
    SetItemIndex(0);
  }
  --SelectingDepth_;
  Q_EMIT OnChange();
}

void TIconListBox::UpdateEnabled() { setEnabled(!AutoDisable_ || FileExists(FileName_)); }

void TIconListBox::UpdateSize() {
  const int height = GetSystemMetrics(SM_CYHSCROLL) + ItemHeight_ * YIcons_ + 1;
  const int width = GetSystemMetrics(SM_CXVSCROLL) + CellWidth_ * XIcons_ + 10;
  resize(width, height);
  Columns_ = XIcons_;
  // A hidden widget gets its resize event only when shown; the columns must
  // be right at once.
  UpdateColumnWidth(width);
  updateGeometry();
}

void TIconListBox::UpdateColumnWidth(int width) {
  ColumnWidth_ = std::max(1, (width + Columns_ - 3) / Columns_);
  setGridSize(QSize(ColumnWidth_, ItemHeight_));
}

QSize TIconListBox::sizeHint() const {
  return {GetSystemMetrics(SM_CXVSCROLL) + CellWidth_ * XIcons_ + 10,
          GetSystemMetrics(SM_CYHSCROLL) + ItemHeight_ * YIcons_ + 1};
}

void TIconListBox::resizeEvent(QResizeEvent* event) {
  UpdateColumnWidth(event->size().width());
  QListWidget::resizeEvent(event);
}

void TIconListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) Q_EMIT OnDblClick();
}

void TIconListBox::paintEvent(QPaintEvent* event) {
  QListWidget::paintEvent(event);
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Active, QPalette::Dark));
  painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
}

void TIconListBox::scrollContentsBy(int dx, int dy) {
  QListWidget::scrollContentsBy(dx, dy);
  // Moving the pixels would move the edge with them.
  viewport()->update();
}

QItemSelectionModel::SelectionFlags TIconListBox::selectionCommand(const QModelIndex& index,
                                                                   const QEvent*) const {
  // As in a plain list box: the cell under the caret is the selected one, a
  // click cannot deselect it, and a click beside the cells changes nothing.
  return index.isValid() ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate;
}

void TIconListBox::CurrentRowChanged() {
  if (SelectingDepth_ == 0) Q_EMIT OnClick();
}

void TIconListBox::PaintCell(QPainter& canvas, const QStyleOptionViewItem& option, int index) {
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  const QColor brush = ColorToQColor(selected ? clHighlight : Color_);
  canvas.save();
  try {
    DrawItem(canvas, index, option.rect, brush);
  } catch (...) {
    // A cell that cannot be drawn stays as it is; painting goes on.
  }
  canvas.restore();
  if (option.state.testFlag(QStyle::State_HasFocus)) {
    // The classic dotted focus frame, in the inverse of the cell's colour.
    QPen pen(QColor(255 - brush.red(), 255 - brush.green(), 255 - brush.blue()), 1, Qt::CustomDashLine);
    pen.setDashPattern({1, 1});
    pen.setCosmetic(true);
    canvas.save();
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(option.rect.adjusted(0, 0, -1, -1));
    canvas.restore();
  }
}

void TIconListBox::DrawItem(QPainter& canvas, int index, const QRect& rect, const QColor& brush) {
  canvas.fillRect(rect, brush);
  const QPixmap* icon = GetIcon(index);
  if (icon == nullptr || icon->isNull()) return;
  const int width = GetSystemMetrics(SM_CXICON);
  const int height = GetSystemMetrics(SM_CYICON);
  const int x = rect.left() + (rect.width() - width) / 2;
  const int y = rect.top() + (rect.height() - height) / 2;
  canvas.drawPixmap(QRect(x, y, width, height), *icon);
}
