#pragma once

#include <QListWidget>
#include <QString>
#include <QStyle>

#include <cstdint>
#include <memory>
#include <vector>

class QPixmap;

// A list box that shows every icon of one file (a program, a library or an
// icon file) as a grid of square cells and lets the user pick one. Item i is
// the file's icon i and carries the text "i", so ItemIndex is the icon index.
//
// The cells run top to bottom in columns, XIcons columns and YIcons rows in
// view, and the list scrolls sideways. The list view keeps the items, the
// selection, the scrolling and the keyboard and mouse handling; this control
// decides what the items are, how large the control and its cells are, and
// what a cell shows.
//
// Stored properties, applied from a form in this order: FileName, AutoDisable,
// EnableCaching, XIcons, YIcons, Color, ItemIndex. Give the geometry before
// XIcons and YIcons: changing either sets the control's size.
class TIconListBox : public QListWidget {
  Q_OBJECT
  Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
  Q_PROPERTY(bool AutoDisable READ AutoDisable WRITE SetAutoDisable)
  Q_PROPERTY(bool EnableCaching READ EnableCaching WRITE SetEnableCaching)
  Q_PROPERTY(int16_t NumberOfIcons READ NumberOfIcons STORED false)
  Q_PROPERTY(int16_t XIcons READ XIcons WRITE SetXIcons)
  Q_PROPERTY(int16_t YIcons READ YIcons WRITE SetYIcons)
  Q_PROPERTY(int32_t Color READ Color WRITE SetColor)
  Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)

 public:
  explicit TIconListBox(QWidget* parent = nullptr);
  ~TIconListBox() override;

  // Writing a name that differs (letter case counts) loads the file; writing
  // the current name does nothing. Cut at 255 characters.
  const QString& FileName() const { return FileName_; }
  void SetFileName(const QString& value);

  // True: enabled only while FileName names an existing file.
  bool AutoDisable() const { return AutoDisable_; }
  void SetAutoDisable(bool value);

  // True: an icon is read from the file when its cell is first drawn, then
  // kept. Switching it off reloads the file and reads every icon at once.
  bool EnableCaching() const { return EnableCaching_; }
  void SetEnableCaching(bool value);

  // Icons in the file as last loaded; -1 before any load or when the file
  // does not exist.
  int16_t NumberOfIcons() const { return NumberOfIcons_; }

  // Columns and rows in view; values below 1, or equal to the current one,
  // are ignored. Any other value sets the control's size.
  int16_t XIcons() const { return XIcons_; }
  void SetXIcons(int16_t value);
  int16_t YIcons() const { return YIcons_; }
  void SetYIcons(int16_t value);

  // The nominal cell width (icon width + 6), used only to size the control.
  int16_t CellWidth() const { return CellWidth_; }

  // The background of the cells as a stored colour (default clWindow).
  int32_t Color() const { return Color_; }
  void SetColor(int32_t value);

  // The selected icon, or -1. Writing an index outside the list clears the
  // selection.
  int ItemIndex() const;
  void SetItemIndex(int value);

  // Icons listed (0 for an empty list).
  int Count() const { return count(); }

  // The icon of item `index`, read from the file first when caching is on and
  // it has not been read yet; nullptr for an index outside the list. The list
  // box keeps ownership.
  const QPixmap* GetIcon(int index);

  QSize sizeHint() const override;

 Q_SIGNALS:
  // After every load of the file (the list was rebuilt).
  void OnChange();
  // The user changed the selection, with the mouse or the keyboard.
  void OnClick();
  // The user double-clicked the control.
  void OnDblClick();

 protected:
  // Draws one cell: fills it with `brush` (the control's colour, or the
  // highlight colour when selected) and centres the item's icon in it.
  virtual void DrawItem(QPainter& canvas, int index, const QRect& rect, const QColor& brush);

  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;

 private:
  class TCellDelegate;
  friend class TCellDelegate;

  void LoadIcons();
  void FreeIcons();
  void UpdateEnabled();
  void UpdateSize();
  void UpdateColumnWidth(int width);
  void PaintCell(QPainter& canvas, const QStyleOptionViewItem& option, int index);
  void CurrentRowChanged();

  QString FileName_;
  bool AutoDisable_ = true;
  bool EnableCaching_ = true;
  int16_t NumberOfIcons_ = -1;
  int16_t CellWidth_ = 0;
  int16_t XIcons_ = 0;
  int16_t YIcons_ = 0;
  int32_t Color_ = 0;
  int ItemHeight_ = 0;
  int Columns_ = 1;
  int ColumnWidth_ = 0;
  // Set while this control itself moves the selection, so that only the
  // user's changes raise OnClick.
  int SelectingDepth_ = 0;
  // The icon of each item, by item index; null until it has been read.
  std::vector<std::unique_ptr<QPixmap>> Icons_;
};
