#include "toolbar/Addapps.h"

#include "platform/files/Applications.h"
#include "platform/files/DesktopEntry.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Image.h"

#include "ui_ApplicationsDlg.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTimer>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

// The desktop's main categories under the names menus give them; an entry
// belongs to the first main category it lists.
struct TCategory {
  const char* Key;
  const char* Caption;
};
constexpr std::array kMainCategories = {
    TCategory{"AudioVideo", "Sound & Video"},
    TCategory{"Audio", "Sound & Video"},
    TCategory{"Video", "Sound & Video"},
    TCategory{"Development", "Programming"},
    TCategory{"Education", "Education"},
    TCategory{"Game", "Games"},
    TCategory{"Graphics", "Graphics"},
    TCategory{"Network", "Internet"},
    TCategory{"Office", "Office"},
    TCategory{"Science", "Science"},
    TCategory{"Settings", "Settings"},
    TCategory{"System", "System"},
    TCategory{"Utility", "Accessories"},
};
const char* const kOtherCategory = "Other";

QString MainCategory(const QStringList& categories) {
  for (const QString& category : categories) {
    for (const TCategory& main : kMainCategories) {
      if (category == QLatin1String(main.Key)) {
        return QString::fromUtf8(main.Caption);
      }
    }
  }
  return QString::fromUtf8(kOtherCategory);
}

// What the search box looks through: the names, the keywords and the program
// the entry runs, in lower case.
QString SearchText(const TDesktopEntry& entry) {
  QStringList parts = {entry.Name, entry.GenericName};
  parts << entry.Keywords;
  if (const std::optional<QStringList> words = SplitExec(entry.Exec)) {
    parts << words->front().section(u'/', -1);
  }
  if (!entry.TryExec.isEmpty()) {
    parts << entry.TryExec.section(u'/', -1);
  }
  return parts.join(u'\n').toLower();
}

// Icons read per pass of the event loop: the window stays responsive while a
// page of them comes in.
constexpr int kIconsPerPass = 6;

}  // namespace

// The applications, one row each; a row's icon is read the first time a
// view asks for it, which views do only for the rows they show.
class TApplicationsModel final : public QAbstractListModel {
 public:
  explicit TApplicationsModel(QObject* parent) : QAbstractListModel(parent) {
    apps_ = ListApplications();
    rows_.reserve(apps_.size());
    for (const TDesktopApp& app : apps_) {
      rows_.push_back({SearchText(app.Entry), MainCategory(app.Entry.Categories)});
    }
    icons_.resize(apps_.size());
    QPixmap blank(kIconSide, kIconSide);
    blank.fill(Qt::transparent);
    placeholder_ = QIcon(blank);
    loader_.setSingleShot(true);
    loader_.setInterval(0);
    connect(&loader_, &QTimer::timeout, this, [this] { LoadPendingIcons(); });
  }

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(apps_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount({})) {
      return {};
    }
    const auto row = static_cast<size_t>(index.row());
    const TDesktopEntry& entry = apps_[row].Entry;
    switch (role) {
      case Qt::DisplayRole:
        return entry.Name;
      case Qt::ToolTipRole:
        return entry.Comment.isEmpty() ? QVariant() : QVariant(entry.Comment);
      case Qt::AccessibleDescriptionRole:
        return entry.Comment;
      case Qt::DecorationRole:
        if (!icons_[row]) {
          RequestIcon(index.row());
          return placeholder_;
        }
        return *icons_[row];
      default:
        return {};
    }
  }

  // The device pixels per pixel of the screen the rows are drawn on.
  void SetPixelRatio(qreal ratio) { pixelRatio_ = ratio > 0 ? ratio : 1.0; }

  const TDesktopApp& App(int row) const { return apps_[static_cast<size_t>(row)]; }
  const QString& SearchTextOf(int row) const { return rows_[static_cast<size_t>(row)].Search; }
  const QString& CategoryOf(int row) const { return rows_[static_cast<size_t>(row)].Category; }

  QStringList Categories() const {
    QStringList out;
    for (const TRow& row : rows_) {
      if (!out.contains(row.Category)) {
        out << row.Category;
      }
    }
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
      // "Other" goes last, the rest by name.
      const bool aOther = a == QLatin1String(kOtherCategory);
      const bool bOther = b == QLatin1String(kOtherCategory);
      return aOther != bOther ? bOther : a < b;
    });
    return out;
  }

  int IconsRead() const {
    return static_cast<int>(
        std::count_if(icons_.begin(), icons_.end(), [](const auto& icon) { return icon; }));
  }

 private:
  static constexpr int kIconSide = 32;

  struct TRow {
    QString Search;
    QString Category;
  };

  void RequestIcon(int row) const {
    if (std::find(pending_.begin(), pending_.end(), row) == pending_.end()) {
      pending_.push_back(row);
    }
    if (!loader_.isActive()) {
      loader_.start();
    }
  }

  void LoadPendingIcons() {
    RunGuarded([this] {
      for (int n = 0; n < kIconsPerPass && !pending_.empty(); ++n) {
        const int row = pending_.front();
        pending_.erase(pending_.begin());
        const auto at = static_cast<size_t>(row);
        if (icons_[at]) {
          continue;
        }
        // Read for the device pixels the row's icon fills, so that a scaled
        // screen shows the theme's larger image rather than a small one grown.
        const QPixmap pixmap = IconPixmap(apps_[at].File, 0, pixelRatio_);
        icons_[at] = pixmap.isNull() ? placeholder_ : QIcon(pixmap);
        const QModelIndex changed = index(row);
        Q_EMIT dataChanged(changed, changed, {Qt::DecorationRole});
      }
      if (!pending_.empty()) {
        loader_.start();
      }
    });
  }

  std::vector<TDesktopApp> apps_;
  std::vector<TRow> rows_;
  std::vector<std::optional<QIcon>> icons_;
  QIcon placeholder_;
  qreal pixelRatio_ = 1.0;
  mutable std::vector<int> pending_;
  mutable QTimer loader_;
};

// The rows the search words and the category let through: each word of the
// search must be found in the row's search text.
class TApplicationsFilter final : public QSortFilterProxyModel {
 public:
  TApplicationsFilter(TApplicationsModel* model, QObject* parent)
      : QSortFilterProxyModel(parent), model_(model) {
    setSourceModel(model);
  }

  void SetFilter(const QString& search, const QString& category) {
    QStringList words = search.toLower().split(u' ', Qt::SkipEmptyParts);
    if (words == words_ && category == category_) {
      return;
    }
    words_ = std::move(words);
    category_ = category;
    invalidateFilter();
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& /*parent*/) const override {
    if (!category_.isEmpty() && model_->CategoryOf(row) != category_) {
      return false;
    }
    const QString& text = model_->SearchTextOf(row);
    return std::all_of(words_.begin(), words_.end(),
                       [&](const QString& word) { return text.contains(word); });
  }

 private:
  TApplicationsModel* model_;
  QStringList words_;
  QString category_;
};

TApplicationsDlg::TApplicationsDlg(QWidget* owner, bool several)
    : QDialog(owner), ui_(std::make_unique<Ui::ApplicationsDlg>()) {
  ui_->setupUi(this);
  model_ = new TApplicationsModel(this);
  model_->SetPixelRatio(devicePixelRatioF());
  filter_ = new TApplicationsFilter(model_, this);
  ui_->AppsListView->setModel(filter_);
  ui_->AppsListView->setSelectionMode(several ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::SingleSelection);
  ui_->CategoryComboBox->addItem(QStringLiteral("All categories"));
  ui_->CategoryComboBox->addItems(model_->Categories());
  SetDefaultButton(ui_->Add_Btn);
  SetCancelButton(*this, ui_->Close_Btn);

  connect(ui_->SearchEdit, &QLineEdit::textChanged, this, Guarded([this] { SearchEditChange(); }));
  connect(ui_->CategoryComboBox, &QComboBox::currentIndexChanged, this,
          Guarded([this] { CategoryComboBoxChange(); }));
  connect(ui_->Add_Btn, &QPushButton::clicked, this, Guarded([this] { Add_BtnClick(); }));
  connect(ui_->Close_Btn, &QPushButton::clicked, this, Guarded([this] { Close_BtnClick(); }));
  connect(ui_->AppsListView, &QAbstractItemView::doubleClicked, this, Guarded([this] { Add_BtnClick(); }));
  // The arrows and page keys in the search box move through the list, so the
  // hands stay on the keyboard.
  ui_->SearchEdit->installEventFilter(this);
  KeepARowCurrent();
  ShowCount();
  ui_->SearchEdit->setFocus();
  // No taller or wider than most of the screen, whatever its scale.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize room = screen->availableGeometry().size() * 0.85;
    resize(width() > room.width() ? room.width() : width(),
           height() > room.height() ? room.height() : height());
  }
}

TApplicationsDlg::~TApplicationsDlg() = default;

int TApplicationsDlg::IconsRead() const { return model_->IconsRead(); }

void TApplicationsDlg::SearchEditChange() {
  filter_->SetFilter(ui_->SearchEdit->text(), ui_->CategoryComboBox->currentIndex() > 0
                                                  ? ui_->CategoryComboBox->currentText()
                                                  : QString());
  KeepARowCurrent();
  ShowCount();
}

void TApplicationsDlg::CategoryComboBoxChange() { SearchEditChange(); }

// After a change of the filter the first row that is left is current (and
// chosen) unless a chosen row is still there: Enter then adds what one sees.
void TApplicationsDlg::KeepARowCurrent() {
  QItemSelectionModel* selection = ui_->AppsListView->selectionModel();
  if (selection->hasSelection() && selection->currentIndex().isValid()) {
    ui_->AppsListView->scrollTo(selection->currentIndex());
    return;
  }
  const QModelIndex first = filter_->index(0, 0);
  if (first.isValid()) {
    selection->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
    ui_->AppsListView->scrollTo(first);
  }
}

void TApplicationsDlg::ShowCount() {
  const int shown = filter_->rowCount();
  ui_->CountLabel->setText(shown == 1 ? QStringLiteral("1 application")
                                      : QString::number(shown) + QStringLiteral(" applications"));
}

void TApplicationsDlg::Add_BtnClick() {
  QModelIndexList rows = ui_->AppsListView->selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  chosen_.clear();
  for (const QModelIndex& row : rows) {
    chosen_ << model_->App(filter_->mapToSource(row).row()).File;
  }
  if (chosen_.isEmpty()) {
    return;  // nothing chosen: the window stays
  }
  accept();
}

void TApplicationsDlg::Close_BtnClick() {
  chosen_.clear();
  reject();
}

bool TApplicationsDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->SearchEdit && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        QCoreApplication::sendEvent(ui_->AppsListView, event);
        return true;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}
